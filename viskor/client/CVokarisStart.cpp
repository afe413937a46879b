// The start of a game on the level levFileName names, as the way out of the menu runs it, and
// the campaign's way from a won level to the next one.
#include <vector>

#include "Server/net/SmartNetManager.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/app/DataServer.h"
#include "platform/sound/CVOKSoundManager.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"

static_assert(int32_t{GAME_LOCAL} == int32_t{SmartNetManager::MODE_LOCAL} &&
                  int32_t{GAME_NET_HOST} == int32_t{SmartNetManager::MODE_HOST} &&
                  int32_t{GAME_NET_CLIENT} == int32_t{SmartNetManager::MODE_CLIENT},
              "the game kind is the transport's mode");

namespace {

constexpr int32_t kActionFollow = 4;
constexpr int32_t kGroupMusic = 1;
constexpr int32_t kLoadedProgress = 100;

EngineCfg& Config() { return g_Kernel->GetEngineCfg(); }

// What the loading screen asks the player to wait for.
const char* LoadingPrompt(int32_t kind) {
  switch (kind) {
    case GAME_NET_CLIENT: return "WaitNet";
    case GAME_NET_HOST: return "NetServerWait";
    default: return "PressKey";
  }
}

}  // namespace

int CVokaris::StartGame() {
  if (!m_gameInitialised) GameInit();
  Config().m_FogOfWar.SetValue("1");
  const int32_t kind = m_state.netMode;
  if (kind == GAME_LOCAL) {
    EnsureNetManager().Start(SmartNetManager::MODE_LOCAL);
  } else {
    EmptyModelServers();
  }
  m_DeadPlayerLock = 0;
  if (!LoadLevel(CStr(Config().m_levFileName.GetText()), CStr(), 0, true)) return 0;
  // The sample levels' scripts do not start the rendering themselves; the loading screen
  // stays until the key or the network lets the frame draw.
  ShowLoadedLevel();
  RequestNetworkStart();
  DrawLoadingScreen(kLoadedProgress, GetString(CStr(LoadingPrompt(kind))).c_str());
  if (kind == GAME_LOCAL) WaitForKeyPress();
  ShowGameWindows();
  CenterMouse();
  if (vokSoundManager && Config().m_musEnable.GetInt() != 0) {
    vokSoundManager->SetGroupVolume(kGroupMusic, Config().m_musVolume.GetInt());
  }
  const CVector at = g_viewCamera.Position();
  m_camera.distance = at.z - GameCamera::GetGroundHeight(*m_viewScene, at.x, at.y);
  GameMode = GS_GAME;
  m_FollowedTroop = -1;
  return 1;
}

int CVokaris::StartChosenLevel() {
  if (StartGame()) return 1;
  const CStr file(Config().m_levFileName.GetText());
  VOK_LOG(LOG_ERROR, CStr("The level \"") + file + "\" could not be started; back to the main menu");
  m_shell->MessageBox(GetString(CStr("error")), GetString(CStr("LoadError")), 1);
  LeaveForMenu();
  return 0;
}

void CVokaris::EmptyModelServers() {
  for (const ItemServerSlot slot : {SERVER_ANIMATED_MODELS, SERVER_STATIC_MODELS}) {
    DataServer* server = GetServer(slot);
    if (!server) continue;
    server->Done();
    server->Init();
  }
}

int CVokaris::NextCampaignLevel() {
  m_state.chosenLevel = m_shell->NextCampaignLevelName(m_state.chosenLevel);
  if (m_state.chosenLevel.empty()) {
    ShowFinalScreen();
    return ReturnToMainMenu();
  }
  Config().m_levFileName.SetValue(CampaignLevelFile(m_state.chosenLevel).c_str());
  PrepareLoadingScreen(m_state.chosenLevel);
  GameMode = GS_MENU;
  m_state.netMode = GAME_LOCAL;
  CleanLevel(true);
  const int32_t none[2] = {0, 0};
  OnModeAction(kActionFollow, 1, none);
  return 1;
}

// A level the campaign names twice is found at its last row.
CStr CVokaris::CampaignLevelFile(const CStr& levelName) {
  CStr file;
  for (const LevelChoice& level : m_shell->CampaignLevels()) {
    if (level.name == levelName) file = level.file;
  }
  return file;
}
