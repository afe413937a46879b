// The user events' flows and the network start, with the menus' dialogs and the lobby stood in
// for by a shell that writes its calls down and answers as the test says. Without a string
// table a UI string shows as its key and "MISSING!".

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "ClientTest.h"
#include "RecordingShell.h"
#include "Server/net/SmartNetManager.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "support/EngineTest.h"
#include "viskor/client/ClientGlobals.h"

namespace client_tests {
namespace {

// Answers from its public fields and writes its calls down with their arguments. Unlike the shell
// in RecordingShell.h it knows the game, because its lobby can hand events back to it in the
// middle of a call.
class EventShell final : public GameShell {
 public:
  explicit EventShell(CVokaris& game) : m_game(game) {}

  bool GameMenuIsModal() override { return menuModal; }
  // Only the game menu leaves a word, so a "menu" in a record means that the menu was opened
  // again.
  int32_t RunModal(ShellWindow window) override {
    if (window == ShellWindow::GameMenu) Note("menu");
    return 0;
  }
  void EndGameMenuModal() override { Note("endMenu"); }
  NetLobbyOutcome RunNetLobby(SmartNetManager&, const NetLobbyRequest& request) override {
    Note("lobby" + std::to_string(request.mode) + ":" + request.address.c_str() + ":" + request.name.c_str());
    // Events the lobby's own loop hands on while it runs.
    for (UserMessageId event : nested) {
      // The event goes in while the game is still inside its call to the lobby, which is the only
      // way to reach its behaviour for a lobby that is already running.
      AppEvent posted{};
      posted.type = static_cast<int32_t>(event);
      m_game.OnUserEvent(posted);
    }
    // The events are spent after one lobby, so a later one in the same test runs without them.
    nested.clear();
    return lobby;
  }
  CStr BrowseNetGames() override {
    Note("browse");
    return CStr(browsed.c_str());
  }
  std::vector<LevelChoice> ListLevels(bool campaign) override {
    Note(campaign ? "campaign" : "single");
    return levels;
  }
  // Notes how many rows were offered, not their texts. The default answer of -1 stands for a list
  // closed without a choice.
  int32_t ChooseFromList(const CStrW&, const std::vector<CStrW>& rows) override {
    Note("list" + std::to_string(rows.size()));
    return chosen;
  }
  int32_t AskText(const CStrW&, CStrW& text) override {
    // The text passed in is noted before it is overwritten, so the record shows what the field was
    // filled with beforehand.
    Note("ask:" + RecordingLog::Narrow(text));
    text = CStrW(typed.c_str());
    return typedResult;
  }
  // The caption is left out of the record; only style and text are compared.
  int32_t MessageBox(const CStrW&, const CStrW& text, int32_t style) override {
    Note("box" + std::to_string(style) + ":" + RecordingLog::Narrow(text));
    return answer;
  }
  // The tests use 1 for a chosen slot, 3 for a cancel and -1 for a dialog that does not exist. The
  // name Keep is filled in for all of them.
  int32_t RunSaveLoadDialog(int32_t mode, SaveSlotChoice& choice) override {
    Note("slots" + std::to_string(mode));
    choice.name = CStr("Keep");
    return slotResult;
  }
  bool SaveToSlot(const SaveSlotChoice& choice) override {
    Note(std::string("save:") + choice.name.c_str());
    return slotWorks;
  }
  void RunProfileEvent(int32_t event) override { Note("profile" + std::to_string(event)); }

  std::string Take() {
    std::string taken = calls;
    calls.clear();
    return taken;
  }

  bool menuModal = false;
  NetLobbyOutcome lobby;
  std::vector<UserMessageId> nested;
  std::string browsed;
  std::vector<LevelChoice> levels;
  int32_t chosen = -1;
  std::u16string typed;
  int32_t typedResult = 0;
  int32_t answer = 0;
  int32_t slotResult = 3;
  bool slotWorks = true;

