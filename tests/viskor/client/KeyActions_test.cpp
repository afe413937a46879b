// The key actions of the game view pressed through the default bindings: the speed keys, the
// Space pause, quick save and quick load, the player's windows, the town key, the player-model
// toggle, the keyboard orders, the debug keys and the chat key.

#include <memory>
#include <string>
#include <vector>

#include "GameViewTest.h"
#include "RecordingShell.h"
#include "Server/gameserver/GModelTable.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "core/EngineCfg.h"
#include "core/Timer.h"
#include "platform/input/ScanCodes.h"
#include "platform/sound/RecordingSoundManager.h"
#include "support/EngineTest.h"

namespace client_tests {
namespace {

using namespace plat;

// Adds a recording shell, a window log and a town lookup to the game view fixture. The settings
// and the timer speed belong to the kernel and outlast a test, so the constructor sets a known
// start and the destructor undoes what a test changed.
class KeyActions : public GameViewTest {
 protected:
  KeyActions() {
    m_game.SetGameShell(&m_shell);
    m_game.SetInGameWindows(&m_log);
    m_game.SetTownLookup(&m_towns);
    Cfg().m_sndEnable.SetValue("0");
    // The debug settings are kept as text, so the destructor can write back whatever the
    // configuration held before.
    m_debugMode = Cfg().m_debugMode.GetText();
    m_netDebug = Cfg().m_netDebug.GetText();
    SetSpeed(1.0f);
  }
  ~KeyActions() override {
    // TownKey initialises the game, which is ended here while the shell, the log and the towns are
    // still attached.
    if (m_game.IsGameInitialised()) m_game.GameDone();
    // The shell, the log and the towns are members of this class and are destroyed before m_game,
    // which belongs to the base. The game must not keep pointers to them.
    m_game.SetGameShell(nullptr);
    m_game.SetInGameWindows(nullptr);
    m_game.SetTownLookup(nullptr);
    // The global points at the object that m_sound frees right after this body.
    vokSoundManager = nullptr;
    Cfg().m_sndEnable.SetValue("0");
    Cfg().m_debugMode.SetValue(m_debugMode.c_str());
    Cfg().m_netDebug.SetValue(m_netDebug.c_str());
    m_DeadPlayerLock = 0;
    m_CameraPacketFlag = 0;
    m_TroopPanelShown = 0;
    SetSpeed(1.0f);
  }

  static EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }
  static float Speed() { return g_Kernel->GetTimer()->m_speed; }
  static void SetSpeed(float speed) { g_Kernel->GetTimer()->m_speed = speed; }
  void Press(uint8_t scanCode) {
    Key(scanCode, true);
    Key(scanCode, false);
  }
  // Alt goes down before the key and up after it, so the key is seen as part of a combination.
  void AltPress(uint8_t scanCode) {
    Key(DIK_LMENU, true);
    Press(scanCode);
    Key(DIK_LMENU, false);
  }
  // Puts a recorder in place of the sound manager and switches sound on. Call it before the keys
  // whose sounds the test wants to read.
  RecordingSoundManager& Sound() {
    m_sound = std::make_unique<RecordingSoundManager>(g_Kernel);
    vokSoundManager = m_sound.get();
    Cfg().m_sndEnable.SetValue("1");
    return *m_sound;
  }
  // Empties the transport as Sent does and drops the parameters, so a test that needs those calls
  // Sent instead.
  std::vector<uint8_t> SentCommands() {
    std::vector<uint8_t> commands;
    for (const SentCommand& c : Sent()) commands.push_back(c.Command);
    return commands;
  }

