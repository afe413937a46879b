// The switchboard between the main menu and a running game and between the game modes: the
// mode actions, leaving a game for the menu with the menu level behind it, starting a game
// from the menu, the set-up and tear-down of a game, the pause of a local game and the
// choice of the music.
#include <algorithm>
#include <cmath>

#include "Server/gameserver/GameServer.h"
#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Timer.h"
#include "engine/scene/Client.h"
#include "engine/scene/World.h"
#include "engine/scene/vokLevel.h"
#include "platform/sound/CVOKSoundManager.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"

namespace {

// Moves the client between the states held in GameMode. An action enters at OnModeAction, which
// lets the cinematic code take it first, turns it into StartFromMenu or LeaveForMenu at the menu's
// border, and leaves the rest to SwitchMode. Leaving a game tears the level down and may load the
// menu level behind the menu; StartFromMenu cleans that level away before the chosen one starts.
// Pause and music keep their state in m_state, which level loading resets, so whatever must
// outlast a load has to be set after it.
constexpr int32_t kModeCinematic = 1;
constexpr int32_t kModeGameMenu = 2;
constexpr int32_t kModeGame = 3;
constexpr int32_t kModeFollow = 4;
constexpr int32_t kModeMenu = 5;
constexpr int32_t kModeNetWait = 6;
constexpr int32_t kFirstArrow = 7;
constexpr int32_t kLastArrow = 10;
// The first data word of a request that keeps the camera's distance.
constexpr int32_t kKeepDistance = 1;
constexpr int32_t kMusicTravel = 0;
constexpr int32_t kMusicStorm = 1;
constexpr int32_t kMusicFight = 2;
constexpr int32_t kMusicEvent = 3;
constexpr int32_t kGroupMusic = 1;
constexpr int32_t kGroupGame = 3;
// The menu level's camera.
const CVector kMenuCamera(1060.0f, 1358.432f, 443.932f);
constexpr float kMenuYaw = 2.163f;
constexpr float kMenuPitch = 0.254f;
constexpr float kTinySine = 1e-6f;
constexpr int kVideoUnplayable = 2;

EngineCfg& Config() { return g_Kernel->GetEngineCfg(); }
bool SoundOn() { return Config().m_sndEnable.GetInt() != 0; }
bool MusicOn() { return Config().m_musEnable.GetInt() != 0; }

Timer* GameTimer() { return g_Kernel->GetTimer(); }

// The screen size variables hold whole numbers: read as floats they would be nearly 0.
CVector2 ScreenMiddle() {
  return CVector2(static_cast<float>(Config().m_vidWidth.GetInt()) * 0.5f, static_cast<float>(Config().m_vidHeight.GetInt()) * 0.5f);
}

bool LevelHasWeather() {
  Client* client = Client::Current();
  World* world = client ? client->GetWorld() : nullptr;
  const vokLevel* level = world ? world->GetLevel() : nullptr;
  // A missing client, world or level counts as no weather, but an empty weather type counts as
  // weather, since only the text "none" rules it out.
  return level && level->m_weatherType != CStr("none");
}

}  // namespace

float CVokaris::GameSpeed() {
  Timer* timer = GameTimer();
  return timer ? timer->m_speed : 0.0f;
}

void CVokaris::SetGameSpeed(float speed) {
  if (Timer* timer = GameTimer()) timer->m_speed = speed;
}

void CVokaris::PauseGameSounds(bool pause) {
  // Only group 3 is paused; the music in group 1 plays on through a pause.
  if (vokSoundManager && SoundOn()) vokSoundManager->PauseGroup(kGroupGame, pause);
}

