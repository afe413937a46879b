#pragma once
// NetGameStart: what the client's network start does with the browser and the lobby. The
// browser runs modally and gives the chosen host's address; the lobby is filled with the
// level table's network levels (those for more than one player), run modally on a net manager
// started in its mode, and gives the level file to start, or says that the host closed the
// game (after the player was told so) and returns the manager to local play.

#include <cstdint>

#include "Server/net/NetSettings.h"
#include "core/stringvok.h"
#include "viskor/ui_game/MessageBoxFunction.h"

class LevelTable;
class NetLobbyDlg;
class SmartNetManager;

struct LobbyOutcome {
  // The lobby's modal result: 1 start, 3 left or closed by the host, 0 none.
  int32_t result = 0;
  // The level to start on result 1; empty otherwise, and for a level the table lacks.
  CStr levelFile;
  // The level the lobby chose, also when the table lacks it.
  CStr levelName;
  bool serverClosed = false;
};

class NetGameStart {
 public:
  static constexpr const char* kBrowserDialog = "data\\if\\dialogs\\netGames.xml";
  static constexpr const char* kLobbyDialog = "data\\if\\dialogs\\netdialog.xml";

  explicit NetGameStart(const LevelTable& levels, const NetSettings& settings = NetSettings::FromConfig(),
                        MessageBoxFunction box = nullptr);

  // The browser run modally: the chosen host's dotted address, empty when cancelled.
  CStr BrowseLanGames() const;
  // mode 1 hosts, 2 joins host; the player's names are the current profile's.
  LobbyOutcome RunLobby(SmartNetManager& net, int32_t mode, const CStr& host, const CStr& profileName,
                        const CStr& profileModel, bool reportOnline) const;

  // The rows of the lobby's level list: every level for more than one player, in table order.
  static void AddNetLevels(NetLobbyDlg& lobby, const LevelTable& levels);
  // What a closed lobby gives the client; the message box when the host closed the game.
  LobbyOutcome Finish(const NetLobbyDlg& lobby, int32_t result, SmartNetManager& net) const;

 private:
  const LevelTable* m_Levels;
  NetSettings m_Settings;
  MessageBoxFunction m_Box;
};
