#pragma once
// ServerBrowserDlg: the modal window in which a player picks one of the games that hosts on
// the local network advertise with their beacons. Twice a second it rebuilds its rows from
// the beacons heard since the last time, one row per distinct row text in byte order, and
// keeps the selection on the host (address and port) it was on; a host no longer heard
// leaves no row and no selection behind. OK returns the chosen host's dotted address.
//
// A beacon is outside input: its name is read within its field and shown as words only.

#include <cstdint>
#include <vector>

#include "Server/net/GLanBeacon.h"
#include "Server/net/NetSettings.h"
#include "core/stringvok.h"
#include "engine/ui/ModalWnd.h"

class StringsListBoxWnd;

class ServerBrowserDlg : public ModalWnd {
 public:
  enum Command : int32_t { CMD_JOIN = 500201, CMD_CANCEL = 500202, CMD_GAMES = 500203 };
  enum Result : int32_t { RESULT_JOIN = 1, RESULT_CANCEL = 3 };
  static constexpr uint32_t kRefreshMs = 500;

  explicit ServerBrowserDlg(const CStr& dialogFile, const NetSettings& settings = NetSettings::FromConfig());
  ~ServerBrowserDlg() override;
  ServerBrowserDlg(const ServerBrowserDlg&) = delete;
  ServerBrowserDlg& operator=(const ServerBrowserDlg&) = delete;

  int Update(uint32_t time, uint32_t elapsed) override;
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;

  // Rebuilds the rows from what the beacon heard.
  void Refresh();
  // Rebuilds the rows from these entries (what Refresh does after the beacon's update).
  void ShowServers(const std::vector<LanServerEntry>& heard);
  void UpdateCaptions();
  // The entry behind the selected row; null when no row is selected.
  const LanServerEntry* SelectedServer() const;
  // The selected entry when its game is not full; null otherwise.
  const LanServerEntry* JoinableServer() const;
  // "(players/limit) name" of the entry.
  static CStr RowText(const LanServerEntry& entry);

  CStr m_Address;
  GLanBeacon m_Beacon;
  std::vector<LanServerEntry> m_Servers;
  uint32_t m_LastRefresh = 0;
  StringsListBoxWnd* m_GamesBox = nullptr;
  Wnd* m_ListCaption = nullptr;
  Wnd* m_OkButton = nullptr;

 private:
  static uint32_t Now();
};
