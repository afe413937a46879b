#pragma once
// ClientCommands: the client's console commands that load and save levels: "map <name>"
// starts the named level (a name without ".ssl" is looked for as "data\maps\<name>.ssl") and
// waits for a key once it is loaded; "saveWorld" writes the client's world to "world1.xml";
// the development command "saveScene <file>" saves the running game's scene.

#include <cstdint>

#include "core/ConsoleHandler.h"
#include "core/stringvok.h"

class CVokaris;

class ClientCommands final : public ConsoleHandler {
 public:
  static constexpr int32_t CMD_MAP = 0x1000;
  static constexpr int32_t CMD_SAVE_WORLD = 0x1007;
  static constexpr int32_t CMD_SAVE_SCENE = 0x1008;

  // Registers the commands with the console, when there is one.
  explicit ClientCommands(CVokaris& game);
  ~ClientCommands();
  ClientCommands(const ClientCommands&) = delete;
  ClientCommands& operator=(const ClientCommands&) = delete;

  void OnCommand(int32_t id, const ConsoleArgs& args) override;
  // The level file the map command loads for the name typed.
  static CStr MapPath(const CStr& name);

 private:
  void Map(const ConsoleArgs& args);
  void SaveScene(const ConsoleArgs& args);

  CVokaris& m_game;
};
