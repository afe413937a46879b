// The real program's frame, driven by scripted keys: the console key, screenshots, display
// modes with Alt+Enter and the console command, forced switch failures and a lost device.
// Each run checks several things at once: every program start costs seconds.

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "viskor/GameFolder.h"
#include "viskor/KeyScript.h"
#include "viskor/Screenshot.h"
#include "viskor/ViskordProcess.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing_support::ReadFile;
using testing_support::TestImage;
using viskor_tests::Brightness;
using viskor_tests::GameFolder;
using viskor_tests::KeyScript;
using viskor_tests::kScanConsole;
using viskor_tests::kScanEnter;
using viskor_tests::kScanF12;
using viskor_tests::kScanLeftAlt;
using viskor_tests::ReadScreenshot;
using viskor_tests::ViskordProcess;
using viskor_tests::kStartTimeout;
using viskor_tests::kStarted;

constexpr const char* kResetOk = "d3d: Device reset ok";
constexpr const char* kFallback = "trying to fallback to previous mode";
constexpr const char* kNoRecovery = "ERROR! vokApplication::SwitchDisplayMode() failed to recover";
constexpr seconds kFrameRunTimeout{60};

int CountOf(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

bool Before(const std::string& text, const std::string& first, const std::string& second) {
  const std::size_t a = text.find(first);
  const std::size_t b = text.find(second);
  return a != std::string::npos && b != std::string::npos && a < b;
}

std::size_t LongestLine(const std::string& text) {
  std::istringstream lines(text);
  std::size_t longest = 0;
  for (std::string line; std::getline(lines, line);) longest = std::max(longest, line.size());
  return longest;
}

// With "-console": the mode set by the console command, the console opened by its key, a
// screenshot, a console dump, another screenshot, Alt+Enter held down, and "/quit" typed to end.
TEST(ViskordFrameTest, ConsoleKeyScreenshotsVideoModeAndAltEnter) {
  GameFolder game("vidWidth=\"800\" vidHeight=\"600\" vidFullScreen=\"0\"",
                  "console:executeCommand('/videomode 640 480')\n"
                  "console:PrintF(string.rep('x', 100) .. '\\n')\n");
  // Stepped by frames: requests that meet in one frame make one screenshot, and the two presses
  // lie many frames apart however long a frame takes.
  KeyScript keys = KeyScript::Stepped();
  keys.Tap(kScanConsole).Tap(kScanF12).Type("/conDump dump.txt").Tap(kScanF12).Tap(kScanConsole);
  keys.Hold(kScanLeftAlt, kScanEnter, 1500).Wait(300).Tap(kScanConsole).Type("/quit");
  game.Dir().Write("keys.txt", keys.Text());

  ViskordProcess program;
  ASSERT_TRUE(program.Start(VISKORD_PATH, game.Dir().Path(), {"-fixedStep", kFixedStep, "-console", "-inputScript", "keys.txt"}));
  ASSERT_TRUE(program.WaitForLog(kStarted, kStartTimeout)) << program.Log();
  ASSERT_EQ(program.WaitForExit(kFrameRunTimeout), 0) << program.Log();
  const std::string log = program.Log();

  // The console opened: its command wrote the dump, and "/quit" ended the program.
  const std::string dump = ReadFile(game.Dir().File("dump.txt"));
  ASSERT_FALSE(dump.empty()) << log;
  EXPECT_EQ(CountOf(dump, "Screenshot saved"), 1) << dump;
  // 640 pixels hold 62 columns: the long line printed before the switch was cut to them.
  EXPECT_EQ(LongestLine(dump), 62u) << dump;

  EXPECT_EQ(CountOf(log, "Screen shot"), 2) << log;
  for (const char* name : {"screen00000.tga", "screen00001.tga"}) {
    const TestImage shot = ReadScreenshot(game.Dir().File(name));
    EXPECT_EQ(shot.width, 640u) << name;
    EXPECT_EQ(shot.height, 480u) << name;
  }
  EXPECT_FALSE(game.Exists("screen00002.tga"));

  // The console command and one toggle for the held Alt+Enter: two resets, full screen.
  EXPECT_EQ(CountOf(log, kResetOk), 2) << log;
  EXPECT_EQ(CountOf(log, kFallback), 0) << log;
  const std::string config = game.Config();
  EXPECT_NE(config.find("vidWidth=\"640\""), std::string::npos) << config;
  EXPECT_NE(config.find("vidHeight=\"480\""), std::string::npos) << config;
  EXPECT_NE(config.find("vidFullScreen=\"1\""), std::string::npos) << config;
}

// Without "-console", with the device lost from the first frame for 500 frames (at least five
// seconds: a lost frame waits 10 ms): F12 pressed while the device is lost is served by the
// first frame after the reset, which shows the statistics panel; the console key and "/quit"
// typed meanwhile do nothing.
TEST(ViskordFrameTest, LostDeviceAndAConsoleKeyThatIsNotAllowed) {
  GameFolder game("", "console:executeCommand('/showstats')\n");
  KeyScript keys;
  keys.Tap(kScanF12).Tap(kScanConsole).Type("/quit");
  game.Dir().Write("keys.txt", keys.Text());

  ViskordProcess program;
  ASSERT_TRUE(program.Start(VISKORD_PATH, game.Dir().Path(),
                            {"-inputScript", "keys.txt", "-deviceTest", "loseDevice=500"}));
  ASSERT_TRUE(program.WaitForLog(kStarted, kStartTimeout)) << program.Log();
  ASSERT_TRUE(program.WaitForLog("Screen shot", kFrameRunTimeout)) << program.Log();
  EXPECT_EQ(program.WaitForExit(milliseconds(1500)), -1) << "the typed /quit must not reach a console";
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitForExit(kFrameRunTimeout), 0) << program.Log();

  const std::string log = program.Log();
  EXPECT_TRUE(Before(log, kResetOk, "Screen shot")) << log;
  EXPECT_EQ(CountOf(log, kResetOk), 1) << log;
  const TestImage shot = ReadScreenshot(game.Dir().File("screen00000.tga"));
  ASSERT_EQ(shot.width, 800u);
  ASSERT_EQ(shot.height, 600u);
  // The panel's lines start 30 pixels down at the left edge.
  int lit = 0;
  for (uint32_t y = 30; y < 60; ++y) {
    for (uint32_t x = 0; x < 120; ++x) lit += Brightness(shot.At(x, y)) > 600;
  }
  EXPECT_GT(lit, 20) << "the statistics panel is missing";
}

