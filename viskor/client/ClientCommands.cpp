#include "viskor/client/ClientCommands.h"

#include <string>

#include "core/Console.h"
#include "core/ConsoleArgs.h"
#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/scene/Client.h"
#include "engine/scene/World.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ClientLevelGame.h"

namespace {

vokConsole* Console() { return g_Kernel->GetEngineCfg().m_console; }

void Print(const CStr& text) {
  if (vokConsole* console = Console()) console->Print(text);
}

}  // namespace

ClientCommands::ClientCommands(CVokaris& game) : m_game(game) {
  vokConsole* console = Console();
  if (!console) return;
  console->RegisterCommand("map", CMD_MAP, this);
  console->RegisterCommand("saveWorld", CMD_SAVE_WORLD, this);
  console->RegisterCommand("saveScene", CMD_SAVE_SCENE, this);
}

ClientCommands::~ClientCommands() {
  if (vokConsole* console = Console()) console->UnregisterCommands(this);
}

CStr ClientCommands::MapPath(const CStr& name) {
  if (std::string(name.c_str()).find(".ssl") != std::string::npos) return name;
  return CStr("data\\maps\\") + name + ".ssl";
}

void ClientCommands::OnCommand(int32_t id, const ConsoleArgs& args) {
  if (id == CMD_MAP) Map(args);
  if (id == CMD_SAVE_SCENE) SaveScene(args);
  if (id != CMD_SAVE_WORLD) return;
  Client* client = m_game.GetClient();
  if (client) client->GetWorld()->SaveWorld(CStr(World::kSavedWorldFile));
}

// The level is played as a single game once a key is pressed on its loading screen.
void ClientCommands::Map(const ConsoleArgs& args) {
  if (args.Count() != 2) {
    Print("Usage: /map <map_name>\n");
    return;
  }
  const CStr path = MapPath(CStr(args.Get(1)));
  if (!g_Kernel->GetFileSystem()->Exists(path.c_str())) {
    Print(CStr("Map ") + path + " not found");
    return;
  }
  if (m_game.IsGameInitialised()) {
    m_game.CleanLevel(true);
    m_game.GameDone();
  }
  g_Kernel->GetEngineCfg().m_levFileName.SetValue(path.c_str());
  m_game.GetState().netMode = 0;
  m_game.GameInit();
  if (!m_game.LoadLevel(path, CStr(), 0, true)) {
    m_game.GameDone();
    m_game.LeaveForMenu();
    return;
  }
  GameMode = GS_GAME;
  m_game.DrawLoadingScreen(0, m_game.GetString(CStr("PressKey")).c_str());
  m_game.WaitForKeyPress();
  m_game.ShowLoadedLevel();
  if (vokConsole* console = Console()) console->Show(false);
}

void ClientCommands::SaveScene(const ConsoleArgs& args) {
  const CStr file(args.Get(1));
  ClientLevelGame* game = m_game.GetLevelGame();
  if (file.empty()) {
    VOK_LOG(LOG_INFO, "saveScene: name the file to save the game in");
  } else if (!game) {
    VOK_LOG(LOG_INFO, CStr("saveScene: cannot save ") + file + " (no game is running)");
  } else {
    game->SaveScene(file);
  }
}
