// The console's commands: the level file the map command loads for the name typed, the save
// folder of the load command, the camera, the flags and the texts a command prints.
#include "viskor/client/ClientCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ClientTest.h"
#include "Server/gameserver/GameServer.h"
#include "Server/net/SmartNetManager.h"
#include "core/Console.h"
#include "core/ConsoleText.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/scene/SceneClasses.h"
#include "viskor/client/ClientGlobals.h"

namespace client_tests {
namespace {

// The ending decides: a bare name gets the maps folder and ".ssl" around it, while a text that
// already ends in ".ssl" is kept, even without a folder, as "foo.ssl" shows.
TEST(ClientCommandsTest, TheMapCommandFindsALevelByItsNameOrTakesAFileAsItStands) {
  const struct {
    const char* typed;
    const char* path;
  } cases[] = {
      {"level1", "data\\maps\\level1.ssl"},
      {"data\\maps\\level1.ssl", "data\\maps\\level1.ssl"},
      {"foo.ssl", "foo.ssl"},
  };
  for (const auto& c : cases) EXPECT_STREQ(ClientCommands::MapPath(CStr(c.typed)).c_str(), c.path) << c.typed;
}


// Zeros are put in front up to eight characters: "7" gets seven of them. Longer names are not cut,
// and a name of exactly eight characters stays as it is, digits or not.
TEST(ClientCommandsTest, TheLoadCommandPadsTheFolderToEightPlaces) {
  const struct {
    const char* typed;
    const char* folder;
  } cases[] = {{"7", "00000007"}, {"12", "00000012"}, {"123456789", "123456789"}, {"abcdefgh", "abcdefgh"}};
  for (const auto& c : cases) EXPECT_STREQ(ClientCommands::SaveFolder(CStr(c.typed)).c_str(), c.folder) << c.typed;
}

// The slot the load command asks for.
class LoadShell final : public GameShell {
 public:
  // Records the request as "name|mode" and loads nothing.
  int32_t LoadGame(const CStr& name, int32_t mode, CStr&) override {
    loaded.push_back(std::string(name.c_str()) + "|" + std::to_string(mode));
    return 1;
  }
  std::vector<std::string> loaded;
};

// The ground stands 40 units high everywhere.
class FlatGame final : public RecordingVokaris {
 public:
  float GetGroundHeight(float, float) const override { return 40.0f; }
};

// Reads the global view camera, which is where the goto command leaves its result.
void ExpectCamera(float x, float y, float z) {
  const CVector at = g_viewCamera.Position();
  EXPECT_FLOAT_EQ(at.x, x);
  EXPECT_FLOAT_EQ(at.y, y);
  EXPECT_FLOAT_EQ(at.z, z);
}

// Gives each test a console of its own in place of the kernel's, with a recording game and shell
// behind the commands. Tests run a line with Run and read the answer with Printed.
class ConsoleCommands : public ::testing::Test {
 protected:
  ConsoleCommands() {
    RegisterSceneClasses();
    m_console = static_cast<vokConsole*>(g_Kernel->CreateObject(vokConsole::GetClassRecord()));
    // The fixture holds this reference until its destructor releases it.
    m_console->AddRef();
    m_savedConsole = Cfg().m_console;
    Cfg().m_console = m_console;
    m_console->Init(1024, 768);
    m_game.SetGameShell(&m_shell);
    // Built last, with the new console already in the configuration, so that its commands are the
    // ones m_console runs.
    m_commands = std::make_unique<ClientCommands>(m_game);
  }
  ~ConsoleCommands() override {
    // The commands go first, while the console and the game they work on still exist. The old
    // console is put back before the new one is released, so the configuration does not point at a
    // released object.
    m_commands.reset();
    m_game.SetGameShell(nullptr);
    Cfg().m_console = m_savedConsole;
    m_console->Release();
  }
  static EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }
  void Run(const char* line) { m_console->ExecuteLine(CStr(line)); }
  // The console's text since the last call, its lines joined by "|".
  std::string Printed() {
    const ConsoleText& text = m_console->GetText();
    std::string printed;
    for (int32_t n = m_seen + 1; n <= text.GetCurrentLine(); ++n) {
      const char* row = text.Line(n);
      if (!row) continue;
      // A row is taken at the console's full width and its padding cut off afterwards.
      std::string line(row, static_cast<std::size_t>(text.GetColumns()));
      // For a row of spaces find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
      // line is erased and then skipped.
      line.erase(line.find_last_not_of(' ') + 1);
      if (line.empty()) continue;
      if (!printed.empty()) printed += '|';
      printed += line;
    }
    m_seen = text.GetCurrentLine();
    return printed;
  }

