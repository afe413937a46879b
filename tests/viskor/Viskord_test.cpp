// The real program on a copy of the sample data, headless: start-up, the log it writes, the
// configuration it writes back, and the ways it ends.

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "viskor/KeyScript.h"
#include "viskor/ViskordProcess.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using testing_support::ReadFile;
using testing_support::TempDir;
using viskor_tests::KeyScript;
using viskor_tests::kFixedStep;
using viskor_tests::kScanConsole;
using viskor_tests::ScanOf;
using viskor_tests::ViskordProcess;
using viskor_tests::kExitTimeout;
using viskor_tests::kStartTimeout;
using viskor_tests::kStarted;

constexpr const char* kBanner = "Ostragar release build v1.2 (";
constexpr const char* kLogEnds = "Log ends on";

// Sound is off unless a test turns it on.
constexpr const char* kConfig =
    "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\" ?>\n"
    "<config d3dVersion=\"%s\" sndEnable=\"%s\" musEnable=\"%s\" %s/>\n";

// The copy of the sample data the program runs on.
class SampleDataCopy {
 public:
  SampleDataCopy() {
    fs::copy(VISKOR_DATA_DIR, m_dir.File("data"), fs::copy_options::recursive);
    WriteConfig("9", "0");
  }

  // extra: further attributes of the configuration, each followed by a blank.
  void WriteConfig(const char* d3dVersion, const char* sound, const char* extra = "") {
    char text[512];
    std::snprintf(text, sizeof text, kConfig, d3dVersion, sound, sound, extra);
    m_dir.Write("data/config.cfg", text);
  }

  std::string Config() const { return ReadFile(m_dir.File("data/config.cfg")); }
  const TempDir& Dir() const { return m_dir; }

 private:
  TempDir m_dir;
};

// True when every text appears in the log, each after the one before.
::testing::AssertionResult InOrder(const std::string& log, const std::vector<std::string>& texts) {
  std::size_t from = 0;
  for (const std::string& text : texts) {
    const std::size_t at = log.find(text, from);
    if (at == std::string::npos) return ::testing::AssertionFailure() << "\"" << text << "\" missing or out of order in\n" << log;
    from = at + text.size();
  }
  return ::testing::AssertionSuccess();
}

// Runs the program in the game folder until its start-up is through, then ends it with the
// signal, which must be a normal quit.
void StartAndStop(ViskordProcess& program, const SampleDataCopy& game, int signal,
                  const std::vector<std::pair<std::string, std::string>>& environment = {}) {
  ASSERT_TRUE(program.Start(VISKORD_PATH, game.Dir().Path(), {}, environment));
  ASSERT_TRUE(program.WaitForLog(kStarted, kStartTimeout)) << program.Log();
  program.Signal(signal);
  EXPECT_EQ(program.WaitForExit(kExitTimeout), 0) << program.Log();
}

class ViskordSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(ViskordSignalTest, StartsOnTheSampleDataAndQuitsCleanlyOnASignal) {
  SampleDataCopy game;
  // A core script of the test's own shows that it ran and that the native it calls exists.
  game.Dir().Write("data/scripts/core.lua",
                   "local f = io.open(\"core_ran.txt\", \"w\")\nf:write(GetComputerName())\nf:close()\n");
  ViskordProcess program;
  StartAndStop(program, game, GetParam());

  EXPECT_TRUE(InOrder(program.Log(), {"Ostragar release build v1.2 (", "Path: " + game.Dir().Path(), "Exe: ",
                                      " version: ", "Computer name: ", "Cpu: ", "Cpu clock: ~",
                                      "Processor is mmx able", "SetCodepage -- using codepage 1251",
                                      "NOTE! renderer is bind to brantel.so", "NOTE! input is bind to inkavel.so",
                                      kStarted, kLogEnds}));
  const std::string config = game.Config();
  EXPECT_NE(config.find("levFileName=\"Empty\""), std::string::npos) << config;
  EXPECT_NE(config.find("vidWidth=\"800\""), std::string::npos) << config;
  // The client's own variables are kept beside the engine's.
  EXPECT_NE(config.find("minDist=\"120\""), std::string::npos) << config;
  EXPECT_NE(config.find("PathToEventSound=\"data\\models\\EventSound.xml\""), std::string::npos) << config;
  EXPECT_FALSE(ReadFile(game.Dir().File("core_ran.txt")).empty());
}

// Ctrl+C or SIGTERM that comes while the program still starts (before its window exists) is
// a normal quit as well, once the start-up is through.
TEST_P(ViskordSignalTest, ASignalDuringTheStartUpIsANormalQuitToo) {
  SampleDataCopy game;
  ViskordProcess program;
  ASSERT_TRUE(program.Start(VISKORD_PATH, game.Dir().Path(), {}));
  ASSERT_TRUE(program.WaitForLog(kBanner, kStartTimeout)) << program.Log();
  program.Signal(GetParam());
  EXPECT_EQ(program.WaitForExit(kStartTimeout), 0) << program.Log();
  EXPECT_TRUE(InOrder(program.Log(), {kBanner, kStarted, kLogEnds}));
  EXPECT_NE(game.Config().find("levFileName=\"Empty\""), std::string::npos) << game.Config();
}

