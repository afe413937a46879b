/*
 * Runs the server browser and the lobby as modal windows that live on the stack for one call, and
 * copies out what the caller needs before they go. Both need a window station and give an empty
 * result without one. RunLobby prepares the dialog and the net manager, and Finish turns the
 * closed lobby into an outcome.
 */
#include "viskor/menus/NetGameStart.h"

#include <vector>

#include "Server/net/SmartNetManager.h"
#include "engine/ui/MessageBoxDlg.h"
#include "engine/ui/WndStation.h"
#include "viskor/menus/LevelTable.h"
#include "viskor/menus/NetLobbyDlg.h"
#include "viskor/menus/ServerBrowserDlg.h"

// Keeps only a pointer to the level table, which must outlive this object.
NetGameStart::NetGameStart(const LevelTable& levels, const NetSettings& settings, MessageBoxFunction box)
    : m_Levels(&levels), m_Settings(settings), m_Box(box ? box : &ShowMessageBox) {}

CStr NetGameStart::BrowseLanGames() const {
  WndStation* station = GetWndStation();
  if (!station) return CStr();
  ServerBrowserDlg browser(CStr(kBrowserDialog), m_Settings);
  const int result = station->DoModal(&browser);
  return result == ServerBrowserDlg::RESULT_JOIN ? browser.m_Address : CStr();
}

void NetGameStart::AddNetLevels(NetLobbyDlg& lobby, const LevelTable& levels) {
  for (const LevelDesc& row : levels.Rows()) {
    // Skipped rows shift the indexes: player counts 1, 4, 2 give lobby rows 0 and 1 for table rows
    // 1 and 2. Finish therefore looks the level up by name.
    if (row.PlayersNumber <= 1) continue;
    LobbyMapEntry entry;
    entry.caption = row.NetCaption();
    entry.name = row.name;
    entry.description = row.diz2;
    entry.maxPlayers = row.PlayersNumber;
    lobby.AddLevel(entry);
  }
}

LobbyOutcome NetGameStart::RunLobby(SmartNetManager& net, int32_t mode, const CStr& host, const CStr& profileName,
                                    const CStr& profileModel, bool reportOnline) const {
  WndStation* station = GetWndStation();
  if (!station) return LobbyOutcome();
  NetLobbyDlg lobby(CStr(kLobbyDialog), m_Settings, m_Box);
  AddNetLevels(lobby, *m_Levels);
  // These must be set before Init, which reads them and is given empty names.
  lobby.m_ReportOnline = reportOnline;
  lobby.m_ProfileName = profileName;
  lobby.m_ProfileModel = profileModel;
  net.Disconnect();
  net.Start(mode);
  lobby.Init(&net, mode, host, CStr(), CStr());
  return Finish(lobby, station->DoModal(&lobby), net);
}

LobbyOutcome NetGameStart::Finish(const NetLobbyDlg& lobby, int32_t result, SmartNetManager& net) const {
  LobbyOutcome outcome;
  outcome.result = result;
  outcome.serverClosed = lobby.m_ServerClosed;
  outcome.levelName = lobby.m_SelectedLevel;
  const LevelDesc* level = m_Levels->FindByName(lobby.m_SelectedLevel);
  // Returns early so the manager keeps its network mode for the game.
  if (result == NetLobbyDlg::RESULT_START && level) {
    outcome.levelFile = level->file;
    return outcome;
  }
  if (lobby.m_ServerClosed) {
    WndStation* station = GetWndStation();
    m_Box(CStrW(), station ? station->GetString(CStr("ServerClosed")) : CStrW(), 1);
  }
  net.Start(SmartNetManager::MODE_LOCAL);
  return outcome;
}
