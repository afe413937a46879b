// The keyboard commands of the game view besides aiming and selection: the game speed, the
// Space pause, quick save and load, the player's windows, the town key, the player-model
// toggle, the keyboard orders, the debug keys and the chat key.
#include <algorithm>

#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/gameserver/PlayerServices.h"
#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/app/Codepage.h"
#include "engine/scene/Landscape.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/EventSound.h"

namespace {

// Numbers without a name here, such as 35, 49 and 56, pass through OnKeyAction to KeyboardOrder
// and do nothing there.
enum KeyImpulse : int32_t {
  IMP_SPEED_UP = 32,
  IMP_SPEED_DOWN = 33,
  IMP_SPEED_NORMAL = 34,
  IMP_PLAYER_MODEL = 36,
  IMP_MERGE = 37,
  IMP_INVENTORY = 38,
  IMP_MAP = 39,
  IMP_HELP = 40,
  IMP_QUEST_LOG = 41,
  IMP_CHARACTER = 42,
  IMP_SPACE = 43,
  IMP_SPELL_BOOK = 44,
  IMP_QUICK_SAVE = 45,
  IMP_QUICK_LOAD = 46,
  IMP_TOWN = 47,
  IMP_LOG_SIZE = 48,
  IMP_ATTACK = 50,
  IMP_STOP = 51,
  IMP_HOLD = 52,
  IMP_MOVE = 53,
  IMP_ATTACK_MOVE = 54,
  IMP_SELECT_ALL = 55,
  IMP_CAST = 57,
};

// The ten keys 109 to 118 map to the slots 0 to 9 of m_state.debugKeys, so the array must hold at
// least ten entries.
constexpr int32_t kFirstDebugKey = 109;
constexpr int32_t kLastDebugKey = 118;
constexpr int32_t kWireFrameKey = 119;
constexpr float kFastest = 1.5f;
constexpr float kSlowest = 0.5f;
constexpr float kSpeedStep = 0.25f;
constexpr float kTownReach = 300.0f;
constexpr int32_t kSoundMap = 8;
constexpr int32_t kSoundLogSize = 9;
constexpr int32_t kSoundQuestLog = 10;
constexpr int32_t kSoundCharacter = 11;
constexpr int32_t kSoundSpellBook = 12;
constexpr int32_t kNoSound = -1;
// What the player window and the spell book answer when the other one is to open next.
constexpr int32_t kOpenSpellBook = 500407;
constexpr int32_t kOpenCharacter = 500530;
// The inventory's next-troop button.
constexpr int32_t kNextTroop = 2;
constexpr int32_t kLoadedProgress = 100;
constexpr int32_t kQuickLoadMode = 1;
constexpr const char16_t* kSlotColour = u"@fffed11b";

EngineCfg& Config() { return g_Kernel->GetEngineCfg(); }

CClientPacket KeyCommand(uint8_t command) {
  CClientPacket packet;
  packet.hdr.ObjID = -1;
  packet.hdr.Command = command;
  return packet;
}

// Builds on the shorter form, so both kinds of command carry the same header with object id -1.
CClientPacket KeyCommand(uint8_t command, int32_t arg1, int32_t arg2) {
  CClientPacket packet = KeyCommand(command);
  packet.Param1 = arg1;
  packet.Param2 = arg2;
  return packet;
}

}  // namespace