INSTANTIATE_TEST_SUITE_P(Signals, ViskordSignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "Terminate" : "Interrupt");
                         });

// Typed into the console: open it, "/quit", keypad Enter (which has no key-table entry). The
// program steps its game time by frames, and the keys follow its frames, however slowly the
// main menu's first frames come.
std::string QuitByConsole() {
  constexpr int kScanKeypadEnter = 0x9C;
  KeyScript keys = KeyScript::Stepped();
  keys.Wait(300).Tap(kScanConsole);
  for (char c : std::string("/quit")) keys.Tap(ScanOf(c));
  keys.Tap(kScanKeypadEnter);
  return keys.Text();
}

TEST(ViskordTest, QuitTypedIntoTheConsoleEndsTheProgram) {
  SampleDataCopy game;
  // The menu's level is left out: what the test types, not the first frames of its scene, is
  // what it follows.
  game.WriteConfig("9", "0", "DoNotLoadMainmenuLevel=\"1\" ");
  game.Dir().Write("keys.txt", QuitByConsole());
  ViskordProcess program;
  ASSERT_TRUE(program.Start(VISKORD_PATH, game.Dir().Path(),
                            {"-fixedStep", kFixedStep, "-console", "-inputScript", "keys.txt"}));
  ASSERT_TRUE(program.WaitForLog(kStarted, kStartTimeout)) << program.Log();
  EXPECT_EQ(program.WaitForExit(kExitTimeout), 0) << program.Log();
  EXPECT_TRUE(InOrder(program.Log(), {kStarted, kLogEnds}));
}

TEST(ViskordTest, SoundWithoutAnAudioDeviceStillStartsAndQuits) {
  SampleDataCopy game;
  game.WriteConfig("9", "1");
  ViskordProcess program;
  StartAndStop(program, game, SIGTERM, {{"SDL_AUDIODRIVER", "no-such-driver"}});
  EXPECT_TRUE(InOrder(program.Log(), {kStarted, kLogEnds}));
}

// What "make run" runs: without a display the script says so, where the log is and how to
// stop the program, and Ctrl+C then ends it with a normal quit.
TEST(ViskordTest, TheRunScriptWithoutADisplaySaysItRunsHeadlessAndStopsOnCtrlC) {
  SampleDataCopy game;
  fs::create_directories(game.Dir().File("scripts"));
  fs::copy_file(VISKORD_RUN_SCRIPT, game.Dir().File("scripts/run.sh"));
  ViskordProcess program;
  ASSERT_TRUE(program.Start("/bin/bash", game.Dir().Path(), {game.Dir().File("scripts/run.sh"), VISKORD_PATH},
                            {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}));
  ASSERT_TRUE(program.WaitForLog(kStarted, kStartTimeout)) << program.Output() << program.Log();
  EXPECT_EQ(program.Output().substr(0, program.Output().find('\n')),
            "No display: viskord runs headless; its log is " + game.Dir().Path() +
                "/ostragar.log; stop it with Ctrl+C.");
  program.Signal(SIGINT);
  EXPECT_EQ(program.WaitForExit(kExitTimeout), 0) << program.Log();
  EXPECT_TRUE(InOrder(program.Log(), {kStarted, kLogEnds}));
}

// The renderer's fatal report (two buffer locks in a row refused) goes through the Kernel to
// the application, which frees the devices, logs the report and ends the program through the
// runtime's assertion report: no normal quit, no exit status 0.
TEST(ViskordTest, TheRenderersFatalReportEndsTheProgramWithTheAssertionInTheLog) {
  SampleDataCopy game;
  // No level behind the menu: the refused locks fall on the frame's own buffers, not on the
  // level's, which its loading makes once.
  game.WriteConfig("9", "0", "DoNotLoadMainmenuLevel=\"1\" ");
  ViskordProcess program;
  ASSERT_TRUE(program.Start(VISKORD_PATH, game.Dir().Path(), {"-deviceTest", "failLocks=2"}));
  EXPECT_EQ(program.WaitForExit(kStartTimeout), -1) << program.Log();
  EXPECT_EQ(program.EndingSignal(), SIGABRT) << program.Log();
  const std::string problem = "WE HAVE A PROBLEM WITH VB LOCK!!! LET'S TRY USE NEW VIDEO DRIVERS";
  EXPECT_TRUE(InOrder(program.Log(), {kStarted, "d3d: " + problem, "Assertion failed at \nexpression " + problem}));
  EXPECT_EQ(program.Log().find(kLogEnds), std::string::npos);
  EXPECT_NE(program.Output().find("Assertion `" + problem + "' failed."), std::string::npos) << program.Output();
}