 private:
  void Note(const std::string& call) {
    if (!calls.empty()) calls += ' ';
    calls += call;
  }
  CVokaris& m_game;
  std::string calls;
};

// Puts the shell, the log and a network manager of its own in place of the real ones. The network
// manager and the level file name are shared by the whole process, so the old values are kept and
// put back.
class UserEvents : public ClientTest {
 protected:
  UserEvents() {
    m_previousNet = SmartNetManager::g_NetManager;
    SmartNetManager::g_NetManager = &m_net;
    m_game.SetGameShell(&m_shell);
    m_game.SetInGameWindows(&m_log);
    m_previousLevel = Cfg().m_levFileName.GetText();
    // A known starting level, so that a test can tell an event that changed the level from one
    // that left it alone.
    Cfg().m_levFileName.SetValue("data\\maps\\before.ssl");
  }
  ~UserEvents() override {
    // The log and the shell are members here and are destroyed before the inherited game, so the
    // game must let go of them first.
    m_game.SetInGameWindows(nullptr);
    m_game.SetGameShell(nullptr);
    Cfg().m_levFileName.SetValue(m_previousLevel.c_str());
    SmartNetManager::g_NetManager = m_previousNet;
  }
  static EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }
  // Sends an event that carries nothing but its type straight to the handler and returns the
  // handler's answer.
  int Post(UserMessageId id) {
    AppEvent event{};
    event.type = static_cast<int32_t>(id);
    return m_game.OnUserEvent(event);
  }
  std::string LevelFile() const { return Cfg().m_levFileName.GetText(); }