// Acts on the press only; a release returns at once. The answer is 1 in every case, including keys
// that the current state blocks.
int CVokaris::OnKeyAction(int32_t impulse, char state, const int32_t*) {
  if (!state) return 1;
  const bool local = m_state.netMode == 0;
  // Sampled once, before any window opens. The loop for the character window and spell book asks
  // HasModal again on each round instead.
  const bool modal = HasModal();
  const bool lock = m_DeadPlayerLock != 0;
  switch (impulse) {
    case IMP_SPEED_UP:
    case IMP_SPEED_DOWN:
    case IMP_SPEED_NORMAL:
      if (local) ChangeSpeed(impulse);
      break;
    case IMP_PLAYER_MODEL:
      if (!lock) m_CameraPacketFlag = m_CameraPacketFlag ? 0 : 1;
      break;
    case IMP_INVENTORY:
      if (m_TroopPanelShown && !modal) TroopInventory();
      break;
    case IMP_MAP:
      if (modal || !m_shell->HasWindow(ShellWindow::Map)) break;
      // The alert is taken back before the window opens, and only when it really is going to open.
      m_shell->SetMapAlert(false);
      RunKeyWindow(ShellWindow::Map, kSoundMap);
      break;
    case IMP_HELP: RunKeyWindow(ShellWindow::Help, kNoSound); break;
    case IMP_QUEST_LOG:
      if (lock || modal || !m_shell->HasWindow(ShellWindow::QuestLog)) break;
      m_shell->SetQuestAlert(false);
      RunKeyWindow(ShellWindow::QuestLog, kSoundQuestLog);
      break;
    case IMP_CHARACTER:
    case IMP_SPELL_BOOK:
      // The two windows may send the player from one to the other and back.
      for (int32_t next = impulse; next != 0 && !lock && !HasModal();) next = CharacterOrSpellBook(next);
      break;
    case IMP_SPACE:
      // FrameMove sets quickSaveReady once more than 3000 ms have passed since the last key; until
      // then Space does nothing here.
      if (local && m_state.quickSaveReady) SpacePause();
      break;
    case IMP_QUICK_SAVE:
      if (local) QuickSave();
      break;
    case IMP_QUICK_LOAD:
      if (local) QuickLoad();
      break;
    case IMP_TOWN:
      if (!lock && m_shell->TownLabelShown()) TownKey();
      break;
    case IMP_LOG_SIZE:
      m_shell->ToggleLogSize();
      PlayEventSound(kSoundLogSize);
      break;
    case IMP_CAST:
      if (m_shell->HasWindow(ShellWindow::SpellBook)) m_shell->CastSelectedSpell();
      break;
    default: KeyboardOrder(impulse); break;
  }
  return 1;
}

// Attack, move and attack-move only set CommandState and send nothing yet. Stop and hold go out at
// once.
void CVokaris::KeyboardOrder(int32_t impulse) {
  switch (impulse) {
    case IMP_ATTACK: CommandState = CS_ATTACK; break;
    case IMP_STOP:
      PostCommand(KeyCommand(CNT_CMD_IF_STOP));
      // Drops an order that was still waiting for its target, so it cannot outlive the stop.
      CommandState = CS_NONE;
      break;
    case IMP_HOLD:
      PostCommand(KeyCommand(CNT_CMD_IF_HOLDPOSITION));
      CommandState = CS_NONE;
      break;
    case IMP_MOVE: CommandState = CS_MOVE; break;
    case IMP_ATTACK_MOVE: CommandState = CS_ATTACKMOVE; break;
    case IMP_SELECT_ALL: {
      // The first troop goes out as a plain selection and the others as additions: labels 4, 7 and
      // 9 give select 4, add 7, add 9. Without labels nothing is sent.
      bool first = true;
      for (const auto& [id, label] : m_mirrors.TroopLabels()) {
        PostCommand(KeyCommand(first ? CNT_CMD_SELECTUNIT : CNT_CMD_ADDSELECTUNIT, id, 0));
        first = false;
      }
      break;
    }
    case IMP_MERGE:
      // GatherSelection works this out each frame outside the menu. If the first troop holds 4 of
      // at most 10 units, a second of the same model with 5 may merge (9), but one with 7 may not
      // (11).
      if (m_MergeAllowed) PostCommand(KeyCommand(CNT_CMD_MERGETROOPS));
      break;
    default: break;
  }
}

