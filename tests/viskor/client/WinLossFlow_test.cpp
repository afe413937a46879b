// The client's side of the end of a level without a screen: what each action of the win and
// loss dialog leads to, the dead player's mode, the final screen's texts, the game windows
// shown and hidden as a whole with the interface key, and the mouse put in the middle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/ui/Wnd.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ClientTest.h"

namespace {

using client_tests::ClientTest;

// The win and loss dialog's answer played back; the log's lines written down.
class ScriptedWindows final : public InGameWindows {
 public:
  // Returns at once with the scripted action, so DoWinLossDlg can be tested without a window; runs
  // shows whether it was called at all.
  int32_t RunWinLoss() override {
    ++runs;
    return action;
  }
  void LogAddText(const CStrW& text) override { lines.emplace_back(text.c_str()); }
  void RemoveTroopLabel(int32_t troopId) override { removed.push_back(troopId); }
  bool IsWinLossModal() const override { return shown; }
  bool shown = false;
  // Matches the answer for no dialog, so a test that sets no action triggers no change of mode.
  int32_t action = -1;
  int runs = 0;
  std::vector<std::u16string> lines;
  std::vector<int32_t> removed;
};

// The menus' side of going on after a level.
class EndShell final : public GameShell {
 public:
  bool GameMenuIsModal() override { return menuOpen; }
  void EndGameMenuModal() override { menuOpen = false; }
  // The comma notes the level first and then returns an empty name, which means there is no video
  // to wait for before going on.
  CStr AfterLevelVideo(const CStr& level) override { return asked.push_back(level.c_str()), CStr(); }
  // The empty name makes every level the campaign's last, while the counter tells whether the
  // campaign was asked to go on.
  CStr NextCampaignLevelName(const CStr&) override { return ++nextLevels, CStr(); }
  bool LevelScreenTexts(const CStr& level, CStrW (&texts)[3], CStr& image) override {
    // For an unknown level the texts and image are left untouched, so the caller has to clear its
    // own old values.
    if (!(level == CStr("ford"))) return false;
    texts[0] = CStrW(u"The Ford");
    texts[1] = CStrW(u"Chapter two");
    texts[2] = CStrW(u"Hold the bridge");
    image = CStr("data\\maps\\ford.tga");
    return true;
  }
  bool menuOpen = false;
  int nextLevels = 0;
  std::vector<std::string> asked;
};

class WinLossFlowTest : public ClientTest {
 protected:
  WinLossFlowTest() {
    m_game.SetInGameWindows(&m_windows);
    m_game.SetGameShell(&m_shell);
    m_game.GetStrings().SetString(CStr("ifaceOff"), CStrW(u"off"));
    m_game.GetStrings().SetString(CStr("ifaceOn"), CStrW(u"on"));
    m_fog = g_Kernel->GetEngineCfg().m_FogOfWar.GetInt();
    // Fog must be on beforehand, or the dead player test could not tell that the mode switched it
    // off.
    g_Kernel->GetEngineCfg().m_FogOfWar.SetValue("1");
  }
  ~WinLossFlowTest() override {
    // The shell and windows are members of this fixture, so m_game has to drop its pointers before
    // they are destroyed.
    m_game.SetGameShell(nullptr);
    m_game.SetInGameWindows(nullptr);
    m_game.GetMirrors().Clear();
    g_Kernel->GetEngineCfg().m_FogOfWar.SetInt(m_fog);
    // Entering dead player mode changes values that outlive a single call, so they are put back
    // here and no later test starts with a dead player or a followed troop.
    m_DeadPlayerLock = 0;
    m_CameraPacketFlag = 0;
    m_FollowedTroop = -1;
    m_LocalBelong = 1000;
  }

  // Plays one ending with the given answer and network mode. The mode holds only for the call and
  // goes back to 0, so the rest of the test runs as a local game.
  int32_t Run(int32_t action, int32_t netMode) {
    m_windows.action = action;
    m_game.GetState().netMode = netMode;
    const int32_t result = m_game.DoWinLossDlg();
    m_game.GetState().netMode = 0;
    return result;
  }

