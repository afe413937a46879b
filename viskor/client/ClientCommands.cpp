/*
 * Puts a table of named commands on the console and turns a typed command into calls on the game
 * object. The console hands the command's id back through OnCommand, which either acts on the spot
 * or passes the arguments to a private method. The command's own name counts as an argument, so
 * one typed value gives a count of 2 and sits at index 1. Map and ResetUnits are tied by the level
 * file name in the engine configuration: Map writes it, ResetUnits loads from it again.
 */
#include "viskor/client/ClientCommands.h"

#include <cstdlib>
#include <string>

#include "core/Console.h"
#include "core/ConsoleArgs.h"
#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/scene/Client.h"
#include "engine/scene/World.h"
#include "platform/sound/CVOKSoundManager.h"
#include "Server/gameserver/GameServer.h"
#include "Server/net/SmartNetManager.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ProfileName.h"
#include "viskor/client/ClientLevelGame.h"

namespace {

// Looked up at every use and possibly null, so callers test the result before they use it.
vokConsole* Console() { return g_Kernel->GetEngineCfg().m_console; }

// Without a console the text is dropped silently, which lets the commands report without checking
// first.
void Print(const CStr& text) {
  if (vokConsole* console = Console()) console->Print(text);
}

}  // namespace

// The console is given this object as the handler of every row, so the object must stay at its
// address until the destructor takes the commands off again. A new command needs an id, a row here
// and a case in OnCommand.
ClientCommands::ClientCommands(CVokaris& game) : m_game(game) {
  vokConsole* console = Console();
  if (!console) return;
  static constexpr struct {
    const char* name;
    int32_t id;
  } kCommands[] = {
      {"map", CMD_MAP},
      {"music", CMD_MUSIC},
      {"reload", CMD_RELOAD},
      {"debug", CMD_DEBUG},
      {"noclip", CMD_NOCLIP},
      {"goto", CMD_GOTO},
      {"saveWorld", CMD_SAVE_WORLD},
      {"saveServers", CMD_SAVE_SERVERS},
      {"resetUnits", CMD_RESET_UNITS},
      {"load", CMD_LOAD},
      {"cinematic", CMD_CINEMATIC},
      {"setProfile", CMD_SET_PROFILE},
      {"netStartStats", CMD_NET_START_STATS},
      {"netPrintStats", CMD_NET_PRINT_STATS},
      {"saveScene", CMD_SAVE_SCENE},
      {"vivisect", CMD_VIVISECT},
  };
  for (const auto& command : kCommands) console->RegisterCommand(command.name, command.id, this);
}

ClientCommands::~ClientCommands() {
  if (vokConsole* console = Console()) console->UnregisterCommands(this);
}

// A name that contains ".ssl" anywhere counts as a full path and is returned untouched; a bare
// "town" becomes "data\maps\town.ssl".
CStr ClientCommands::MapPath(const CStr& name) {
  if (std::string(name.c_str()).find(".ssl") != std::string::npos) return name;
  return CStr("data\\maps\\") + name + ".ssl";
}

CStr ClientCommands::SaveFolder(const CStr& name) {
  std::string folder(name.c_str());
  // Only short names are padded, on the left: "12" has 2 characters, gets 6 zeros and becomes
  // "00000012". A name of 8 or more characters passes unchanged.
  if (folder.size() < 8) folder.insert(0, 8 - folder.size(), '0');
  return CStr(folder.c_str());
}

