// The user events: the flows the game menu, the frame and the start-up's network switches
// start, each on a later pass of the event loop than the code that posted it.

#include <string>
#include <vector>

#include "Server/net/SmartNetManager.h"
#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/app/Codepage.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/NetCommandLine.h"

namespace {

constexpr int32_t kLoadedProgress = 100;
// The mode actions the flows raise: follow mode (the start from the menu), the main menu.
constexpr int32_t kActionFollow = 4;
constexpr int32_t kActionMenu = 5;
constexpr int32_t kAnswerYes = 1;

EngineCfg& Config() { return g_Kernel->GetEngineCfg(); }
vokConsole* Console() { return Config().m_console; }

// Reads the bytes in the engine's codepage. JoinTypedAddress converts the edited text back with
// the same codepage, so an address left unchanged survives the round trip.
CStrW Wide(const CStr& text) {
  CStrW wide;
  wide.FromCStr(text, GetEngineCodepage());
  return wide;
}

}  // namespace

// While a video plays, every event is answered with 1 and dropped, not kept for later. Input
// events return whatever OnInputEvent returns, and the rest return 0, even when no case matches.
int CVokaris::OnUserEvent(const AppEvent& event) {
  if (m_state.videoActive) return 1;
  // Both ends of the range count as input. The test has to come before the cast, because the
  // switch knows only the user messages.
  if (event.type >= AE_KEYDOWN && event.type <= AE_WNDMOUSEMOVE) return OnInputEvent(event);
  const auto id = static_cast<UserMessageId>(event.type);
  switch (id) {
    case UserMessageId::UM_ENDGAME_WIN: EndOfGame(true); break;
    case UserMessageId::UM_ENDGAME_LOSS: EndOfGame(false); break;
    case UserMessageId::UM_NET_HOST:
    case UserMessageId::UM_NET_JOIN:
      // A pending command-line start takes whichever of the two events comes first.
      // NetFromCommandLine clears the flag, so the next event goes to the menu flow.
      if (m_netStartPending) {
        NetFromCommandLine();
      } else {
        NetFromMenu(id);
      }
      break;
    case UserMessageId::UM_SAVE_GAME: SaveFromDialog(); break;
    case UserMessageId::UM_LOAD_GAME: LoadFromDialog(); break;
    case UserMessageId::UM_CREATE_PLAYER:
    case UserMessageId::UM_SELECT_PLAYER:
    case UserMessageId::UM_DELETE_PLAYER: m_shell->RunProfileEvent(event.type); break;
    case UserMessageId::UM_SINGLE_LEVELS: ChooseLevel(false); break;
    case UserMessageId::UM_CAMPAIGN: ChooseLevel(true); break;
    case UserMessageId::UM_EXIT_TO_MENU: ExitToMenu(); break;
    case UserMessageId::UM_REPLAY_LEVEL: ReplayLevel(); break;
    case UserMessageId::UM_ENTER_IP: JoinTypedAddress(); break;
  }
  return 0;
}

// Does nothing while the menu is already modal, so a second one is never stacked on it. Flows that
// end without starting a game come back through here.
void CVokaris::ReopenGameMenu() {
  if (m_shell->GameMenuIsModal()) return;
  PauseForDialog(true);
  m_shell->RunModal(ShellWindow::GameMenu);
  ResumeAfterDialog();
}

void CVokaris::EndOfGame(bool won) {
  const char* event = won ? "UM_ENDGAME_WIN" : "UM_ENDGAME_LOSS";
  if (won) {
    // The fraction is cut off before the split: 125.7 becomes 125, logged as 2 minutes, 5 seconds.
    const auto seconds = static_cast<uint32_t>(g_playerState.elapsedTime);
    VOK_LOG(LOG_INFO, "Level Completed");
    VOK_LOGF(LOG_INFO, "Your score: %d", g_playerState.score);
    VOK_LOGF(LOG_INFO, "Elapsed time: %u minutes, %u seconds", seconds / 60, seconds % 60);
  }
  VOK_LOGF(LOG_INFO, "%s - before DoWinLossDlg()", event);
  DoWinLossDlg();
  VOK_LOGF(LOG_INFO, "%s - after DoWinLossDlg()", event);
}