// The classes the running program knows, as the console command descExport lists them (in
// byte order of their names): the engine's, the application's in full, with their parents,
// and the game objects' that the client registers as it is built.
TEST(ViskordTest, TheClassTableHoldsTheEngineAndApplicationClasses) {
  SampleDataCopy game;
  game.Dir().Write("data/scripts/core.lua",
                   "GET_GLOBAL_OBJECT('console'):executeCommand('/descExport classes.txt 0')\n");
  ViskordProcess program;
  StartAndStop(program, game, SIGTERM);

  std::istringstream dump(ReadFile(game.Dir().File("classes.txt")));
  std::vector<std::string> classes;
  for (std::string line; std::getline(dump, line);) {
    if (line.rfind("Class ", 0) == 0) classes.push_back(line.substr(6));
  }
  const std::vector<std::string> expected = {
      "ButtonWnd : public Wnd",     "CCinematic : public Object",
      "CheckWnd : public ButtonWnd", "EditWnd : public Wnd",
      "GAllocObj : public GObj",    "GArmy : public GObj",
      "GBuilding : public GAllocObj", "GChest : public GMagic",
      "GFlyMagic : public GMagic",  "GLair : public GBuilding",
      "GLocation : public GObj",    "GMagic : public GAllocObj",
      "GMine : public GBuilding",   "GObj : public Object",
      "GObjContainer : public Object", "GPlayer : public GAllocObj",
      "GSelectMagic : public GMagic", "GTown : public GBuilding",
      "GTrigger : public GObj",     "GTroop : public GObj",
      "GUnit : public GAllocObj",
      "ImageWnd : public Wnd",      "Landscape : public Node",
      "LineWnd : public Wnd",       "MenuWnd : public ModalWnd",
      "ModalWnd : public Wnd",      "Node : public Object",
      "NodeAnimatedModel : public Node", "NodeGameUnit : public Node",
      "NodeLines : public Node",    "NodeLoadpoint : public Node",
      "NodeParticles : public Node", "NodePointLightSource : public Node",
      "NodeSoundSource : public Node", "NodeSprite : public Node",
      "NodeStaticModel : public Node", "Object",
      "ScrollWnd : public Wnd",     "SliderWnd : public Wnd",
      "StringsListBoxWnd : public Wnd", "TextBoxWnd : public StringsListBoxWnd",
      "Wnd : public Object",        "vokConsole : public Object",
      "vokLevel : public Object",   "vokScriptServer : public Object",
  };
  EXPECT_EQ(classes, expected);
}

struct FailureCase {
  const char* name;
  const char* line;
};

class ViskordStartFailureTest : public ::testing::TestWithParam<FailureCase> {
 protected:
  // Starts the program, which must fail on its own with the case's line and a non-zero status.
  void ExpectFailure(const std::string& program, const SampleDataCopy& game) {
    ViskordProcess process;
    ASSERT_TRUE(process.Start(program, game.Dir().Path(), {}));
    const int status = process.WaitForExit(kStartTimeout);
    EXPECT_GT(status, 0) << process.Log();
    EXPECT_TRUE(InOrder(process.Log(), {"Ostragar release build v1.2 (", GetParam().line, kLogEnds}));
    EXPECT_EQ(process.Log().find(kStarted), std::string::npos);
  }
};

TEST_P(ViskordStartFailureTest, EndsTheStartWithAnErrorLineAndAFailureStatus) {
  SampleDataCopy game;
  std::string program = VISKORD_PATH;
  const std::string name = GetParam().name;
  if (name == "MissingConfig") fs::remove(game.Dir().File("data/config.cfg"));
  if (name == "OldRenderer") game.WriteConfig("8", "0");
  if (name == "MissingRendererLibrary") {
    // The program looks for its plug-ins beside itself: a copy without the renderer.
    fs::create_directories(game.Dir().File("bin"));
    program = game.Dir().File("bin/viskord");
    fs::copy_file(VISKORD_PATH, program);
    fs::copy_file(INKAVEL_PATH, game.Dir().File("bin/inkavel.so"));
  }
  const std::string configBefore = game.Config();
  ExpectFailure(program, game);
  // A failed start-up does not write the configuration.
  EXPECT_EQ(game.Config(), configBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ViskordStartFailureTest,
    ::testing::Values(FailureCase{"MissingConfig", "ERROR! vokApplication::init -- cannot open cfg: data\\config.cfg"},
                      FailureCase{"OldRenderer",
                                  "ERROR! vokApplication::CreateRenderer -- cannot locate renderer driver drovane.so"},
                      FailureCase{"MissingRendererLibrary",
                                  "ERROR! vokApplication::CreateRenderer -- cannot locate renderer driver brantel.so"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
