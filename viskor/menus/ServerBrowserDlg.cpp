/*
 * Keeps a list of network games current and turns the player's pick into an address. Update polls
 * the beacon once the interval has passed, and Refresh hands what was heard to ShowServers, which
 * rebuilds m_Servers and the list box together. Both must change in step, because each line's tag
 * is an index into m_Servers. The button's state and the join command both rest on JoinableServer,
 * so they follow the same test.
 */
#include "viskor/menus/ServerBrowserDlg.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Timer.h"
#include "engine/ui/DialogFile.h"
#include "engine/ui/StringsListBoxWnd.h"
#include "engine/ui/WndStation.h"
#include "platform/clock/Clock.h"
#include "viskor/menus/LobbyText.h"

namespace {

CStrW UiString(const char* key) {
  WndStation* station = GetWndStation();
  return station ? station->GetString(CStr(key)) : CStrW();
}

bool SameHostAndPort(const plat::NetAddress& a, const plat::NetAddress& b) { return a.port == b.port && a.addr == b.addr; }

}  // namespace

ServerBrowserDlg::ServerBrowserDlg(const CStr& dialogFile, const NetSettings& settings) : m_Beacon(settings) {
  LoadExistingDialog(this, dialogFile);
  m_GamesBox = dynamic_cast<StringsListBoxWnd*>(FindChildByName(CStr("GamesBox")));
  m_OkButton = FindChildByName(CStr("OkButton"));
  m_Beacon.Reset(GLanBeacon::MODE_CLIENT);
  // The interval starts at construction, so Update's first refresh comes more than 500 ms later;
  // until then the empty list gets the searching caption.
  m_LastRefresh = Now();
  m_ListCaption = FindChildByName(CStr("ListCaption"));
  if (!m_GamesBox || !m_OkButton || !m_ListCaption) VOK_LOG(LOG_INFO, "ServerBrowserDlg: the dialog lacks a child");
  UpdateCaptions();
}

ServerBrowserDlg::~ServerBrowserDlg() = default;

uint32_t ServerBrowserDlg::Now() {
  Timer* timer = g_Kernel->GetTimer();
  return timer ? timer->GetRealTime() : plat::MillisecondClock();
}

int ServerBrowserDlg::Update(uint32_t time, uint32_t elapsed) {
  // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFF00 to
  // 0x00000100 it gives 512, which is over 500 and refreshes.
  if (Now() - m_LastRefresh > kRefreshMs) Refresh();
  UpdateCaptions();
  ModalWnd::Update(time, elapsed);
  return 1;
}

int ServerBrowserDlg::OnCommand(Wnd*, int32_t, int32_t param) {
  switch (param) {
    case CMD_JOIN: {
      const LanServerEntry* entry = JoinableServer();
      // With no row selected or the game full, the command is dropped and the dialog stays open.
      if (!entry) break;
      const uint32_t host = plat::NetAddressHost(entry->address);
      // Four octets of up to three digits, three dots and the terminator make exactly 16 bytes.
      char dotted[16];
      std::snprintf(dotted, sizeof(dotted), "%u.%u.%u.%u", host >> 24, (host >> 16) & 0xFF, (host >> 8) & 0xFF,
                    host & 0xFF);
      m_Address = dotted;
      CloseModal(RESULT_JOIN);
      break;
    }
    case CMD_CANCEL: CloseModal(RESULT_CANCEL); break;
    case CMD_GAMES: UpdateCaptions(); break;
    default: break;
  }
  return 1;
}

void ServerBrowserDlg::Refresh() {
  m_Beacon.Update();
  ShowServers(m_Beacon.GetServers());
  m_LastRefresh = Now();
}

CStr ServerBrowserDlg::RowText(const LanServerEntry& entry) {
  // A name that fills its whole field has no terminator, so the length is bounded by the field's
  // size.
  const std::string name(entry.beacon.serverName, strnlen(entry.beacon.serverName, sizeof(entry.beacon.serverName)));
  return CStr::format_("(%i/%i) %s", entry.beacon.players, entry.beacon.playerLimit, lobby_text::Clean(name).c_str());
}

void ServerBrowserDlg::ShowServers(const std::vector<LanServerEntry>& heard) {
  // The pointer leads into m_Servers, so the address is copied out before the clear below. For the
  // same reason heard must not be m_Servers itself.
  const LanServerEntry* selected = SelectedServer();
  const bool hadSelection = selected != nullptr;
  const plat::NetAddress remembered = selected ? selected->address : plat::NetAddress();
  m_Servers.clear();
  if (!m_GamesBox) {
    m_Servers = heard;
    return;
  }
  while (m_GamesBox->GetLineCount() > 0) m_GamesBox->RemoveLine(0);
  // The old index would name another host, or a row that is not there.
  m_GamesBox->m_selected = -1;
  m_GamesBox->UpdateScrollBars();
  // Keyed by row text, a later entry takes over the row of an equal one: "(1/4) Game" at indexes 0
  // and 2 gives one line with tag 2, though both entries stay in m_Servers.
  std::map<std::string, std::size_t> rows;
  for (const LanServerEntry& entry : heard) {
    m_Servers.push_back(entry);
    rows[RowText(entry).c_str()] = m_Servers.size() - 1;
  }
  for (const auto& [text, index] : rows) {
    const int32_t line = m_GamesBox->AddLine(lobby_text::Wide(text));
    m_GamesBox->m_lines[static_cast<std::size_t>(line)].tag = static_cast<int32_t>(index);
    m_GamesBox->UpdateScrollBars();
    // The selection is matched by address because the text changes with the player count: "(1/4)
    // Game" may return as "(2/4) Game" on another line.
    if (hadSelection && SameHostAndPort(m_Servers[index].address, remembered)) m_GamesBox->SetSelected(line);
  }
}

const LanServerEntry* ServerBrowserDlg::SelectedServer() const {
  if (!m_GamesBox) return nullptr;
  const int32_t row = m_GamesBox->GetSelected();
  if (row < 0 || row >= m_GamesBox->GetLineCount()) return nullptr;
  const int32_t index = m_GamesBox->m_lines[static_cast<std::size_t>(row)].tag;
  // The tag is checked against the vector as well, so a line without a valid index counts as no
  // selection.
  if (index < 0 || static_cast<std::size_t>(index) >= m_Servers.size()) return nullptr;
  return &m_Servers[static_cast<std::size_t>(index)];
}

const LanServerEntry* ServerBrowserDlg::JoinableServer() const {
  const LanServerEntry* entry = SelectedServer();
  // A game at 3 of 4 players can be joined, one at 4 of 4 cannot.
  return entry && entry->beacon.players < entry->beacon.playerLimit ? entry : nullptr;
}

void ServerBrowserDlg::UpdateCaptions() {
  const bool rows = m_GamesBox && m_GamesBox->GetLineCount() > 0;
  if (m_ListCaption) m_ListCaption->SetCaption(UiString(rows ? "NetAvailableServers" : "NetSearchServers"));
  if (!m_OkButton) return;
  const bool open = rows && JoinableServer();
  m_OkButton->m_style = open ? (m_OkButton->m_style & ~WND_DISABLED) : (m_OkButton->m_style | WND_DISABLED);
}