  RecordingShell m_shell;
  RecordingLog m_log;
  StubTowns m_towns;
  std::unique_ptr<RecordingSoundManager> m_sound;
  std::string m_debugMode;
  std::string m_netDebug;
};

TEST_F(KeyActions, TheSpeedKeysStepWithinTheirBoundsAndBackToNormalInALocalGame) {
  struct Step {
    uint8_t key;
    float speed;
    bool message;
  };
  // Each key moves the speed by 0.25 between 0.5 and 1.5. A press that changes nothing, such as
  // the third plus at 1.5, also writes no message.
  const Step steps[] = {{DIK_ADD, 1.25f, true},      {DIK_ADD, 1.5f, true},       {DIK_ADD, 1.5f, false},
                        {DIK_SUBTRACT, 1.25f, true}, {DIK_SUBTRACT, 1.0f, true},  {DIK_SUBTRACT, 0.75f, true},
                        {DIK_SUBTRACT, 0.5f, true},  {DIK_SUBTRACT, 0.5f, false}, {DIK_MULTIPLY, 1.0f, true},
                        {DIK_MULTIPLY, 1.0f, false}};
  for (const Step& step : steps) {
    const size_t before = m_log.lines.size();
    Press(step.key);
    EXPECT_FLOAT_EQ(Speed(), step.speed) << int(step.key);
    EXPECT_EQ(m_log.lines.size(), before + (step.message ? 1 : 0)) << int(step.key);
  }
  // A script's slow speed: the lower bound comes after the step.
  SetSpeed(0.25f);
  // At 0.25 the minus key neither slows the game further nor lifts it to the bound of 0.5.
  Press(DIK_SUBTRACT);
  EXPECT_FLOAT_EQ(Speed(), 0.25f);
  Press(DIK_ADD);
  EXPECT_FLOAT_EQ(Speed(), 0.5f);
  // A network game's speed is not the player's.
  m_game.GetState().netMode = 2;
  // The multiply key is the telling one: it would bring 0.5 back to 1.0 if it still worked.
  for (uint8_t key : {DIK_ADD, DIK_SUBTRACT, DIK_MULTIPLY}) Press(key);
  EXPECT_FLOAT_EQ(Speed(), 0.5f);
}

TEST_F(KeyActions, SpacePausesAndResumesALocalGameOnceQuickSavesAreReady) {
  RecordingSoundManager& sound = Sound();
  // quickSaveReady is not set yet, so this press must leave the speed alone.
  Press(DIK_SPACE);
  EXPECT_FLOAT_EQ(Speed(), 1.0f);
  m_game.GetState().quickSaveReady = true;
  Press(DIK_SPACE);
  EXPECT_FLOAT_EQ(Speed(), 0.0f);
  EXPECT_TRUE(m_game.GetState().pauseRequested);
  Press(DIK_SPACE);
  EXPECT_FLOAT_EQ(Speed(), 1.0f);
  EXPECT_FALSE(m_game.GetState().pauseRequested);
  const std::vector<SoundCall> pauses = sound.CallsOf("PauseGroup");
  // Three presses have been made but only two calls are expected: the one before quick saves were
  // ready reaches no sound group.
  ASSERT_EQ(pauses.size(), 2u);
  EXPECT_EQ(pauses[0].group, 3);
  EXPECT_TRUE(pauses[0].flag);
  EXPECT_FALSE(pauses[1].flag);
  // quickSaveReady is still true here, so the network mode alone must stop the key.
  m_game.GetState().netMode = 1;
  Press(DIK_SPACE);
  EXPECT_FLOAT_EQ(Speed(), 1.0f);
}

TEST_F(KeyActions, QuickSaveWritesASlotAndLeavesTheGameRunningEvenWhenItWasPaused) {
  // Starts from a paused game, to show that saving ends the pause instead of restoring it.
  m_game.PauseGame();
  Press(DIK_F2);
  EXPECT_EQ(m_shell.Take(), "screenshot save");
  ASSERT_EQ(m_log.lines.size(), 1u);
  EXPECT_NE(m_log.lines[0].find(" @fffed11bquick1"), std::string::npos) << m_log.lines[0];
  EXPECT_FALSE(m_game.GetState().gamePaused);
  EXPECT_FLOAT_EQ(Speed(), 1.0f);
  EXPECT_TRUE(m_game.GetState().skipRainStep);
  // A failed save says nothing and the game runs on.
  m_shell.saves = 0;
  Press(DIK_F2);
  EXPECT_EQ(m_log.lines.size(), 1u);
  EXPECT_FLOAT_EQ(Speed(), 1.0f);
  // Not in a network game.
  m_shell.Take();
  m_game.GetState().netMode = 2;
  Press(DIK_F2);
  EXPECT_TRUE(m_shell.Take().find("save") == std::string::npos);
}

TEST_F(KeyActions, QuickLoadRestoresASlotAndReturnsToTheCameraModeOfTheLoadedGame) {
  // The mode is set to follow while m_FollowedTroop is still -1 from the base fixture. After the
  // load the mode must be GS_GAME, since no troop is followed.
  GameMode = GS_FOLLOW;
  m_game.GetCamera().distance = 150.0f;
  m_game.PauseGame();
  Press(DIK_F3);
  EXPECT_EQ(m_shell.Take(), "load1");
  ASSERT_EQ(m_log.lines.size(), 1u);
  EXPECT_NE(m_log.lines[0].find(" @fffed11bquick1"), std::string::npos) << m_log.lines[0];
  EXPECT_EQ(GameMode, GS_GAME);
  EXPECT_FLOAT_EQ(m_game.GetCamera().distance, 150.0f);
  EXPECT_FALSE(m_game.GetState().gamePaused);
  // With a followed troop the same load ends in follow mode, so the mode comes from
  // m_FollowedTroop and not from the mode before the key.
  m_FollowedTroop = 4;
  Press(DIK_F3);
  EXPECT_EQ(GameMode, GS_FOLLOW);
  EXPECT_FLOAT_EQ(m_game.GetCamera().distance, 150.0f);
  m_shell.loads = 0;
  Press(DIK_F3);
  // Two loads succeeded and wrote a line each; the failed third adds none.
  EXPECT_EQ(m_log.lines.size(), 2u);
}

TEST_F(KeyActions, TheCharacterAndSpellBookWindowsChainIntoEachOtherWithTheirCommands) {
  m_shell.windows = {ShellWindow::Perks, ShellWindow::SpellBook};
  // Results are used up in order. The first Perks run returns 500407 and leads to the spell book,
  // whose 500530 leads back to Perks, and the 0 of that second run ends the chain: run3 run4 run3.
  m_shell.results[ShellWindow::Perks] = {500407, 0};
  m_shell.results[ShellWindow::SpellBook] = {500530};
  Press(DIK_C);
  EXPECT_EQ(m_shell.Take(), "run3 run4 run3");
  EXPECT_EQ(SentCommands(), (std::vector<uint8_t>{CNT_CMD_OPENED_CHARSKILLS_SCREEN, CNT_CMD_CHANGESCHOOL,
                                                  CNT_CMD_OPENED_SPELLBOOK_SCREEN, CNT_CMD_SPELLBOOK_OUT,
                                                  CNT_CMD_OPENED_CHARSKILLS_SCREEN}));
  // A player who lost watches on without them; a missing window does nothing at all.
  m_DeadPlayerLock = 1;
  Press(DIK_C);
  Press(DIK_B);
  // Released before the windows are removed, so the next presses fail for the missing windows
  // alone.
  m_DeadPlayerLock = 0;
  m_shell.windows.clear();
  Press(DIK_B);
  // The map key must not even clear its alert when there is no map window, as the empty shell
  // record shows.
  Press(DIK_M);
  EXPECT_TRUE(m_shell.Take().empty());
  EXPECT_TRUE(Sent().empty());
}

TEST_F(KeyActions, TheWindowKeysClearTheirAlertsAndRunTheirWindows) {
  m_shell.windows = {ShellWindow::Map, ShellWindow::QuestLog, ShellWindow::Help};
  Press(DIK_M);
  Press(DIK_Q);
  Press(DIK_F1);
  Press(DIK_L);
  // Map and quest log clear their alert before their window runs. The L key runs no window and
  // only changes the log size.
  EXPECT_EQ(m_shell.Take(), "mapAlert- run0 questAlert- run2 run1 logSize");
}

TEST_F(KeyActions, PTogglesThePlayersModelUnlessThePlayerLost) {
  Press(DIK_P);
  EXPECT_EQ(m_CameraPacketFlag, 1);
  Press(DIK_P);
  EXPECT_EQ(m_CameraPacketFlag, 0);
  m_DeadPlayerLock = 1;
  // The flag is 0 before this press, so a toggle that still worked would show as 1.
  Press(DIK_P);
  EXPECT_EQ(m_CameraPacketFlag, 0);
}

TEST_F(KeyActions, TheInventoryKeyWalksTheSelectedTroopsWithTheNextTroopButton) {
  for (int32_t id : {3, 5, 8}) OwnTroop(id, 500.0f + 100.0f * static_cast<float>(id), 500.0f, 10);
  SelectedTroops = {3, 8};
  m_TroopPanelShown = 1;
  m_shell.windows = {ShellWindow::Inventory};
  // The panel shows troop 8, so the walk starts there and not at the first selected troop.
  m_shell.panelTroop = &m_game.GetMirrors().Troops().at(8);
  // The two 2s step to the next troop and the 0 closes the window. From 8 the walk wraps to 3 and
  // returns to 8; troop 5 exists but is not selected, so it is passed over.
  m_shell.results[ShellWindow::Inventory] = {2, 2, 0};
  Press(DIK_I);
  EXPECT_EQ(m_shell.Take(), "troop8 run5 troop3 run5 troop8 run5");
  // Stepping between troops reopens the window but posts no second command.
  EXPECT_EQ(SentCommands(), std::vector<uint8_t>{CNT_CMD_OPENED_TROOP_INVENTORY_SCREEN});
}

TEST_F(KeyActions, TheKeyboardOrdersSetTheAimOrPostTheirCommands) {
  Press(DIK_X);
  EXPECT_EQ(CommandState, CS_ATTACK);
  Press(DIK_Z);
  EXPECT_EQ(CommandState, CS_NONE);
  Press(DIK_V);
  EXPECT_EQ(CommandState, CS_MOVE);
  Press(DIK_H);
  EXPECT_EQ(CommandState, CS_NONE);
  Press(DIK_K);
  EXPECT_EQ(CommandState, CS_ATTACKMOVE);
  Press(DIK_J);
  // Two presses of J give a single merge command in the list below, the one made while this is 1.
  m_MergeAllowed = 1;
  Press(DIK_J);
  m_MergeAllowed = 0;
  // Troop 9 arrives before troop 4, yet the selection below runs by rising id: 4 is selected and 9
  // is added to it.
  for (int32_t id : {9, 4}) OwnTroop(id, 500.0f + 100.0f * static_cast<float>(id), 500.0f, 10);
  Key(DIK_LCONTROL, true);
  Press(DIK_A);
  Key(DIK_LCONTROL, false);
  const std::vector<SentCommand> sent = Sent();
  std::vector<uint8_t> commands;
  for (const SentCommand& c : sent) commands.push_back(c.Command);
  EXPECT_EQ(commands, (std::vector<uint8_t>{CNT_CMD_IF_STOP, CNT_CMD_IF_HOLDPOSITION, CNT_CMD_MERGETROOPS,
                                            CNT_CMD_SELECTUNIT, CNT_CMD_ADDSELECTUNIT}));
  // Stops the test on a wrong count, because the next lines index up to sent[4].
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[3].Param1, 4);
  EXPECT_EQ(sent[4].Param1, 9);
}