void ClientCommands::OnCommand(int32_t id, const ConsoleArgs& args) {
  const int32_t none[2] = {0, 0};
  switch (id) {
    case CMD_MAP: Map(args); return;
    case CMD_MUSIC: Music(args); return;
    case CMD_RELOAD: m_game.ReloadLevel(); return;
    case CMD_DEBUG: Debug(); return;
    case CMD_NOCLIP:
      if (args.Count() == 2) {
        // atoi gives 0 for text that is not a number, so "noclip on" switches it off, while any
        // nonzero number switches it on.
        m_noclip = std::atoi(args.Get(1)) != 0;
      } else {
        Print(CStr("noclip = ") + (m_noclip ? "1" : "0") + "\n");
      }
      return;
    case CMD_GOTO: Goto(args); return;
    case CMD_SAVE_WORLD:
      if (Client* client = m_game.GetClient()) client->GetWorld()->SaveWorld(CStr(World::kSavedWorldFile));
      return;
    case CMD_SAVE_SERVERS: m_game.SaveServers("servers1.xml"); return;
    case CMD_RESET_UNITS: ResetUnits(); return;
    case CMD_LOAD: Load(args); return;
    // Only the exact text "1" selects action 1; any other argument selects action 3.
    case CMD_CINEMATIC: m_game.OnModeAction(std::string(args.Get(1)) == "1" ? 1 : 3, 1, none); return;
    case CMD_SET_PROFILE: SetProfile(args); return;
    case CMD_NET_START_STATS:
    case CMD_NET_PRINT_STATS: NetStats(id, args); return;
    case CMD_SAVE_SCENE: SaveScene(args); return;
    default: return;
  }
}

void ClientCommands::Music(const ConsoleArgs& args) {
  if (args.Count() != 2) {
    Print("Usage: /music <music_name>\n");
    return;
  }
  if (g_Kernel->GetEngineCfg().m_musEnable.GetInt() == 0) {
    Print("music disable in config\n");
    return;
  }
  const CStr name(args.Get(1));
  if (vokSoundManager) {
    // The sound is added first because PlayMusic takes the number AddSound returns. The handle
    // goes to the game object, which keeps track of the music from there.
    const int32_t sound = vokSoundManager->AddSound(name, false);
    m_game.SetMusicHandle(static_cast<uint32_t>(vokSoundManager->PlayMusic(sound, false, 1)));
  }
  Print(CStr("Loading music ") + name + "\n");
}

void ClientCommands::Debug() {
  CVar& debug = g_Kernel->GetEngineCfg().m_debugMode;
  // The new state is the opposite of the old one: 0 becomes "1", and any nonzero value becomes
  // "0".
  const bool on = debug.GetInt() == 0;
  debug.SetValue(on ? "1" : "0");
  Print(CStr("Debug window ") + (on ? "ON" : "OFF") + "\n");
}

// Without a height the camera goes 100 units above the ground there.
void ClientCommands::Goto(const ConsoleArgs& args) {
  if (args.Count() < 3) {
    Print("goto x y [z]\n");
    return;
  }
  const float x = static_cast<float>(std::atof(args.Get(1)));
  const float y = static_cast<float>(std::atof(args.Get(2)));
  // The count includes the command name, so a height is present from 4 up. "goto 10 20" over
  // ground at 35 puts the camera at height 135; "goto 10 20 50" puts it at 50 whatever the ground
  // is.
  const float z = args.Count() > 3 ? static_cast<float>(std::atof(args.Get(3))) : m_game.GetGroundHeight(x, y) + 100.0f;
  g_viewCamera.SetPosition(CVector(x, y, z));
}

// The level's units start again; the world and the landscape stay loaded.
void ClientCommands::ResetUnits() {
  if (!GameServer::Instance()) {
    Print("Well, I think you should wait until the Server is loaded...\n");
    return;
  }
  // The cinematic, the counter box and the queued network data belong to the run being dropped, so
  // they go before the level is cleaned and loaded again; otherwise they could reach into the new
  // run.
  m_game.AbortCinematic();
  m_game.DeleteCounterBox();
  if (SmartNetManager* net = SmartNetManager::g_NetManager) net->ClearQueues();
  m_game.CleanLevel(false);
  // Loads the level file named in the configuration, not a save. The false here and in CleanLevel
  // above contrasts with the true that Map passes for a full change of level.
  m_game.LoadLevel(CStr(g_Kernel->GetEngineCfg().m_levFileName.GetText()), CStr(), 0, false);
  if (m_game.GetGameShell().GameMenuIsModal()) m_game.GetGameShell().EndGameMenuModal();
}