  ScriptedWindows m_windows;
  EndShell m_shell;
  int m_fog = 0;
};

// Runs each answer through DoWinLossDlg and compares four effects: the returned action, the mode
// changes, the requests for a next campaign level and the dead player lock. For example, action 1
// in mode 2 with a campaign locks the player and asks for no next level, so the network mode
// outweighs the campaign.
TEST_F(WinLossFlowTest, EachActionLeadsWhereItSays) {
  struct Case {
    int32_t action;
    int32_t netMode;
    bool campaign;
    const char* modeActions;
    int nextLevels;
    bool dead;
  };
  const Case cases[] = {
      {0, 0, false, "5+", 0, false},
      {0, 2, false, "5+", 0, false},
      // A single level with no after-level video: the main menu at once.
      {1, 0, false, "5+", 0, false},
      // A campaign's last level: its end, and the main menu.
      {1, 0, true, "5+", 1, false},
      // A network game goes on with the player watching; it never goes back to the menu.
      {1, 2, true, "", 0, true},
      {1, 1, false, "", 0, true},
      // Any other answer (no dialog) changes nothing.
      {-1, 0, true, "", 0, false},
      {7, 0, true, "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.action) + " in mode " + std::to_string(c.netMode));
    m_shell.nextLevels = 0;
    // The cases share one fixture, so a lock left by a network case would make the following local
    // case look dead.
    m_DeadPlayerLock = 0;
    m_game.GetState().playingCampaign = c.campaign;
    EXPECT_EQ(Run(c.action, c.netMode), c.action);
    // Take also empties the record, so each case sees only its own mode changes.
    EXPECT_EQ(m_game.Take(), c.modeActions);
    EXPECT_EQ(m_shell.nextLevels, c.nextLevels);
    EXPECT_EQ(m_DeadPlayerLock != 0, c.dead);
  }
  m_game.GetState().playingCampaign = false;
}

TEST_F(WinLossFlowTest, AnEndingToldAgainWhileTheDialogIsShownChangesNothing) {
  m_windows.shown = true;
  m_shell.menuOpen = true;
  // The answer is -1 although the script holds 0, because the dialog already shown is found before
  // a second one runs. The game menu stays open too, so that check has to come before the menu is
  // closed.
  EXPECT_EQ(Run(0, 0), -1);
  EXPECT_EQ(m_windows.runs, 0);
  EXPECT_TRUE(m_shell.menuOpen);
  EXPECT_EQ(m_game.Take(), "");
}

TEST_F(WinLossFlowTest, AnOpenGameMenuClosesAndALocalGameRunsOnAfterTheDialog) {
  m_shell.menuOpen = true;
  GameMode = GS_GAME;
  // With -1 no action follows the dialog, so what is checked below comes from opening and leaving
  // it.
  Run(-1, 0);
  EXPECT_FALSE(m_shell.menuOpen);
  EXPECT_EQ(m_windows.runs, 1);
  EXPECT_FALSE(m_game.GetState().gamePaused);
}

TEST_F(WinLossFlowTest, TheDeadPlayerHasNoFogAndNoTroopLabels) {
  // The troops below belong to side 1 as well, which makes them the local player's own and gives
  // them labels.
  m_LocalBelong = 1;
  for (const int32_t id : {4, 9}) {
    CTroopInfoPacket troop{};
    troop.hdr.ObjID = id;
    troop.Belong = 1;
    m_game.GetMirrors().ApplyTroopInfo(troop);
  }
  // Without two labels here, the empty list after the player's death would prove nothing.
  ASSERT_EQ(m_game.GetMirrors().TroopLabels().size(), 2u);
  m_FollowedTroop = 9;
  m_game.EnterDeadPlayerMode();
  EXPECT_EQ(m_DeadPlayerLock, 1);
  EXPECT_EQ(m_CameraPacketFlag, 1);
  EXPECT_EQ(g_Kernel->GetEngineCfg().m_FogOfWar.GetInt(), 0);
  EXPECT_TRUE(m_game.GetMirrors().TroopLabels().empty());
  // The windows are told of each label taken away, in the order 4, 9, so none stays on screen
  // after the mirrors forget it.
  EXPECT_EQ(m_windows.removed, (std::vector<int32_t>{4, 9}));
  EXPECT_EQ(m_FollowedTroop, -1);
  // News of his troops gives them no labels again.
  CTroopInfoPacket again{};
  again.hdr.ObjID = 4;
  again.Belong = 1;
  m_game.GetMirrors().ApplyTroopInfo(again);
  EXPECT_TRUE(m_game.GetMirrors().TroopLabels().empty());
}

TEST_F(WinLossFlowTest, TheFinalScreensTimeAndNamedText) {
  m_game.GetStrings().SetString(CStr("hour"), CStrW(u"hour"));
  m_game.GetStrings().SetString(CStr("min"), CStrW(u"min"));
  m_game.GetStrings().SetString(CStr("sec"), CStrW(u"sec"));
  // 3725 is 1 * 3600 + 2 * 60 + 5. A negative time counts as zero rather than giving negative
  // parts.
  g_playerState.elapsedTime = 3725;
  EXPECT_EQ(std::u16string(m_game.PlayTimeText().c_str()), u"1 hour 2 min 5 sec");
  g_playerState.elapsedTime = -5;
  EXPECT_EQ(std::u16string(m_game.PlayTimeText().c_str()), u"0 hour 0 min 0 sec");
  g_playerState.elapsedTime = 0;
  m_game.GetProfile().m_Name = CStr("Ayla");
  // Only the first percent sign takes the player's name; the one in 100% stays as text.
  EXPECT_EQ(std::u16string(m_game.NamedText(CStrW(u"Well done, %! 100%")).c_str()), u"Well done, Ayla! 100%");
  EXPECT_EQ(std::u16string(m_game.NamedText(CStrW(u"Well done")).c_str()), u"Well done");
}

TEST_F(WinLossFlowTest, WithoutItsDialogFileTheFinalScreenShowsNothing) {
  m_game.ShowFinalScreen();
  EXPECT_FALSE(m_game.HasModal());
  EXPECT_FALSE(m_game.ShowMessageDlg(CStr("anything")));
}

TEST_F(WinLossFlowTest, TheLoadingScreenTakesTheLevelTablesTextsOrNone) {
  LoadingScreenResources& screen = m_game.GetLoadingScreen();
  m_game.PrepareLoadingScreen(CStr("ford"));
  EXPECT_EQ(std::u16string(screen.title.c_str()), u"The Ford");
  EXPECT_EQ(std::u16string(screen.subtitle.c_str()), u"Chapter two");
  EXPECT_EQ(std::u16string(screen.hint.c_str()), u"Hold the bridge");
  // These run after ford on the same screen object, so the empty texts show that the old level's
  // title and hint are cleared and not merely left unset.
  for (const char* level : {"nowhere", ""}) {
    m_game.PrepareLoadingScreen(CStr(level));
    EXPECT_EQ(std::u16string(screen.title.c_str()), u"") << level;
    EXPECT_EQ(std::u16string(screen.hint.c_str()), u"") << level;
    EXPECT_EQ(screen.levelPicture, -1) << level;
  }
}

class GameWindowsShownTest : public WinLossFlowTest {
 protected:
  GameWindowsShownTest() {
    for (Wnd& wnd : m_wnds) wnd.Create(CStrW(), WND_VISIBLE, CRect(10.0f, 10.0f), 0);
  }
  ~GameWindowsShownTest() override {
    // The windows are members here and m_game holds pointers to them, so they leave its list
    // before they are destroyed.
    for (Wnd& wnd : m_wnds) m_game.HideGameWnd(&wnd);
    m_game.GetGameWindows().SetInterfaceShown(true);
  }
  bool Attached(const Wnd& wnd) const { return m_game.IsDirectChild(&wnd); }
  void Key(char state) {
    const int32_t data[2] = {0, 0};
    // The qualified name calls CVokaris's own handler directly, even where the test's game class
    // overrides it. State 1 is a press and 0 a release.
    m_game.CVokaris::OnInterfaceAction(49, state, data);
  }

  Wnd m_wnds[3];
};

TEST_F(GameWindowsShownTest, AnEmptyListOnlySetsTheFlag) {
  m_game.GetGameWindows().SetInterfaceShown(false);
  EXPECT_TRUE(m_game.ShowGameWindows());
  EXPECT_TRUE(m_game.GetGameWindows().IsInterfaceShown());
}

TEST_F(GameWindowsShownTest, HidingDetachesTheListAndShowingBringsItBack) {
  m_game.ShowGameWnd(&m_wnds[0]);
  m_game.ShowGameWnd(&m_wnds[1]);
  EXPECT_TRUE(m_game.HideGameWindows());
  EXPECT_FALSE(Attached(m_wnds[0]));
  EXPECT_FALSE(Attached(m_wnds[1]));
  // Hiding only detaches the windows; the list keeps both, and that is how showing knows what to
  // bring back.
  EXPECT_EQ(m_game.GetGameWindows().Windows().size(), 2u);
  // A window shown while the interface is hidden waits for it.
  m_game.ShowGameWnd(&m_wnds[2]);
  EXPECT_FALSE(Attached(m_wnds[2]));
  EXPECT_TRUE(m_game.ShowGameWindows());
  for (const Wnd& wnd : m_wnds) EXPECT_TRUE(Attached(wnd));
}

TEST_F(GameWindowsShownTest, BackspaceTogglesTheInterfaceOncePerPress) {
  m_game.ShowGameWnd(&m_wnds[0]);
  Key(1);
  Key(0);
  // If the release toggled as well, the pair of calls would cancel out and the window would still
  // be attached.
  EXPECT_FALSE(Attached(m_wnds[0]));
  EXPECT_TRUE(m_game.GetState().interfaceHidden);
  Key(1);
  Key(0);
  EXPECT_TRUE(Attached(m_wnds[0]));
  EXPECT_FALSE(m_game.GetState().interfaceHidden);
  // The texts come from the ifaceOff and ifaceOn strings set in the fixture, with one line for
  // each press.
  EXPECT_EQ(m_windows.lines, (std::vector<std::u16string>{u"off", u"on"}));
}

}  // namespace