// Adds a started game and one town model, which the town window needs to look up a record's model
// number.
class TownKey : public KeyActions {
 protected:
  TownKey() {
    m_game.GameInit();
    GameServer::Instance()->Init();
    GModelEntry town;
    town.ModelName = CStr("Town1");
    m_model = GameServer::Instance()->GetContainer()->m_Models.AddModel(town);
    m_shell.townLabel = true;
    m_shell.windows = {ShellWindow::Town};
    // Drops what the shell recorded during the start, so each test reads only its own calls.
    m_shell.Take();
    g_viewCamera.SetPosition(CVector(1000.0f, 1000.0f, 300.0f));
  }
  int32_t m_model = -1;
};

TEST_F(TownKey, OfTwoTownsAtEqualDistanceTheLaterOneOpens) {
  // Both towns lie 100 units from the camera on the ground, one on each side. The height of 300
  // cannot count, as it would put both at about 316, beyond the reach of the key.
  m_towns.spots = {{11, CVector(1100.0f, 1000.0f, 0.0f)}, {12, CVector(900.0f, 1000.0f, 0.0f)}};
  m_towns.records[11] = TownRecord{m_model, 1};
  m_towns.records[12] = TownRecord{m_model, 2};
  Press(DIK_T);
  EXPECT_EQ(m_shell.Take(), "town12 run6");
  EXPECT_EQ(m_shell.shownTown.flags, 2);
  EXPECT_EQ(m_shell.shownTown.modelNum, m_model);
  ASSERT_NE(m_shell.shownTown.model, nullptr);
  EXPECT_STREQ(m_shell.shownTown.model->ModelName.c_str(), "Town1");
  const std::vector<SentCommand> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_OPENED_TOWN_SCREEN);
  // The town's id travels in Param2.
  EXPECT_EQ(sent[0].Param2, 12);
  EXPECT_EQ(m_game.GetLastTown(), 12);
}