// A negative result simply returns to the game, 1 writes the chosen slot, and any other result
// leads back to the game menu.
void CVokaris::SaveFromDialog() {
  SaveSlotChoice choice;
  PauseForDialog(true);
  const int32_t result = m_shell->RunSaveLoadDialog(0, choice);
  if (result < 0) {
    ResumeAfterDialog();
    return;
  }
  if (result == 1) {
    // The dialog's own pause ends before PauseGame begins, so the two kinds of pause follow each
    // other instead of nesting.
    ResumeAfterDialog();
    PauseGame();
    m_state.skipRainStep = true;
    // On failure the error box shows while the game is still paused. Both outcomes then reach the
    // same ResumeGame.
    if (!m_shell->SaveToSlot(choice)) {
      m_shell->MessageBox(GetString(CStr("error")), GetString(CStr("SaveError")), 1);
    } else {
      LogSlotMessage("GameSaved", choice.name);
    }
    ResumeGame();
    return;
  }
  ResumeAfterDialog();
  // A menu that is still modal underneath needs no second opening; otherwise it is opened here.
  if (m_shell->GameMenuIsModal()) return;
  // Only a local game (mode 0) stops behind the menu; a network game runs on.
  if (m_state.netMode == 0) PauseGame();
  m_shell->RunModal(ShellWindow::GameMenu);
  if (m_state.netMode == 0) ResumeGame();
}

void CVokaris::LoadFromDialog() {
  SaveSlotChoice choice;
  PauseForDialog(true);
  const int32_t result = m_shell->RunSaveLoadDialog(1, choice);
  ResumeAfterDialog();
  // A negative result skips the menu, whereas a failed load and any other result fall through to
  // ReopenGameMenu.
  if (result < 0) return;
  if (result == 1) {
    SmartNetManager& net = EnsureNetManager();
    // In a local game the manager is started in local mode before the slot is read. In a network
    // game it is left as it is at this point.
    if (m_state.netMode == 0) net.Start(SmartNetManager::MODE_LOCAL);
    if (m_shell->LoadFromSlot(choice)) {
      // Set only after the load succeeded, so a failed load leaves the current network mode in
      // place.
      m_state.netMode = 0;
      EnterLoadedGame(choice.name);
      return;
    }
    m_shell->MessageBox(GetString(CStr("error")), GetString(CStr("LoadError")), 1);
  }
  ReopenGameMenu();
}

// A heading row (no level name) stands for the level below it; a heading as the last row
// names none, and the menu comes back.
void CVokaris::ChooseLevel(bool campaign) {
  m_state.playingCampaign = campaign;
  const std::vector<LevelChoice> levels = m_shell->ListLevels(campaign);
  std::vector<CStrW> captions;
  captions.reserve(levels.size());
  // Captions keep the order of the levels, which is what lets the chosen row index the level list
  // directly.
  for (const LevelChoice& level : levels) captions.push_back(level.caption);
  int32_t row = m_shell->ChooseFromList(GetString(CStr("select_level")), captions);
  // With the rows heading, A, B, choosing row 0 moves to row 1 and starts A. Only one step is
  // taken, so two headings in succession end at the menu.
  if (row >= 0 && static_cast<std::size_t>(row) < levels.size() && levels[row].name.empty()) ++row;
  // The bounds are tested again because the step may have left the list: with three rows and a
  // heading at row 2, row becomes 3. A negative row means nothing was chosen and is not logged.
  if (row < 0 || static_cast<std::size_t>(row) >= levels.size() || levels[row].name.empty()) {
    if (row >= 0) VOK_LOG(LOG_INFO, "The level list's last row is a heading; no level is started");
    ReopenGameMenu();
    return;
  }
  const LevelChoice& level = levels[static_cast<std::size_t>(row)];
  m_state.chosenLevel = level.name;
  // ReloadLevel later loads from this same setting, so it must name the level being started.
  Config().m_levFileName.SetValue(level.file.c_str());
  PrepareLoadingScreen(level.name);
  if (m_state.gamePaused) ResumeGame();
  m_state.netMode = 0;
  const int32_t none[2] = {0, 0};
  OnModeAction(kActionFollow, 1, none);
}