void ClientCommands::Load(const ConsoleArgs& args) {
  if (args.Count() != 2) {
    Print("Usage: /load <SaveDir name>\n");
    return;
  }
  // Noted before the load, so that a load started from the menu can put the menu mode back
  // afterwards.
  const bool inMenu = GameMode == GS_MENU;
  // The load cleans the running level itself, once it has found the slot sound: a bad slot
  // leaves the game as it was.
  SmartNetManager& net = m_game.GetNetManager();
  // With no network mode set, the network manager is started in local mode before the load needs
  // it.
  if (m_game.GetState().netMode == 0) net.Start(SmartNetManager::MODE_LOCAL);
  CStr slot;
  m_game.LoadGame(SaveFolder(CStr(args.Get(1))), 0, slot);
  if (inMenu) GameMode = GS_MENU;
  m_game.CenterMouse();
}

void ClientCommands::SetProfile(const ConsoleArgs& args) {
  if (args.Count() != 2) {
    Print("Usage: /setProfile <Profile name>\n");
    return;
  }
  const CStr name(args.Get(1));
  const CStr folder = ProfileFolderPath(name);
  // An empty path means the name was refused. This is tested before the profile is touched, so a
  // bad name leaves the current one in place.
  if (folder.empty()) {
    Print(CStr("setProfile error: ") + name + " is not a profile name\n");
    return;
  }
  GProfile& profile = m_game.GetProfile();
  // Load takes no path, so the folder has to be set before it, and Clear drops the previous
  // profile's data before the new data comes in.
  profile.m_Folder = folder;
  profile.Clear();
  CStr error;
  if (!profile.Load(&error)) {
    Print(CStr("setProfile error: ") + name + "\n");
    return;
  }
  // Without a running game server there is no player to attach the profile to.
  if (GameServer::Instance()) m_game.AttachPlayerProfile();
}

// A report with a file name goes to the file, with Windows line ends.
void ClientCommands::NetStats(int32_t id, const ConsoleArgs& args) {
  SmartNetManager* net = SmartNetManager::g_NetManager;
  if (!GameServer::Instance() || !net) {
    Print("Error: No active network manager available.\n");
    return;
  }
  if (id == CMD_NET_START_STATS) {
    net->ResetStatistics();
    return;
  }
  if (args.Count() > 2) Print("Usage: /netPrintStats [FileName]\n");
  // Anything but exactly one file name reports to the console; with too many arguments the usage
  // line comes first and the report still follows.
  if (args.Count() != 2) {
    Print(CStr(net->PrintStatistics("\n").c_str()));
    return;
  }
  const std::string report = net->PrintStatistics("\r\n");
  FileStreamProxy file;
  if (!file.Open(args.Get(1), cmn::FILE_MODE_WRITE)) {
    VOK_LOG(LOG_INFO, CStr("netPrintStats: cannot write ") + args.Get(1));
    return;
  }
  file.Write(report.data(), static_cast<uint32_t>(report.size()));
  file.Close();
}

// The level is played as a single game once a key is pressed on its loading screen.
void ClientCommands::Map(const ConsoleArgs& args) {
  if (args.Count() != 2) {
    Print("Usage: /map <map_name>\n");
    return;
  }
  const CStr path = MapPath(CStr(args.Get(1)));
  // Checked before anything is torn down, so a mistyped name leaves the running game as it was.
  if (!g_Kernel->GetFileSystem()->Exists(path.c_str())) {
    Print(CStr("Map ") + path + " not found");
    return;
  }
  // The old game has to be cleaned and closed before GameInit sets up the next one.
  if (m_game.IsGameInitialised()) {
    m_game.CleanLevel(true);
    m_game.GameDone();
  }
  g_Kernel->GetEngineCfg().m_levFileName.SetValue(path.c_str());
  m_game.GetState().netMode = 0;
  m_game.GameInit();
  // On failure the game just initialised is closed again before going to the menu, so no
  // half-loaded level stays behind.
  if (!m_game.LoadLevel(path, CStr(), 0, true)) {
    m_game.GameDone();
    m_game.LeaveForMenu();
    return;
  }
  GameMode = GS_GAME;
  m_game.DrawLoadingScreen(0, m_game.GetString(CStr("PressKey")).c_str());
  // The level is shown only after the key press; until then the loading screen with its prompt
  // stays up.
  m_game.WaitForKeyPress();
  m_game.ShowLoadedLevel();
  if (vokConsole* console = Console()) console->Show(false);
}

void ClientCommands::SaveScene(const ConsoleArgs& args) {
  // The argument is tested as text, so a missing name is caught by the empty check. The answers go
  // to the log, not to the console.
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