  vokConsole* m_console = nullptr;
  vokConsole* m_savedConsole = nullptr;
  int32_t m_seen = -1;
  LoadShell m_shell;
  FlatGame m_game;
  std::unique_ptr<ClientCommands> m_commands;
};

TEST_F(ConsoleCommands, LoadNamesTheEightPlaceFolder) {
  Run("/load 7");
  EXPECT_EQ(m_shell.loaded, (std::vector<std::string>{"00000007|0"}));
  // Called only to move past the text so far, so that the next check sees just the answer to its
  // own command.
  Printed();
  Run("/load");
  EXPECT_NE(Printed().find("Usage: /load <SaveDir name>"), std::string::npos);
  // Still the one entry from before: without a name nothing is loaded.
  EXPECT_EQ(m_shell.loaded.size(), 1u);
}

// Without a height the camera stands at 40 + 100 = 140. A given height is taken as it is, even 3,
// which lies below the ground. With a single number only the usage is printed and the camera stays
// where it was.
TEST_F(ConsoleCommands, GotoPutsTheCameraAHundredAboveTheGroundWithoutAHeight) {
  Run("/goto 10 20");
  ExpectCamera(10.0, 20.0, 140.0);
  Run("/goto 1 2 3");
  ExpectCamera(1.0, 2.0, 3.0);
  Printed();
  Run("/goto 5");
  EXPECT_NE(Printed().find("goto x y [z]"), std::string::npos);
  ExpectCamera(1.0, 2.0, 3.0);
}

// The number is reduced to a flag: 5 switches it on and is printed back as 1.
TEST_F(ConsoleCommands, NoclipAlonePrintsTheFlagAndWithANumberSetsIt) {
  Printed();
  Run("/noclip");
  EXPECT_NE(Printed().find("noclip = 0"), std::string::npos);
  Run("/noclip 5");
  EXPECT_TRUE(m_commands->Noclip());
  Run("/noclip");
  EXPECT_NE(Printed().find("noclip = 1"), std::string::npos);
}

TEST_F(ConsoleCommands, SetProfileWithAnUnknownNamePrintsItsError) {
  Printed();
  Run("/setProfile nobody");
  EXPECT_NE(Printed().find("setProfile error: nobody"), std::string::npos);
  Run("/setProfile");
  EXPECT_NE(Printed().find("Usage: /setProfile <Profile name>"), std::string::npos);
}

// A name that is not a profile name never becomes the profile's folder: "..\\x" would load and
// later save a profile outside data\\profiles.
TEST_F(ConsoleCommands, SetProfileRefusesANameThatIsAPath) {
  // A copy taken before the first attempt; after each refused name the folder must still equal it.
  const CStr before = m_game.GetProfile().m_Folder;
  for (const char* line : {"/setProfile ..\\outside", "/setProfile a/b", "/setProfile .."}) {
    SCOPED_TRACE(line);
    Printed();
    Run(line);
    EXPECT_NE(Printed().find("is not a profile name"), std::string::npos);
    EXPECT_EQ(std::string(m_game.GetProfile().m_Folder.c_str()), std::string(before.c_str()));
  }
}

// The manager is a global pointer, so the previous one is kept and put back at the end. The
// command is run first with no manager, for its error, and then with a local one and a game
// server.
TEST_F(ConsoleCommands, NetPrintStatsNeedsTheManagersAndWithTooManyArgumentsPrintsTheUsageAndTheReport) {
  SmartNetManager* previous = SmartNetManager::g_NetManager;
  SmartNetManager net;
  net.Start(SmartNetManager::MODE_LOCAL);
  SmartNetManager::g_NetManager = nullptr;
  Printed();
  Run("/netPrintStats");
  EXPECT_NE(Printed().find("Error: No active network manager available."), std::string::npos);
  SmartNetManager::g_NetManager = &net;
  // The server instance checked on the next line has to exist before the report can be printed.
  m_game.GameInit();
  ASSERT_NE(GameServer::Instance(), nullptr);
  Run("/netPrintStats a b");
  const std::string printed = Printed();
  EXPECT_EQ(printed.find("Usage: /netPrintStats [FileName]"), 0u) << printed;
  // The usage must come first, and a text longer than the usage and its separator proves that more
  // was printed after it.
  EXPECT_GT(printed.size(), std::string("Usage: /netPrintStats [FileName]|").size()) << "the report follows";
  // The game is shut down while the local manager is still alive and installed.
  m_game.GameDone();
  SmartNetManager::g_NetManager = previous;
}

TEST_F(ConsoleCommands, DebugTogglesTheDebugWindow) {
  // Copied into a string, so that it stays intact while the variable changes. The configuration
  // outlives this test, so the old value is put back at the end.
  const std::string previous = Cfg().m_debugMode.GetText();
  Cfg().m_debugMode.SetValue("0");
  Printed();
  Run("/debug");
  EXPECT_EQ(Cfg().m_debugMode.GetInt(), 1);
  EXPECT_NE(Printed().find("Debug window ON"), std::string::npos);
  Run("/debug");
  EXPECT_NE(Printed().find("Debug window OFF"), std::string::npos);
  Cfg().m_debugMode.SetValue(previous.c_str());
}

// The argument is compared as a whole: "11" begins with a 1 but still gives action 3, as do "0"
// and no argument at all.
TEST_F(ConsoleCommands, OnlyCinematicOneStartsACinematic) {
  const struct {
    const char* line;
    const char* action;
  } cases[] = {{"/cinematic 1", "1+"}, {"/cinematic", "3+"}, {"/cinematic 0", "3+"}, {"/cinematic 11", "3+"}};
  for (const auto& c : cases) {
    Run(c.line);
    EXPECT_EQ(m_game.Take(), c.action) << c.line;
  }
}

// The fixture does not call GameInit, so no server is there and the command only prints its
// message.
TEST_F(ConsoleCommands, ResetUnitsWaitsForTheServer) {
  Printed();
  Run("/resetUnits");
  EXPECT_NE(Printed().find("Well, I think you should wait until the Server is loaded..."), std::string::npos);
}

}  // namespace
}  // namespace client_tests