// Any answer but yes leaves the game untouched. A modal game menu is ended before the mode
// changes.
void CVokaris::ExitToMenu() {
  if (m_shell->MessageBox(CStrW(), GetString(CStr("ExitCurGame")), 2) != kAnswerYes) return;
  if (m_shell->GameMenuIsModal()) m_shell->EndGameMenuModal();
  const int32_t none[2] = {0, 0};
  OnModeAction(kActionMenu, 1, none);
}

void CVokaris::ReplayLevel() {
  // Without a console the reset is skipped, but the loading screen and the wait for a key still
  // follow.
  if (vokConsole* console = Console()) console->ExecuteLine(CStr("/resetUnits"));
  // The reset has loaded the level again; as after a start, nothing draws until the key.
  ShowLoadedLevel();
  DrawLoadingScreen(kLoadedProgress, GetString(CStr("PressKey")).c_str());
  WaitForKeyPress();
}

// The address typed is not kept as the configured one.
void CVokaris::JoinTypedAddress() {
  // The configured address is offered as the starting text, and AskText edits this local copy.
  CStrW text = Wide(CStr(Config().m_netIPAddr.GetText()));
  if (m_shell->AskText(GetString(CStr("EnterIPDlg")), text) != 1 || text.empty()) return;
  StartNetworkGame(text.ToCStr(GetEngineCodepage()), SmartNetManager::MODE_CLIENT, CStr(), CStr());
}

// The host request of a command line that also joins would open a second lobby inside the
// first (or one after it): it is refused, as is any start while a lobby runs.
void CVokaris::NetFromMenu(UserMessageId event) {
  // Decided before the flag is cleared on the next line; the other way round, the host request
  // would slip through.
  const bool refused = m_lobbyRunning || (event == UserMessageId::UM_NET_HOST && m_refuseHost);
  // The refusal is good for one host event only. Join events leave the flag alone.
  if (event == UserMessageId::UM_NET_HOST) m_refuseHost = false;
  if (refused) {
    VOK_LOGF(LOG_INFO, "A network game is being started already; the request to %s is refused",
             event == UserMessageId::UM_NET_HOST ? "host" : "join");
    return;
  }
  if (event == UserMessageId::UM_NET_HOST) {
    StartNetworkGame(CStr(), SmartNetManager::MODE_HOST, CStr(), CStr());
    return;
  }
  const CStr address = m_shell->BrowseNetGames();
  // An empty address means no game was picked, and nothing starts.
  if (!address.empty()) StartNetworkGame(address, SmartNetManager::MODE_CLIENT, CStr(), CStr());
}

// The command line alone decides between hosting and joining.
void CVokaris::NetFromCommandLine() {
  // Cleared before the start, so a network event handled while StartNetworkGame is still running
  // takes the menu path.
  m_netStartPending = false;
  const NetCommandLine line = NetCommandLine::Parse(GetArgs());
  // Port 0 stands for none given and keeps the configured port. The setting applies to hosting and
  // joining alike.
  if (line.port != 0) Config().m_netDefaultPort.SetInt(line.port);
  if (!line.address.empty()) {
    // Must be set before the start, since the host event can arrive while the join's lobby is
    // running.
    m_refuseHost = HasArg("-host");
    StartNetworkGame(line.address, SmartNetManager::MODE_CLIENT, line.name, line.mage);
    return;
  }
  StartNetworkGame(CStr(), SmartNetManager::MODE_HOST, line.name, line.mage);
}

// Does nothing before the game is initialised. The old level is cleaned away first, then the
// configured level file is loaded, and control returns to the player only after a key press.
void CVokaris::ReloadLevel() {
  if (!m_gameInitialised) return;
  CleanLevel(true);
  SmartNetManager& net = EnsureNetManager();
  if (m_state.netMode == 0) net.Start(SmartNetManager::MODE_LOCAL);
  LoadLevel(CStr(Config().m_levFileName.GetText()), CStr(), 0, true);
  DrawLoadingScreen(kLoadedProgress, GetString(CStr("PressKey")).c_str());
  WaitForKeyPress();
  if (vokConsole* console = Console()) console->Show(false);
  // Events go to this object again once the wait for the key is over.
  SetEventHandler(this);
  CenterMouse();
}