TEST_F(TownKey, AtExactly300UnitsNoTownIsNearAndTheLastTownsViewComesBack) {
  // The offsets 180 and 240 give a distance of exactly 300, which is already too far.
  m_towns.spots = {{11, CVector(1180.0f, 1240.0f, 0.0f)}};
  m_towns.records[11] = TownRecord{m_model, 1};
  EXPECT_EQ(m_game.FindNearTown(), -1);
  // From here the offsets are 80 and 140, about 161 units, so the key opens the town and its view
  // is remembered.
  g_viewCamera.SetPosition(CVector(1100.0f, 1100.0f, 300.0f));
  g_viewCamera.yaw = 0.75f;
  Press(DIK_T);
  EXPECT_EQ(m_game.GetLastTown(), 11);
  Sent();
  m_shell.Take();
  g_viewCamera.SetPosition(CVector(1000.0f, 1000.0f, 300.0f));
  // No player object to send the view back through: nothing goes.
  Press(DIK_T);
  EXPECT_TRUE(m_shell.Take().empty());
  // Still the camera position from when the town opened, not the present 1000.
  EXPECT_EQ(m_game.GetLastTownView().position.x, 1100.0f);
  EXPECT_FLOAT_EQ(m_game.GetLastTownView().yaw, 0.75f);
}