struct FrameFailureCase {
  const char* name;
  const char* failResets;
  bool recovers;
};

class ViskordModeFailureTest : public ::testing::TestWithParam<FrameFailureCase> {};

// A switch the device refuses falls back to the previous mode; when that is refused too, the
// program quits by itself. The user's detail settings survive either way.
TEST_P(ViskordModeFailureTest, FallsBackOrQuits) {
  GameFolder game("vidWidth=\"800\" vidHeight=\"600\" vidFullScreen=\"0\" ssShadows=\"0\" lsViewDistanceDivider=\"3.0\"",
                  "console:executeCommand('/videomode 640 480')\n"
                  "console:executeCommand('/quit')\n");
  ViskordProcess program;
  ASSERT_TRUE(program.Start(VISKORD_PATH, game.Dir().Path(),
                            {"-deviceTest", std::string("failResets=") + GetParam().failResets}));
  ASSERT_TRUE(program.WaitForLog(kStarted, kStartTimeout)) << program.Log();
  ASSERT_EQ(program.WaitForExit(kFrameRunTimeout), 0) << program.Log();
  const std::string log = program.Log();
  EXPECT_GE(CountOf(log, kFallback), 1) << log;
  EXPECT_EQ(log.find(kNoRecovery) == std::string::npos, GetParam().recovers) << log;
  const std::string config = game.Config();
  EXPECT_NE(config.find("vidWidth=\"800\""), std::string::npos) << config;
  EXPECT_NE(config.find("vidHeight=\"600\""), std::string::npos) << config;
  EXPECT_NE(config.find("ssShadows=\"0\""), std::string::npos) << config;
  EXPECT_NE(config.find("lsViewDistanceDivider=\"3.00\""), std::string::npos) << config;
}

INSTANTIATE_TEST_SUITE_P(Failures, ViskordModeFailureTest,
                         ::testing::Values(FrameFailureCase{"OneRefusal", "1", true}, FrameFailureCase{"TwoRefusals", "2", false}),
                         [](const ::testing::TestParamInfo<FrameFailureCase>& info) { return std::string(info.param.name); });

}  // namespace
