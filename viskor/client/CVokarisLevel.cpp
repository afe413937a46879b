// The game's set-up and tear-down, level loading and cleaning, the main menu's level and the
// development level of the command line.
#include <algorithm>
#include <cctype>
#include <string>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/net/SmartNetManager.h"
#include "Server/player/GPlayer.h"
#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "engine/scene/Client.h"
#include "engine/scene/World.h"
#include "engine/scene/vokLevel.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ClientLevelGame.h"
#include "viskor/client/EventSound.h"
#include "viskor/client/PlayerSound.h"

namespace {

constexpr const char* kPlayerObject = "Player1";

EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }

CStr LowerFolder(const CStr& path) {
  std::string folder = path.c_str();
  std::transform(folder.begin(), folder.end(), folder.begin(), [](unsigned char c) { return std::tolower(c); });
  if (folder.empty() || folder.back() != '/') folder += '/';
  return CStr(folder.c_str());
}

}  // namespace

int CVokaris::GameInit() {
  m_levelGame.reset();
  m_client = std::make_unique<Client>(GetRenderer());
  Client::SetCurrent(m_client.get());
  m_client->CreateWorld();
  m_shell->CreateGameWindows();
  m_levelGame = std::make_unique<ClientLevelGame>(*m_client);
  SetGameMenuItems({"Local Game", "Network Game"});
  m_gameInitialised = true;
  return 1;
}

void CVokaris::GameDone() {
  m_gameInitialised = false;
  if (m_state.netMode == 2) {
    CClientPacket quit;
    quit.hdr.ObjID = -1;
    quit.hdr.Command = CNT_CMD_QUITGAME;
    PostCommand(quit);
    if (GameServer* server = m_levelGame ? m_levelGame->GetServer() : nullptr) server->ProcessClientCommands();
  }
  SetGameMenuItems({"Advanced", "Main Menu", "Dev tweaks"});
  m_shell->BuildGameMenuPage();
  m_shell->DestroyGameWindows();
  m_cinema.pendingCamera.reset();
  m_gameWindows.Clear();
  m_levelGame.reset();
  if (Client::Current() == m_client.get()) Client::SetCurrent(nullptr);
  m_client.reset();
  Cfg().m_levFileName.SetValue("Empty");
}

void CVokaris::SetLevelGame(std::unique_ptr<ClientLevelGame> game) { m_levelGame = std::move(game); }

int CVokaris::LoadLevel(const CStr& file, const CStr& saveFolder, int32_t worldArg, bool loadWorld) {
  const CStr scene = saveFolder.empty() ? CStr() : saveFolder + "\\dynscene_server.xml";
  if (!LoadLevelScene(file, scene, worldArg, loadWorld)) return 0;
  // A view state that does not read leaves the fresh level's view: the game goes on.
  if (!saveFolder.empty()) ReadViewState(saveFolder + "\\game_info.xml");
  return 1;
}

int CVokaris::LoadLevelScene(const CStr& file, const CStr& sceneFile, int32_t worldArg, bool loadWorld) {
  if (!m_gameInitialised) return 0;
  VOK_LOG(LOG_INFO, CStr("-- Loading Level: ") + file + " --");
  World* world = m_client->GetWorld();
  // A level that does not load leaves the caller to go back to the menu: the program goes on.
  if (loadWorld && !world->Load(file, g_viewCamera, worldArg != 0)) {
    VOK_LOG(LOG_ERROR, CStr("Level file ") + file + " not found");
    return 0;
  }
  const vokLevel* level = world->GetLevel();
  if (!level) return 0;
  world->BuildCollision();
  m_state.quickSaveReady = false;
  if (m_levelGame) m_levelGame->Start(*level, m_state.netMode, sceneFile);
  m_levelFolder = LowerFolder(level->m_path);
  AttachProfile();
  ReloadDialogStrings(level);
  ReadDescriptions();
  m_windows->ResetSpellBook();
  m_windows->InitMapViews();
  CommandState = CS_NONE;
  m_CursorKind = 0;
  VOK_LOG(LOG_INFO, "-- Loading Level: Ok --");
  m_state.sceneReady = false;
  DisableRender();
  m_state.musicState = -1;
  ResetPause();
  Cfg().m_FogOfWar.SetInt(1);
  m_state.fogFrame = 0;
  return 1;
}