TEST_F(TownKey, ATownModelNumberPastTheModelTableOpensNothing) {
  m_towns.spots = {{11, CVector(1000.0f, 1000.0f, 0.0f)}};
  // One number below the table, one just past the model added last, and one far beyond it.
  for (int32_t bad : {-1, m_model + 1, 1 << 30}) {
    m_towns.records[11] = TownRecord{bad, 0};
    // A new capture in each round, so a message from an earlier number cannot satisfy the check.
    testing_support::LogCapture log;
    Press(DIK_T);
    EXPECT_TRUE(m_shell.Take().empty()) << bad;
    EXPECT_TRUE(log.Contains("names no model of the game")) << bad;
  }
  // A town the client holds nothing of does nothing either.
  m_towns.records.clear();
  // Called directly, past the key and the search for a near town, so only the missing record can
  // stop it.
  m_game.OpenTownWindow(11);
  EXPECT_TRUE(m_shell.Take().empty());
}

TEST_F(KeyActions, DebugKeysCountOnlyWithDebugModeInALocalGameOrNetDebugInANetworkGame) {
  struct Case {
    int32_t netMode;
    const char* debugMode;
    const char* netDebug;
    bool posted;
  };
  // With netMode 0 debugMode decides and netDebug is ignored; with 1 or 2 it is the other way
  // round. Each pair of settings has one on and one off, so reading the wrong one fails.
  const Case cases[] = {{0, "0", "1", false}, {0, "1", "0", true}, {2, "1", "0", false},
                        {2, "0", "1", true},  {1, "1", "0", false}, {1, "0", "1", true}};
  for (const Case& c : cases) {
    m_game.GetState().netMode = c.netMode;
    Cfg().m_debugMode.SetValue(c.debugMode);
    Cfg().m_netDebug.SetValue(c.netDebug);
    // The digit scan codes follow one another, so this is the 7 key, and 7 is expected in Param1.
    AltPress(DIK_1 + 6);
    m_game.PostDebugKeys();
    const std::vector<SentCommand> sent = Sent();
    ASSERT_EQ(sent.size(), c.posted ? 1u : 0u) << c.netMode << c.debugMode << c.netDebug;
    if (!c.posted) continue;
    EXPECT_EQ(sent[0].Command, CNT_CMD_SERVERDEBUGKEY);
    EXPECT_EQ(sent[0].Param1, 7);
  }
  // The request goes once.
  m_game.PostDebugKeys();
  EXPECT_TRUE(Sent().empty());
}

TEST_F(KeyActions, ReturnOpensTheChatLineWhileTheInterfaceShows) {
  // No chat window exists yet, and the third press comes with the interface hidden, so only the
  // second of the three opens the line.
  Press(DIK_RETURN);
  m_shell.windows = {ShellWindow::Chat};
  Press(DIK_RETURN);
  m_game.GetGameWindows().SetInterfaceShown(false);
  Press(DIK_RETURN);
  EXPECT_EQ(m_shell.Take(), "chat");
}

}  // namespace
}  // namespace client_tests