  SmartNetManager m_net;
  SmartNetManager* m_previousNet = nullptr;
  // The game comes from the base class and so exists already when the shell takes its reference.
  EventShell m_shell{m_game};
  RecordingLog m_log;
  std::string m_previousLevel;
};

// While the video flag is set the handler answers 1 and does nothing else. Once it is cleared, the
// same handler answers 0 and runs the win and loss dialog.
TEST_F(UserEvents, DuringAVideoEveryEventIsSwallowed) {
  m_game.GetState().videoActive = true;
  for (UserMessageId id : {UserMessageId::UM_ENDGAME_WIN, UserMessageId::UM_NET_HOST, UserMessageId::UM_SINGLE_LEVELS}) {
    EXPECT_EQ(Post(id), 1);
  }
  EXPECT_EQ(m_shell.Take(), "");
  m_game.GetState().videoActive = false;
  EXPECT_EQ(Post(UserMessageId::UM_ENDGAME_LOSS), 0);
  EXPECT_EQ(m_log.winLossRuns, 1);
}

TEST_F(UserEvents, AWonGameLogsTheScoreAndTimeAroundTheDialog) {
  g_playerState.score = 1234;
  // 125 seconds are 2 minutes and 5 seconds, as 2 * 60 + 5.
  g_playerState.elapsedTime = 125;
  testing_support::LogCapture log;
  Post(UserMessageId::UM_ENDGAME_WIN);
  const std::vector<std::string> messages = log.Messages();
  const std::vector<std::string> expected = {"Level Completed", "Your score: 1234", "Elapsed time: 2 minutes, 5 seconds",
                                             "UM_ENDGAME_WIN - before DoWinLossDlg()",
                                             "WL CVokaris::DoWinLossDlg() - before modal",
                                             "WL CVokaris::DoWinLossDlg() - after modal, action==-1",
                                             "UM_ENDGAME_WIN - after DoWinLossDlg()"};
  // Only the last seven messages are compared, since others may come before them. Without this
  // check a shorter log would make the step back from the end leave the vector.
  ASSERT_GE(messages.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(messages.end() - expected.size(), messages.end()), expected);
  EXPECT_EQ(m_log.winLossRuns, 1);
  // The player state is a global, so it is reset for the tests that follow.
  g_playerState = ClientPlayerState();
}

// A row without a level file is a heading. Choosing one moves on to the row below it, and if there
// is none, nothing starts and the menu returns.
TEST_F(UserEvents, AHeadingRowStartsTheLevelBelowAndAHeadingAtTheEndStartsNothing) {
  m_shell.levels = {{CStr(), CStrW(u"Group"), CStr()},
                    {CStr("data\\maps\\l1.ssl"), CStrW(u"One"), CStr("l1")},
                    {CStr(), CStrW(u"Last heading"), CStr()}};
  // Row 0 is the heading Group, so the level taken is row 1, l1.
  m_shell.chosen = 0;
  Post(UserMessageId::UM_SINGLE_LEVELS);
  EXPECT_EQ(m_shell.Take(), "single list3");
  EXPECT_EQ(LevelFile(), "data\\maps\\l1.ssl");
  EXPECT_STREQ(m_game.GetState().chosenLevel.c_str(), "l1");
  EXPECT_EQ(m_game.Take(), "4+");

  Cfg().m_levFileName.SetValue("data\\maps\\before.ssl");
  // Row 2 is the last heading with no row after it, so the level file keeps its old value and the
  // game records nothing.
  m_shell.chosen = 2;
  Post(UserMessageId::UM_CAMPAIGN);
  EXPECT_EQ(m_shell.Take(), "campaign list3 menu") << "the menu comes back";
  EXPECT_EQ(LevelFile(), "data\\maps\\before.ssl");
  EXPECT_EQ(m_game.Take(), "");
  EXPECT_TRUE(m_game.GetState().playingCampaign) << "a cancelled campaign keeps its flag";

  // Closing the list without a choice ends like the heading at the end, but the event for single
  // levels has by then already cleared the campaign flag.
  m_shell.chosen = -1;
  Post(UserMessageId::UM_SINGLE_LEVELS);
  EXPECT_FALSE(m_game.GetState().playingCampaign);
  EXPECT_EQ(m_shell.Take(), "single list3 menu");
}

// The question comes first in both rounds. An answer of 0 changes nothing, while 1 leaves the game
// and, because the menu is modal, also ends its run.
TEST_F(UserEvents, LeavingForTheMenuAsksFirstAndEndsTheMenusModalRun) {
  m_shell.answer = 0;
  Post(UserMessageId::UM_EXIT_TO_MENU);
  EXPECT_EQ(m_game.Take(), "");
  m_shell.answer = 1;
  m_shell.menuModal = true;
  Post(UserMessageId::UM_EXIT_TO_MENU);
  // The shell was not read after the first round, so both questions stand in this one record.
  EXPECT_EQ(m_shell.Take(), "box2:ExitCurGameMISSING! box2:ExitCurGameMISSING! endMenu");
  EXPECT_EQ(m_game.Take(), "5+");
}

// Goes through the four ways a save can end: written, failed, cancelled and without a dialog. Only
// a cancel brings the menu back.
TEST_F(UserEvents, SavingTellsTheSlotOrTheFailureAndACancelReopensTheMenu) {
  m_shell.slotResult = 1;
  Post(UserMessageId::UM_SAVE_GAME);
  EXPECT_EQ(m_shell.Take(), "slots0 save:Keep");
  ASSERT_EQ(m_log.lines.size(), 1u);
  EXPECT_NE(m_log.lines[0].find("@fffed11bKeep"), std::string::npos) << m_log.lines[0];
  m_shell.slotWorks = false;
  Post(UserMessageId::UM_SAVE_GAME);
  EXPECT_EQ(m_shell.Take(), "slots0 save:Keep box1:SaveErrorMISSING!");
  // Still the one line of the save that worked; a failure is told in a box and not in the log.
  EXPECT_EQ(m_log.lines.size(), 1u);
  m_shell.slotResult = 3;
  Post(UserMessageId::UM_SAVE_GAME);
  EXPECT_EQ(m_shell.Take(), "slots0 menu");
  m_shell.slotResult = -1;
  Post(UserMessageId::UM_SAVE_GAME);
  EXPECT_EQ(m_shell.Take(), "slots0") << "without the dialog nothing happens";
}

// Both events end in the same shell call and are told apart there by the number passed on.
TEST_F(UserEvents, ThePlayerEventsGoToTheMenusProfileFlows) {
  Post(UserMessageId::UM_CREATE_PLAYER);
  Post(UserMessageId::UM_DELETE_PLAYER);
  EXPECT_EQ(m_shell.Take(), "profile65646 profile65651");
}

// The configured address is only the suggestion in the input field. The typed one goes to the
// lobby and the configuration stays at 10.0.0.1.
TEST_F(UserEvents, ATypedAddressJoinsWithoutBecomingTheConfiguredOne) {
  const std::string previous = Cfg().m_netIPAddr.GetText();
  Cfg().m_netIPAddr.SetValue("10.0.0.1");
  m_shell.typed = u"127.0.0.2";
  m_shell.typedResult = 1;
  Post(UserMessageId::UM_ENTER_IP);
  EXPECT_EQ(m_shell.Take(), "ask:10.0.0.1 lobby2:127.0.0.2: menu");
  EXPECT_STREQ(Cfg().m_netIPAddr.GetText(), "10.0.0.1");
  // An empty address counts as no address even though the dialog was confirmed: neither the lobby
  // nor the menu follows.
  m_shell.typed = u"";
  Post(UserMessageId::UM_ENTER_IP);
  EXPECT_EQ(m_shell.Take(), "ask:10.0.0.1");
  Cfg().m_netIPAddr.SetValue(previous.c_str());
}

// The browser tells a cancel by an empty address, and then nothing more happens. With an address
// the lobby runs in mode 2, just as for a typed one.
TEST_F(UserEvents, AJoinFromTheMenuBrowsesAndACancelledBrowserStartsNothing) {
  Post(UserMessageId::UM_NET_JOIN);
  EXPECT_EQ(m_shell.Take(), "browse");
  m_shell.browsed = "127.0.0.3";
  Post(UserMessageId::UM_NET_JOIN);
  EXPECT_EQ(m_shell.Take(), "browse lobby2:127.0.0.3: menu");
}

// Result 1 together with a level file is what lets the start go through. The call returns 1, the
// net mode is the host's, the level file is set and no menu appears.
TEST_F(UserEvents, ALobbyWithALevelWaitsForTheNetworkWithTheLevelChosen) {
  m_shell.lobby.result = 1;
  m_shell.lobby.levelName = CStr("hills");
  m_shell.lobby.levelFile = CStr("data\\maps\\hills.ssl");
  EXPECT_EQ(m_game.StartNetworkGame(CStr(), SmartNetManager::MODE_HOST, CStr("Ann"), CStr()), 1);
  EXPECT_EQ(m_shell.Take(), "lobby1::Ann");
  EXPECT_EQ(m_game.Take(), "6+");
  EXPECT_EQ(m_game.GetState().netMode, 1);
  EXPECT_EQ(LevelFile(), "data\\maps\\hills.ssl");
}

TEST_F(UserEvents, TheHostsLevelMissingHereIsToldAndTheGameMenuComesBackInsteadOfTheLastLevel) {
  m_shell.lobby.result = 1;
  // The level has a name but no file, which is how a level known to the host and absent here
  // arrives.
  m_shell.lobby.levelName = CStr("hills");
  testing_support::LogCapture log;
  EXPECT_EQ(m_game.StartNetworkGame(CStr("127.0.0.1"), SmartNetManager::MODE_CLIENT, CStr(), CStr()), 0);
  EXPECT_EQ(m_shell.Take(), "lobby2:127.0.0.1: box1:The host's level is not installed here: hills menu");
  EXPECT_TRUE(log.Contains("hills is not in the level table"));
  EXPECT_EQ(m_game.Take(), "") << "no wait for the network";
  // The refused start also takes the net mode back to 0, so the game is not left half joined.
  EXPECT_EQ(m_game.GetState().netMode, 0);
  EXPECT_EQ(LevelFile(), "data\\maps\\before.ssl");
}

// With result 3 the level's name in the outcome does not matter. The menu returns without an error
// box, and both the game and the network manager are back in local play.
TEST_F(UserEvents, ALeftLobbyGoesBackToLocalPlayWithTheMenu) {
  m_shell.lobby.result = 3;
  m_shell.lobby.levelName = CStr("hills");
  EXPECT_EQ(m_game.StartNetworkGame(CStr(), SmartNetManager::MODE_HOST, CStr(), CStr()), 0);
  EXPECT_EQ(m_shell.Take(), "lobby1:: menu");
  EXPECT_EQ(m_game.GetState().netMode, 0);
  EXPECT_EQ(m_net.GetMode(), SmartNetManager::MODE_LOCAL);
}

// The lobby posts a request to host while it runs. The request must not open a second lobby inside
// the first, so the record holds one lobby, and the menu comes only after it has ended.
TEST_F(UserEvents, AHostRequestWhileALobbyRunsIsRefusedWithALogLine) {
  m_shell.nested = {UserMessageId::UM_NET_HOST};
  testing_support::LogCapture log;
  m_game.StartNetworkGame(CStr("127.0.0.1"), SmartNetManager::MODE_CLIENT, CStr(), CStr());
  EXPECT_EQ(m_shell.Take(), "lobby2:127.0.0.1: menu") << "one lobby only";
  EXPECT_TRUE(log.Contains("the request to host is refused"));
}

}  // namespace
}  // namespace client_tests
