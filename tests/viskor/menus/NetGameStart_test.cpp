// The client's network start with the sample level table: the lobby lists the levels for
// more than one player, a started lobby gives its level's file, and a lobby the host closed
// tells the player and puts the net manager back into local play.
#include "viskor/menus/NetGameStart.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Server/net/SmartNetManager.h"
#include "engine/ui/StringsListBoxWnd.h"
#include "support/AppHarness.h"
#include "viskor/menus/LevelTable.h"
#include "viskor/menus/NetLobbyDlg.h"

namespace {

// RecordBox is a plain function and can't reach the fixture, so the texts are kept here; the
// fixture empties the list before each test.
std::vector<std::u16string> g_boxes;

int RecordBox(const CStrW&, const CStrW& text, int32_t) {
  g_boxes.emplace_back(text.c_str());
  return 1;
}

class NetGameStartTest : public ::testing::Test {
 protected:
  NetGameStartTest() {
    testing_support::AppHarnessOptions options;
    options.dataParts = {"if", "cursors", "levels.xml"};
    m_app = std::make_unique<testing_support::AppHarness>(options);
    g_boxes.clear();
  }

  std::unique_ptr<testing_support::AppHarness> m_app;
};

// The sample table must hold exactly one level for several players. Its row in the list box
// carries the player limit after the caption, here "(2)".
TEST_F(NetGameStartTest, TheLobbyOffersTheLevelsForMoreThanOnePlayer) {
  LevelTable table(&RecordBox);
  ASSERT_TRUE(table.LoadLevels());
  NetLobbyDlg lobby(CStr(NetGameStart::kLobbyDialog), NetSettings(), &RecordBox);
  NetGameStart::AddNetLevels(lobby, table);
  ASSERT_EQ(lobby.m_Levels.size(), 1u);
  EXPECT_EQ(std::string(lobby.m_Levels[0].name.c_str()), "highpass");
  EXPECT_EQ(lobby.m_Levels[0].maxPlayers, 2);
  EXPECT_EQ(std::u16string(lobby.m_LevelsBox->m_lines[0].text.c_str()), u"Skirmish High pass (2)");
}

// Finish is called directly with each result code, so no host has to run. The same lobby serves
// both outcomes, the start first, while its server-closed flag is still unset.
TEST_F(NetGameStartTest, AStartedLobbyGivesItsLevelAndAClosedOneTellsThePlayer) {
  LevelTable table(&RecordBox);
  ASSERT_TRUE(table.LoadLevels());
  const NetGameStart start(table, NetSettings(), &RecordBox);
  SmartNetManager net{NetSettings()};
  NetLobbyDlg lobby(CStr(NetGameStart::kLobbyDialog), NetSettings(), &RecordBox);
  NetGameStart::AddNetLevels(lobby, table);
  // The lobby gets no net manager; the one that Finish works on is passed to it separately.
  lobby.Init(nullptr, NetLobbyDlg::MODE_CLIENT, CStr("127.0.0.1"), CStr("Brin"), CStr("GreenWizard"));

  LobbyOutcome started = start.Finish(lobby, NetLobbyDlg::RESULT_START, net);
  EXPECT_EQ(std::string(started.levelFile.c_str()), "data\\maps\\highpass.ssl");
  EXPECT_TRUE(g_boxes.empty());

  // Set by hand in place of a host that really leaves. The outcome must then name no level file,
  // carry the flag on and have shown exactly one box.
  lobby.m_ServerClosed = true;
  LobbyOutcome closed = start.Finish(lobby, NetLobbyDlg::RESULT_LEFT, net);
  EXPECT_TRUE(closed.levelFile.empty());
  EXPECT_TRUE(closed.serverClosed);
  EXPECT_EQ(g_boxes, std::vector<std::u16string>{u"The host has closed the game"});
  EXPECT_EQ(net.GetMode(), SmartNetManager::MODE_LOCAL);
}

}  // namespace