int CVokaris::OnModeAction(int32_t action, char state, const int32_t data[2]) {
  if (!state) return 1;
  // Runs before the action is looked at, so even an action that changes nothing centres the mouse
  // and stops the camera motion in these modes.
  if (GameMode != GS_GAME && GameMode != GS_FOLLOW) CenterMouse();
  // The cinematic action skips this test so that it can reach SwitchMode and start a cinematic.
  if (action != kModeCinematic && CinematicModeAction(action, data)) return 1;
  // In the menu every action except the menu's own starts a game.
  if (GameMode == GS_MENU) {
    if (action != kModeMenu) StartFromMenu();
    return 1;
  }
  if (action == kModeMenu) {
    LeaveForMenu();
    return 1;
  }
  // While following, actions 7 to 10 mean a return to the game camera: 8 becomes 3. In game mode 8
  // stays as it is and ends in SwitchMode's default, which does nothing.
  if (GameMode == GS_FOLLOW && action >= kFirstArrow && action <= kLastArrow) action = kModeGame;
  SwitchMode(action, data);
  return 1;
}

void CVokaris::SwitchMode(int32_t action, const int32_t data[2]) {
  switch (action) {
    case kModeCinematic:
      if (GameServer* server = GameServer::Instance()) server->SetCinematicMode(true);
      StartCinematic();
      return;
    case kModeGameMenu:
      // Keeps a second request from opening the menu inside its own modal run, which would also
      // nest the pause and resume around it.
      if (m_shell->GameMenuIsModal()) return;
      PauseForDialog(true);
      m_shell->RunModal(ShellWindow::GameMenu);
      ResumeAfterDialog();
      return;
    case kModeGame:
    case kModeFollow: break;
    case kModeNetWait: GameMode = GS_NET_WAIT; return;
    default: return;
  }
  if (GameMode != GS_CINEMATIC) m_showCursor = 1;
  SetCapture(nullptr);
  const bool keepDistance = data[0] == kKeepDistance;
  if (action == kModeGame) {
    if (!keepDistance) {
      const CVector at = g_viewCamera.Position();
      // In game mode the distance is the camera's height above the ground below it: at z 150 over
      // ground at 100 it is 50.
      m_camera.distance = at.z - GameCamera::GetGroundHeight(*m_viewScene, at.x, at.y);
    }
    GameMode = GS_GAME;
    m_FollowedTroop = -1;
    return;
  }
  // A level camera looking straight ahead has no distance along its view to keep.
  const float sine = std::sin(g_viewCamera.pitch);
  // Turns the height of game mode into a length along the view: 50 at a sine of 0.5 gives 100. The
  // test for GS_GAME stops a repeated follow request from dividing again, and the one for a tiny
  // sine prevents a division by nearly zero.
  if (GameMode == GS_GAME && !keepDistance && std::fabs(sine) > kTinySine) m_camera.distance /= sine;
  GameMode = GS_FOLLOW;
}

void CVokaris::LeaveForMenu() {
  SmartNetManager* net = SmartNetManager::g_NetManager;
  if (m_state.netMode == 1) {
    if (GameServer* server = GameServer::Instance()) server->SendQuitGame();
  } else if (m_state.netMode == 2 && net) {
    CSimplePacket quit;
    quit.hdr.ObjID = -1;
    quit.hdr.Command = CNT_CMD_QUITGAME;
    net->ClientToServer().PushCopy(&quit.hdr);
    // Sent at once, because CleanLevel below clears both packet queues and a waiting quit would be
    // lost.
    net->FlushOutgoing();
  }
  if (vokSoundManager && SoundOn() && MusicOn()) vokSoundManager->StopIDSound(static_cast<int32_t>(m_state.musicHandle));
  if (m_gameInitialised) {
    CleanLevel(true);
    GameDone();
  }
  GameMode = GS_MENU;
  m_CursorKind = 0;
  m_CameraPacketFlag = 0;
  m_shell->ShowMainMenu();
  // A game left while paused has a timer speed of 0, which would freeze the menu level too.
  SetGameSpeed(m_state.normalTimeScale);
  m_state.savedTimeScale = m_state.normalTimeScale;
  EnableRender();
  if (!m_skipMenuLevel) LoadMenuLevel();
  // Comes after the menu level, whose loading sets musicState to -1 and would wipe the category
  // SelectMusic records here.
  if (vokSoundManager && MusicOn()) {
    m_state.musicHandle = static_cast<uint32_t>(vokSoundManager->PlayMusic(SelectMusic(MusicChoice::kMenu), false, 1));
    vokSoundManager->SetMusicVolume(Config().m_musVolume.GetInt());
  }
  const CVector2 middle = ScreenMiddle();
  SetMousePos(middle.x, middle.y);
}