// Runs one window and returns the impulse of the window to open next, or 0 to end the loop in
// OnKeyAction. A missing window also gives 0.
int32_t CVokaris::CharacterOrSpellBook(int32_t impulse) {
  if (impulse == IMP_CHARACTER) {
    if (!m_shell->HasWindow(ShellWindow::Perks)) return 0;
    PostCommand(KeyCommand(CNT_CMD_OPENED_CHARSKILLS_SCREEN));
    return RunKeyWindow(ShellWindow::Perks, kSoundCharacter) == kOpenSpellBook ? IMP_SPELL_BOOK : 0;
  }
  if (!m_shell->HasWindow(ShellWindow::SpellBook)) return 0;
  // These two commands go out before the window opens, and SPELLBOOK_OUT after it closes, whatever
  // the result.
  PostCommand(KeyCommand(CNT_CMD_CHANGESCHOOL, -1, 0));
  PostCommand(KeyCommand(CNT_CMD_OPENED_SPELLBOOK_SCREEN));
  const int32_t result = RunKeyWindow(ShellWindow::SpellBook, kSoundSpellBook);
  PostCommand(KeyCommand(CNT_CMD_SPELLBOOK_OUT, -1, 0));
  return result == kOpenCharacter ? IMP_CHARACTER : 0;
}

// Pauses around the modal run and plays the same sound on opening and closing. A missing window
// returns 0 before anything is paused or played.
int32_t CVokaris::RunKeyWindow(ShellWindow window, int32_t sound) {
  if (!m_shell->HasWindow(window)) return 0;
  if (sound != kNoSound) PlayEventSound(sound);
  PauseForDialog(false);
  const int32_t result = m_shell->RunModal(window);
  ResumeAfterDialog();
  if (sound != kNoSound) PlayEventSound(sound);
  return result;
}

// Each step is 0.25 within 0.5 to 1.5. From 1.25 one press gives 1.5; the next changes nothing and
// logs nothing, as message stays null.
void CVokaris::ChangeSpeed(int32_t impulse) {
  const float speed = GameSpeed();
  const char* message = nullptr;
  if (impulse == IMP_SPEED_UP && speed < kFastest) {
    // The clamp matters for speeds off the usual steps: from 0, one step gives 0.25, which is
    // raised to 0.5.
    SetGameSpeed(std::clamp(speed + kSpeedStep, kSlowest, kFastest));
    message = "speedUp";
  } else if (impulse == IMP_SPEED_DOWN && speed > kSlowest) {
    SetGameSpeed(std::clamp(speed - kSpeedStep, kSlowest, kFastest));
    message = "speedDown";
  } else if (impulse == IMP_SPEED_NORMAL && speed != m_state.normalTimeScale) {
    SetGameSpeed(m_state.normalTimeScale);
    message = "speedNormal";
  }
  if (message) m_windows->LogAddText(GetString(CStr(message)));
}

// Toggles on the speed itself: 0.5 or more counts as running and is stopped, anything slower is
// set going again.
void CVokaris::SpacePause() {
  // A negative value means no speed has been remembered yet, so the saved time scale stands in for
  // it.
  if (m_spaceSpeed < 0.0f) m_spaceSpeed = m_state.savedTimeScale;
  const float speed = GameSpeed();
  if (speed >= kSlowest) {
    m_spaceSpeed = speed;
    // Marks the pause as the player's own. ShowQueuedBoxes and EnterLoadedGame read it and leave
    // the game sounds paused.
    m_state.pauseRequested = true;
    PauseGameSounds(true);
    SetGameSpeed(0.0f);
    return;
  }
  // A pause made by Space returns to the speed it stopped at, say 1.25. If the game was paused
  // without the player asking, the saved time scale is used. Both flags are read here, so they may
  // be cleared only afterwards.
  const float next = !m_state.gamePaused || m_state.pauseRequested ? m_spaceSpeed : m_state.savedTimeScale;
  m_state.pauseRequested = false;
  m_state.gamePaused = false;
  PauseGameSounds(false);
  SetGameSpeed(next);
}

void CVokaris::QuickSave() {
  // The game stands still while it is written, and runs afterwards even when it was paused.
  PauseGame();
  m_state.skipRainStep = true;
  // Taken before SaveGame runs, while the game is already paused.
  GrabScreenshot();
  CStr slot;
  // SaveGame fills in the slot name. The message appears only on success, but the game resumes
  // either way.
  if (SaveGame(slot, CStr())) LogSlotMessage("GameSaved", slot);
  ResumeGame();
}

void CVokaris::QuickLoad() {
  EnsureNetManager().Start(SmartNetManager::MODE_LOCAL);
  CStr slot;
  // A failed load returns without a message and without entering the loaded game.
  if (!LoadGame(CStr(), kQuickLoadMode, slot)) return;
  EnterLoadedGame(slot);
}