// The profile's mage takes the place of the level's player in a local game.
void CVokaris::AttachProfile() {
  GameServer* server = m_levelGame ? m_levelGame->GetServer() : nullptr;
  GObjContainer* container = server ? server->GetContainer() : nullptr;
  if (m_state.netMode != 0 || !container) return;
  auto* player = dynamic_cast<GPlayer*>(container->GetEntityByObjName(CStr(kPlayerObject)));
  if (!player) return;
  player->SetProfile(&m_profile);
  if (m_profile.m_ModelName.empty()) return;
  const int32_t model = server->GetModelNum(m_profile.m_ModelName);
  if (model >= 0 && model != player->m_ModelNum) {
    const int32_t belong = player->m_Belong;
    player->m_ModelNum = model;
    player->InitFromProperties();
    player->SetBelong(belong);
  }
  player->RunStatScripts();
}

int CVokaris::CleanLevel(bool unloadWorld) {
  VOK_LOG(LOG_INFO, "Cleaning Level");
  ClearScreen();
  if (SmartNetManager* net = SmartNetManager::g_NetManager) {
    net->ClientToServer().Clear();
    net->ServerToClient().Clear();
  }
  if (m_client) m_client->ClearNodes();
  if (m_levelGame) m_levelGame->Shutdown();
  if (unloadWorld && m_client) m_client->GetWorld()->Unload();
  m_windows->CleanLevelWindows();
  m_windows->ClearChatInput();
  m_dialogStrings.Clear();
  // The spell texts are replaced at the next load.
  m_descriptions.units.clear();
  m_descriptions.perks.clear();
  m_state.labelsChanged = false;
  for (const auto& [troopId, label] : m_mirrors.TroopLabels()) m_windows->RemoveTroopLabel(troopId);
  // The troops, towns, lairs, chests, quests, labels and perks of the level.
  m_mirrors.Clear();
  AbortCinematic();
  if (m_playerSound) m_playerSound->StopAll();
  if (m_eventSound) m_eventSound->StopAll();
  m_state.selecting = false;
  m_state.towerLabelPos = CVector();
  m_state.interfaceHidden = false;
  m_lastTownView = LastTownView();
  return 1;
}

// The sample levels' scripts do not start the rendering themselves: a loaded level shows at
// once.
void CVokaris::ShowLoadedLevel() {
  m_state.sceneReady = true;
  EnableRender();
}

// A development start: the level's game from its own scene or a saved one, played at once.
bool CVokaris::StartDevLevel() {
  if (m_gameInitialised) {
    CleanLevel(true);
    GameDone();
  }
  // Without a seed the game differs from run to run, as a player's game does.
  Random::Process().Seed(m_devOptions.HasSeed ? m_devOptions.Seed : g_Kernel->GetTimer()->GetRealTime());
  m_state.netMode = 0;
  GameInit();
  const CStr scene = DevLevelOptions::DiskScenePath(m_devOptions.SceneFile);
  if (!LoadLevelScene(m_devOptions.LevelFile, scene, 0, true)) {
    GameDone();
    LeaveForMenu();
    return false;
  }
  Cfg().m_levFileName.SetValue(m_devOptions.LevelFile.c_str());
  m_camera.distance = g_viewCamera.z - GameCamera::GetGroundHeight(*m_viewScene, g_viewCamera.x, g_viewCamera.y);
  GameMode = GS_GAME;
  ShowLoadedLevel();
  return true;
}

// A file that does not read is logged and leaves its table as it was.
void CVokaris::ReadDescriptions() {
  CStr error;
  if (!ReadDescriptionTexts(CStr("data\\if\\diz\\unit_diz.xml"), "unit_description", false, m_descriptions.units,
                            error)) {
    VOK_LOG(LOG_INFO, CStr("Load unit description error: ") + error);
  }
  DescriptionTable spells;
  if (ReadDescriptionTexts(CStr("data\\if\\diz\\spell_diz.xml"), "magic_description", true, spells, error)) {
    GameServer* server = m_levelGame ? m_levelGame->GetServer() : nullptr;
    for (const auto& [name, text] : spells) {
      const int32_t model = server ? server->GetModelNum(CStr(name.c_str())) : -1;
      m_descriptions.spells[std::to_string(model)] = text;
    }
  } else {
    VOK_LOG(LOG_INFO, CStr("Load SpellBook information error: ") + error);
  }
  if (!ReadDescriptionTexts(CStr("data\\if\\diz\\perk_diz.xml"), "perk_description", true, m_descriptions.perks,
                            error)) {
    VOK_LOG(LOG_INFO, CStr("Load SpellBook information error: ") + error);
  }
}
