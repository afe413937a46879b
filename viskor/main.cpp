// viskord: the game program. The game's root is the working directory. The program joins the
// game client, its in-game windows and its menus to the engine and the game server: it
// supplies the scene's classes and the item servers and hands the client its shell, which
// makes the menus and the windows when the media start; the client does the rest.

#include <string>

#include "engine/items/ApplicationItemServers.h"
#include "engine/scene/SceneClasses.h"
#include "platform/window/MessagePump.h"
#include "viskor/client/CVokaris.h"
#include "viskor/menus/MenuShell.h"

namespace {

constexpr const char* kConfigPath = "data\\config.cfg";
constexpr const char* kLogName = "ostragar.log";

std::string JoinArguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

}  // namespace

// 0 after a normal quit; 1 when the start-up failed (the log says why). Ctrl+C or SIGTERM,
// even during the start-up, is a normal quit: the configuration is saved and the log closed.
int main(int argc, char** argv) {
  wnd::QuitOnSignals();
  const std::string commandLine = JoinArguments(argc, argv);
  // The scene's classes take their places in the application's class order.
  SupplySceneClasses();
  InstallItemServers();
  CVokaris game;
  // The menus, the main menu window and the game's windows, made by the media start-up.
  MenuShell shell(game);
  if (!game.init(CStr(kConfigPath), nullptr, CStr(kLogName), CStr(commandLine.c_str()))) return 1;
  game.Run();
  game.Shutdown();
  return 0;
}