// The game of a loaded save runs once a key is pressed on the loading screen.
void CVokaris::EnterLoadedGame(const CStr& slot) {
  // Lifts a pause left over from before the load, going back to the saved speed. The sounds stay
  // off if the player had asked for the pause.
  if (m_state.gamePaused) {
    SetGameSpeed(m_state.savedTimeScale);
    if (!m_state.pauseRequested) ResumeGameSounds();
    m_state.gamePaused = false;
  }
  const int32_t keepCamera[2] = {1, 0};
  // No followed troop (-1) raises action 3, otherwise 4, so the followed troop must already be
  // known from the load.
  OnModeAction(m_FollowedTroop == -1 ? 3 : 4, 1, keepCamera);
  m_windows->ShowGameWindows();
  DrawLoadingScreen(kLoadedProgress, GetString(CStr("PressKey")).c_str());
  // Keys held down during the load are forgotten before the wait, so they do not carry over into
  // the loaded game.
  ResetImpulses();
  m_bindings.ForgetHeldKeys();
  WaitForKeyPress();
  LogSlotMessage("GameLoaded", slot);
}

// The line is the translated text, a space, the colour code and the slot name, so only the name
// takes the colour.
void CVokaris::LogSlotMessage(const char* key, const CStr& slot) {
  CStrW name;
  name.FromCStr(slot, GetEngineCodepage());
  m_windows->LogAddText(GetString(CStr(key)) + CStrW(u" ") + CStrW(kSlotColour) + name);
}

// ---- Towns ----

int32_t CVokaris::FindNearTown() const {
  // Measured from the view camera, not from the player's unit, with a reach of 300. TownKey reads
  // -1 as no town near.
  return NearestTown(m_towns->TownPositions(), g_viewCamera.Position(), kTownReach);
}

// Near a town the key opens its window and remembers the view. Elsewhere it sends the remembered
// view to the player's peer, which makes it a way back to the last town.
void CVokaris::TownKey() {
  const int32_t townId = FindNearTown();
  if (townId != -1) {
    PostCommand(KeyCommand(CNT_CMD_OPENED_TOWN_SCREEN, 0, townId));
    // Stored before the window is tried, so the view is kept even if OpenTownWindow gives up.
    m_lastTownView = {townId, g_viewCamera.Position(), g_viewCamera.yaw, g_viewCamera.pitch, g_viewCamera.roll};
    OpenTownWindow(townId);
    return;
  }
  // Until a first town has been opened with the key there is no view to go back to.
  if (m_lastTownView.townId == -1) return;
  CCameraInfoPacket view;
  view.hdr.ObjID = -1;
  view.hdr.Command = SRV_CMD_CAMERAINFO;
  const LastTownView& last = m_lastTownView;
  // The order is fixed: position x, y, z, then yaw, pitch, roll. The receiver has only these
  // positions to tell the values apart.
  const float values[6] = {last.position.x, last.position.y, last.position.z, last.yaw, last.pitch, last.roll};
  std::copy(std::begin(values), std::end(values), view.Values);
  SmartNetManager* net = SmartNetManager::g_NetManager;
  GObjContainer* objects = GObjContainer::Instance();
  const int32_t playerId = m_towns->PlayerObjectId();
  // The id is tested before the cast, because a negative one would turn into a huge unsigned id.
  GObj* player = objects && playerId >= 0 ? objects->GetEntityByObjID(static_cast<uint32_t>(playerId)) : nullptr;
  PlayerServices* players = GetPlayerServices();
  if (net && player && players) net->Send(players->GetPeerId(*player), &view.hdr, -1);
}

