#pragma once
// ClientCommands: the client's console commands, for development and for a few game flows
// ("Replay Mission" runs "/resetUnits"): levels and saves loaded ("map", "load", "reload"), the
// level's units reset, the music, the debug window, the camera ("noclip", "goto"), cinematic
// mode, the player profile, the world and item servers written out, the network statistics,
// and the development command "saveScene <file>" that saves the running game's scene. A wrong
// argument count prints the command's usage and changes nothing.

#include <cstdint>

#include "core/ConsoleHandler.h"
#include "core/stringvok.h"

class CVokaris;

class ClientCommands final : public ConsoleHandler {
 public:
  static constexpr int32_t CMD_MAP = 0x1000;
  static constexpr int32_t CMD_MUSIC = 0x1001;
  static constexpr int32_t CMD_DEBUG = 0x1002;
  static constexpr int32_t CMD_RELOAD = 0x1003;
  static constexpr int32_t CMD_NOCLIP = 0x1005;
  static constexpr int32_t CMD_GOTO = 0x1006;
  static constexpr int32_t CMD_SAVE_WORLD = 0x1007;
  static constexpr int32_t CMD_SAVE_SERVERS = 0x1008;
  static constexpr int32_t CMD_RESET_UNITS = 0x1009;
  static constexpr int32_t CMD_LOAD = 0x1010;
  static constexpr int32_t CMD_CINEMATIC = 0x1011;
  static constexpr int32_t CMD_SET_PROFILE = 0x1012;
  static constexpr int32_t CMD_NET_START_STATS = 0x1013;
  static constexpr int32_t CMD_NET_PRINT_STATS = 0x1014;
  static constexpr int32_t CMD_SAVE_SCENE = 0x1015;
  // "vivisect" is registered and does nothing.
  static constexpr int32_t CMD_VIVISECT = 0;

  // Registers the commands with the console, when there is one.
  explicit ClientCommands(CVokaris& game);
  ~ClientCommands();
  ClientCommands(const ClientCommands&) = delete;
  ClientCommands& operator=(const ClientCommands&) = delete;

  void OnCommand(int32_t id, const ConsoleArgs& args) override;
  // The level file the map command loads for the name typed.
  static CStr MapPath(const CStr& name);
  // The save folder the load command loads for the name typed: padded with "0" to 8 places.
  static CStr SaveFolder(const CStr& name);
  // Read by the camera.
  bool Noclip() const { return m_noclip; }

 private:
  void Map(const ConsoleArgs& args);
  void Music(const ConsoleArgs& args);
  void Debug();
  void Goto(const ConsoleArgs& args);
  void ResetUnits();
  void Load(const ConsoleArgs& args);
  void SetProfile(const ConsoleArgs& args);
  void NetStats(int32_t id, const ConsoleArgs& args);
  void SaveScene(const ConsoleArgs& args);

  CVokaris& m_game;
  bool m_noclip = false;
};