// Each failure sets m_skipMenuLevel, so the next return to the menu does not try again and
// StartFromMenu does not clean a level that was not loaded.
void CVokaris::LoadMenuLevel() {
  FileSystem* files = g_Kernel->GetFileSystem();
  if (!files || !files->Exists(kMenuLevel)) {
    VOK_LOG(LOG_ERROR, "Could not find main menu level...");
    m_skipMenuLevel = true;
    return;
  }
  // Set before the load, since the level's game starts with this mode and ResetPause does nothing
  // in a network game.
  m_state.netMode = 0;
  if (!GameInit()) {
    VOK_LOG(LOG_ERROR, "Failed to GameInit() when loading main menu level...");
    m_skipMenuLevel = true;
    return;
  }
  EnsureNetManager().Start(SmartNetManager::MODE_LOCAL);
  if (!LoadLevel(CStr(kMenuLevel), CStr(), 1, true)) {
    VOK_LOG(LOG_ERROR, "Could not load main menu level...");
    // Undoes the GameInit above, which had already succeeded.
    GameDone();
    m_skipMenuLevel = true;
    return;
  }
  Config().m_levFileName.SetValue(kMenuLevel);
  // Has to follow the load, because LoadLevelScene switches the fog on.
  Config().m_FogOfWar.SetValue("0");
  m_state.fogFrame = 0;
  GetRememberedSettings().Load();
  SettingsRecord::SaveDefaults();
  m_windows->HideGameWindows();
  g_viewCamera.SetPosition(kMenuCamera);
  g_viewCamera.yaw = kMenuYaw;
  g_viewCamera.pitch = kMenuPitch;
  g_viewCamera.roll = 0.0f;
  m_camera.distance = kMenuCamera.z - GameCamera::GetGroundHeight(*m_viewScene, kMenuCamera.x, kMenuCamera.y);
  // LoadLevelScene ends with rendering disabled, so without this call the menu level would not
  // show.
  ShowLoadedLevel();
}

int CVokaris::StartFromMenu() {
  m_DeadPlayerLock = 0;
  if (vokSoundManager && MusicOn()) vokSoundManager->StopSoundGroup(kGroupMusic);
  m_shell->HideMainMenu();
  m_shell->OpenGameMenuPage(CStr("main"));
  // The level is cleaned but GameDone is not called, so the game stays initialised for the start
  // that follows.
  if (!m_skipMenuLevel) {
    CleanLevel(true);
    GetRememberedSettings().Save();
  }
  const CStr video = m_shell->BeforeGameVideo(LevelNameFromPath(CStr(Config().m_levFileName.GetText())));
  if (video.empty()) return StartChosenLevel();
  // While another video plays (1) nothing starts.
  const int played = PlayVideo(video, [this] { return StartChosenLevel(); });
  // A video that cannot play must not hold up the game, so the level starts directly.
  return played == kVideoUnplayable ? StartChosenLevel() : 1;
}

SmartNetManager& CVokaris::EnsureNetManager() {
  if (!SmartNetManager::g_NetManager) {
    // m_ownNet owns the manager and the global only points to it; one that exists already is used
    // and not taken over.
    m_ownNet = std::make_unique<SmartNetManager>();
    SmartNetManager::g_NetManager = m_ownNet.get();
  }
  return *SmartNetManager::g_NetManager;
}