void CVokaris::OpenTownWindow(int32_t townId) {
  TownRecord record;
  if (!m_towns->FindTown(townId, record)) return;
  GameServer* server = GameServer::Instance();
  GObjContainer* objects = server ? server->GetContainer() : nullptr;
  // The model number came with the server's packet.
  if (!objects || record.modelNum < 0 || record.modelNum >= objects->m_Models.GetModelCount()) {
    VOK_LOGF(LOG_WARN, "Warning: CVokaris::OpenTownWindow: town %d names no model of the game (%d)", townId,
             record.modelNum);
    return;
  }
  TownWindowContent town;
  town.townId = townId;
  // The index is within the model list here, since the check above has already turned away numbers
  // outside it.
  town.model = &server->GetModel(record.modelNum);
  town.name = server->GetObjDisplayName(townId);
  town.flags = record.flags;
  town.modelNum = record.modelNum;
  m_shell->SetTown(town);
  // The town's content is handed to the shell even when another modal window blocks this one from
  // opening.
  if (HasModal()) return;
  ResetInputState();
  m_shell->RunModal(ShellWindow::Town);
}

// ---- Troop inventory ----

void CVokaris::TroopInventory() {
  if (!m_shell->HasWindow(ShellWindow::Inventory)) return;
  PostCommand(KeyCommand(CNT_CMD_OPENED_TROOP_INVENTORY_SCREEN));
  // May be null. The window then still opens once, and the loop ends whatever button closes it.
  const TroopState* troop = m_shell->PanelTroop();
  m_shell->ShowInventoryTroop(troop);
  PauseForDialog(false);
  // Each pass of the next-troop button moves one troop on among the selected ones.
  while (m_shell->RunModal(ShellWindow::Inventory) == kNextTroop && troop && !SelectedTroops.empty()) {
    // Looked up by id on every pass, because GatherSelection rebuilds the list and a remembered
    // position could be stale. A troop that is no longer selected ends the loop.
    const auto at = std::find(SelectedTroops.begin(), SelectedTroops.end(), troop->troopId);
    if (at == SelectedTroops.end()) break;
    // Wraps round: with 3, 5 and 8 selected, 8 is followed by 3. A single troop is followed by
    // itself.
    const auto next = std::next(at) == SelectedTroops.end() ? SelectedTroops.begin() : std::next(at);
    troop = LabelledTroop(*next);
    if (!troop) break;
    m_shell->ShowInventoryTroop(troop);
  }
  // Every way out of the loop arrives here, which keeps the pause and its end paired.
  ResumeAfterDialog();
}

// ---- Debug keys, chat, sounds ----

bool CVokaris::DebugKeysOn() const {
  // A local game goes by the debug mode, a network game by its own setting, where a negative value
  // also means off.
  if (m_state.netMode == 0) return Config().m_debugMode.GetInt() != 0;
  return Config().m_netDebug.GetInt() > 0;
}

// Only records the key. PostDebugKeys sends it during the frame, so repeated presses before then
// count as one.
int CVokaris::OnDebugKeyAction(int32_t impulse, char state, const int32_t*) {
  if (!state) return 1;
  if (impulse == kWireFrameKey) {
    // The wire frame depends on the debug mode alone, even in a network game, and toggles at once.
    if (Config().m_debugMode.GetInt() != 0) Landscape::ToggleWireFrame();
    return 1;
  }
  if (impulse < kFirstDebugKey || impulse > kLastDebugKey || !DebugKeysOn()) return 1;
  // Key 109 gives index 0 and 118 gives 9; the range check above keeps the index within these.
  m_state.debugKeys[impulse - kFirstDebugKey] = 1;
  return 1;
}

void CVokaris::PostDebugKeys() {
  for (int32_t key = 0; key < static_cast<int32_t>(std::size(m_state.debugKeys)); ++key) {
    uint8_t& pressed = m_state.debugKeys[key];
    if (pressed) PostCommand(KeyCommand(CNT_CMD_SERVERDEBUGKEY, key, 0));
    // Cleared after sending, so one press yields one command instead of one per frame.
    pressed = 0;
  }
}

// Opens the chat only on a press, with the chat window present and the interface shown.
int CVokaris::OnChatAction(int32_t, char state, const int32_t*) {
  if (state && m_shell->HasWindow(ShellWindow::Chat) && m_gameWindows.IsInterfaceShown()) m_shell->ActivateChat();
  return 1;
}

// Returns false without playing when sound is switched off or no event sound object exists.
bool CVokaris::PlayEventSound(int32_t id) {
  if (Config().m_sndEnable.GetInt() == 0 || !m_eventSound) return false;
  return m_eventSound->Play(id);
}