void CVokaris::CenterMouse() {
  const CVector2 middle = ScreenMiddle();
  SetMousePos(middle.x, middle.y);
  for (float& motion : m_state.cameraMotion) motion = 0.0f;
  m_CursorKind = 0;
}

// ---- The game menu's items ----

void CVokaris::SetGameMenuItems(std::initializer_list<const char*> disabled) {
  // The list replaces the earlier choice as a whole: an item not named in it is enabled, even if a
  // previous call had disabled it.
  for (const CStr& item : m_shell->GameMenuItems()) {
    const bool off = std::any_of(disabled.begin(), disabled.end(), [&](const char* name) { return item == CStr(name); });
    m_shell->EnableGameMenuItem(item, !off);
  }
}

// ---- Pause ----

void CVokaris::PauseGame() {
  // The test for gamePaused matters: a second pause would save the speed 0 of the first, and
  // resuming would leave the game standing still.
  if (m_state.netMode != 0 || m_state.gamePaused || GameMode == GS_MENU) return;
  PauseGameSounds(true);
  m_state.savedTimeScale = GameSpeed();
  SetGameSpeed(0.0f);
  m_state.gamePaused = true;
}

void CVokaris::ResumeGame() {
  if (m_state.netMode != 0 || !m_state.gamePaused) return;
  SetGameSpeed(m_state.savedTimeScale);
  // The speed comes back either way, but the sounds stay paused as long as pauseRequested is set.
  if (!m_state.pauseRequested) PauseGameSounds(false);
  m_state.gamePaused = false;
}

void CVokaris::ResetPause() {
  if (m_state.netMode != 0) return;
  // Drops any pause in force, whoever asked for it, and goes back to the normal speed instead of
  // the saved one.
  SetGameSpeed(m_state.normalTimeScale);
  m_state.gamePaused = false;
  m_state.pauseRequested = false;
  m_state.savedTimeScale = 0.0f;
  PauseGameSounds(false);
}

void CVokaris::ResumeGameSounds() { PauseGameSounds(false); }

// ---- Music ----

int32_t CVokaris::SelectMusic(int32_t category) {
  bool found = false;
  const int32_t track = m_music.Choose(category, found);
  // A category without a track leaves musicState as it was, so the state does not name music that
  // was not found.
  if (found) m_state.musicState = category;
  return track;
}

void CVokaris::OnMusicPacket(uint8_t command) {
  if (!MusicOn()) return;
  // Event music yields to neither command, and a category already playing is not restarted. The -1
  // of a fresh level matches nothing, so the first command picks a track.
  const int32_t playing = m_state.musicState;
  int32_t category = -1;
  if (command == SRV_CMD_MUS_ATTACK && playing != kMusicEvent && playing != kMusicFight) category = kMusicFight;
  if (command == SRV_CMD_MUS_FLY && playing != kMusicEvent && playing != kMusicTravel && playing != kMusicStorm) {
    // A roll of 8 gives storm music if the level has weather, a roll of 5 gives travel music. The
    // roll comes first and is used up even without weather.
    category = m_music.Roll() % 4 == 0 && LevelHasWeather() ? kMusicStorm : kMusicTravel;
  }
  if (category == -1) return;
  const int32_t track = SelectMusic(category);
  if (vokSoundManager) SetMusicHandle(static_cast<uint32_t>(vokSoundManager->PlayMusic(track, false, 0)));
}

CStr CVokaris::LevelNameFromPath(const CStr& path) {
  const std::string text = path.c_str();
  const size_t end = text.find(".ssl");
  // Stops end - 1 below from wrapping round when the text begins with ".ssl". The "Empty" that
  // GameDone stores has no such ending and gives an empty name.
  if (end == std::string::npos || end == 0) return CStr();
  const size_t slash = text.rfind('\\', end - 1);
  if (slash == std::string::npos) return CStr();
  // For data\levels\isle.ssl the ending is at 16 and the last backslash at 11, so 4 characters
  // from 12 on give "isle".
  return CStr(text.substr(slash + 1, end - slash - 1).c_str());
}
