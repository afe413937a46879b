/*
 * Drives the lobby's buttons, chat and level choice for both host and joining player. Init sets
 * the mode and the starting state, and OnCommand then acts on that state: the host's Ok button
 * first runs CreateGame, which sets m_GameCreated, and afterwards StartGame, which tells the peers
 * and closes the window. UpdateStartButton derives the button's state from the mode, the selected
 * level and the peer count, so it has to run after those change. Controls missing from the dialog
 * file are null and are skipped.
 */
#include "viskor/menus/NetLobbyDlg.h"

#include <cstring>

#include "Server/net/SmartNetManager.h"
#include "core/EngineCfg.h"
#include "core/Hooks.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/app/Codepage.h"
#include "engine/ui/CheckWnd.h"
#include "engine/ui/DialogFile.h"
#include "engine/ui/EditWnd.h"
#include "engine/ui/ImageWnd.h"
#include "engine/ui/InputBoxDlg.h"
#include "engine/ui/MessageBoxDlg.h"
#include "engine/ui/StringsListBoxWnd.h"
#include "engine/ui/WndStation.h"
#include "viskor/menus/LobbyText.h"

using lobby_text::Narrow;
using lobby_text::PutValue;
using lobby_text::Wide;

namespace {

CStrW UiString(const char* key) {
  WndStation* station = GetWndStation();
  return station ? station->GetString(CStr(key)) : CStrW();
}

// The cast gives null both for a missing child and for one of another type. That is only logged,
// so users of the stored pointers must check them.
template <class T>
T* Child(Wnd& dialog, const char* name) {
  T* child = dynamic_cast<T*>(dialog.FindChildByName(CStr(name)));
  if (!child) VOK_LOGF(LOG_INFO, "NetLobbyDlg: the dialog has no \"%s\"", name);
  return child;
}

CStrW ShowAskedName(const CStrW& caption, const CStrW& initial, int32_t* result) {
  return ShowInputBox(caption, initial, result);
}

}  // namespace

NetLobbyDlg::NetLobbyDlg(const CStr& dialogFile, const NetSettings& settings, MessageBoxFunction box, NameAsker askName)
    : m_Beacon(settings),
      m_Settings(settings),
      m_Box(box ? box : &ShowMessageBox),
      m_AskName(askName ? std::move(askName) : NameAsker(&ShowAskedName)) {
  // The controls come from the dialog file, so it has to be loaded before the lookups below.
  LoadExistingDialog(this, dialogFile);
  m_LevelsBox = Child<StringsListBoxWnd>(*this, "LevelsBox");
  m_PlayersBox = Child<StringsListBoxWnd>(*this, "PlayersBox");
  m_ChatBox = Child<Wnd>(*this, "ChatBox");
  m_ChatEditBox = Child<EditWnd>(*this, "ChatEditBox");
  m_Ok = Child<Wnd>(*this, "Ok");
  m_MapName = Child<Wnd>(*this, "MapName");
  m_MiniMap = Child<Wnd>(*this, "MiniMap");
  m_MapDiz = Child<Wnd>(*this, "MapDiz");
  m_OnlineCheck = Child<CheckWnd>(*this, "OnlineListCheck");
}

NetLobbyDlg::~NetLobbyDlg() = default;

// Accepts null so that callers can pass optional controls directly, and changes only the
// WND_DISABLED bit.
void NetLobbyDlg::SetDisabled(Wnd* wnd, bool disabled) {
  if (!wnd) return;
  wnd->m_style = disabled ? (wnd->m_style | WND_DISABLED) : (wnd->m_style & ~WND_DISABLED);
}

// Entry and row are added together, so a list row number is also an index into m_Levels. A level
// for four players shows as its caption followed by " (4)".
void NetLobbyDlg::AddLevel(const LobbyMapEntry& level) {
  m_Levels.push_back(level);
  if (!m_LevelsBox) return;
  CStrW row = level.caption;
  row += Wide(" (" + std::to_string(level.maxPlayers) + ")");
  m_LevelsBox->AddLine(row);
  m_LevelsBox->UpdateScrollBars();
}

int32_t NetLobbyDlg::SelectedLevel() const {
  // Without a list box the first level counts as selected, so a host can still create a game.
  if (!m_LevelsBox) return m_Levels.empty() ? -1 : 0;
  const int32_t row = m_LevelsBox->GetSelected();
  // The row must fit both the list and m_Levels, since callers index m_Levels with the result
  // unchecked: with three levels, row 3 gives -1.
  if (row < 0 || row >= m_LevelsBox->GetLineCount() || static_cast<std::size_t>(row) >= m_Levels.size()) return -1;
  return row;
}

int NetLobbyDlg::Init(SmartNetManager* net, int32_t mode, const CStr& host, const CStr& playerName,
                      const CStr& mageName) {
  m_Net = net;
  m_Mode = mode;
  m_HostAddress = host;
  m_SelectedLevel = CStr();
  const bool server = mode == MODE_SERVER;
  if (!server) SetDisabled(m_LevelsBox, true);
  if (Wnd* caption = FindChildByName(CStr("NetPanelCaption"))) {
    caption->SetCaption(UiString(server ? "NetServerCaption" : "NetClientCaption"));
  }
  m_LocalName = playerName.empty() ? m_ProfileName : playerName;
  // A mage name counts only together with a player name; given alone, it is passed over for the
  // profile's model.
  m_MageName = !playerName.empty() && !mageName.empty() ? mageName : m_ProfileModel;
  if (m_MageName.empty()) m_MageName = CStr("Player1");
  if (m_Net) {
    m_Net->SetLocalName(m_LocalName.c_str());
    m_Net->SetLocalMageName(m_MageName.c_str());
  }
  const CStrW row = Wide(std::string(m_LocalName.c_str()) + " (" + m_MageName.c_str() + ")");
  AddPlayerRow(row);
  AddChatLine(PutValue(UiString("NetAddUser"), row));
  // Also sets m_SelectedLevel to the first level. With no levels it returns at once and the name
  // stays empty, as reset above.
  ShowLevel(0);
  if (m_OnlineCheck) m_OnlineCheck->SetCheck(m_ReportOnline ? 1 : 0);
  if (server) {
    m_Beacon.Reset(GLanBeacon::MODE_HOST);
    // The hook captures this, which holds because the beacon is a member and goes with the dialog.
    m_Beacon.SetErrorHook([this](const char* text) { OnReportingError(text); });
    if (m_Ok) m_Ok->SetCaption(UiString("CreateNetGame"));
    SetDisabled(m_OnlineCheck, false);
    m_GameCreated = false;
  } else {
    SetDisabled(m_Ok, true);
    SetDisabled(m_OnlineCheck, true);
    AddChatLine(PutValue(UiString("ConnectNetGame"), Wide(host.c_str())));
    m_GameCreated = true;
  }
  m_Joined = false;
  m_ServerClosed = false;
  // Comes last because it reads m_Mode and m_GameCreated, and it overrides the Ok state set above.
  UpdateStartButton();
  return 1;
}

void NetLobbyDlg::AddPlayerRow(const CStrW& row) {
  if (!m_PlayersBox) return;
  m_PlayersBox->AddLine(row);
  m_PlayersBox->UpdateScrollBars();
}

// The caption holds the whole history, newest line first, joined by '|'. That is why cutting the
// tail removes the oldest lines.
void NetLobbyDlg::AddChatLine(const CStrW& text) {
  if (!m_ChatBox) return;
  std::u16string lines = text.c_str();
  const std::u16string previous = m_ChatBox->GetCaption().c_str();
  if (!previous.empty()) lines += u"|" + previous;
  // The oldest lines go: a chatty peer does not grow the box for ever.
  int separators = 0;
  for (std::size_t pos = lines.find(u'|'); pos != std::u16string::npos; pos = lines.find(u'|', pos + 1)) {
    // 64 lines have 63 separators and pass untouched; a 65th line brings the 64th separator, and
    // the text is cut there, leaving 64 lines.
    if (++separators < kChatLines) continue;
    lines.resize(pos);
    break;
  }
  m_ChatBox->SetCaption(CStrW(lines.c_str()));
}

void NetLobbyDlg::ShowLevel(int32_t index) {
  // An index out of range leaves the shown level and m_SelectedLevel as they were.
  if (index < 0 || static_cast<std::size_t>(index) >= m_Levels.size()) return;
  const LobbyMapEntry& level = m_Levels[static_cast<std::size_t>(index)];
  m_SelectedLevel = level.name;
  if (m_MapName && m_LevelsBox && index < m_LevelsBox->GetLineCount()) {
    // Uses the list row's text rather than the entry's caption, so the player count shows here
    // too.
    m_MapName->SetCaption(m_LevelsBox->m_lines[static_cast<std::size_t>(index)].text);
  }
  if (auto* image = dynamic_cast<ImageWnd*>(m_MiniMap)) {
    image->SetImageFile(CStr("data\\maps\\") + level.name + CStr("\\minimap.dds"));
  }
  if (m_MapDiz) m_MapDiz->SetCaption(level.description);
}

void NetLobbyDlg::UpdateStartButton() {
  if (!m_Ok) return;
  bool enabled = false;
  const int32_t level = SelectedLevel();
  if (m_Mode == MODE_SERVER && level >= 0) {
    const int32_t limit = m_Levels[static_cast<std::size_t>(level)].maxPlayers;
    // Before creation a selected level is enough. Afterwards the peer count must equal the limit
    // exactly: for a limit of 4, a count of 3 keeps the button disabled.
    enabled = !m_GameCreated || (m_Net && m_Net->GetPeerCount() == limit);
  }
  // The debug setting lifts the peer count condition, but a host still needs a level. A joining
  // player's button is enabled too, though OnCommand ignores CMD_OK outside host mode.
  if (m_Settings.debug != 0 && (m_Mode != MODE_SERVER || level >= 0)) enabled = true;
  SetDisabled(m_Ok, !enabled);
}

void NetLobbyDlg::OnReportingError(const char* text) {
  CStrW line = UiString("ListingError");
  line += Wide(text ? text : "");
  AddChatLine(line);
}

int NetLobbyDlg::OnCommand(Wnd*, int32_t, int32_t param) {
  switch (param) {
    case CMD_OK:
      if (m_Mode != MODE_SERVER || (m_Ok && m_Ok->HasStyle(WND_DISABLED))) break;
      if (m_GameCreated) {
        StartGame();
      } else {
        CreateGame();
      }
      break;
    case CMD_LEAVE: Leave(); break;
    case CMD_LEVELS:
      // The level can change only on the host and only until the game is created, because
      // CreateGame gives the beacon that level's name and limit.
      if (m_Mode != MODE_SERVER || m_GameCreated || SelectedLevel() < 0) break;
      UpdateStartButton();
      // Must come before the send, since it updates the m_SelectedLevel that is sent.
      ShowLevel(SelectedLevel());
      SendText(NET_SELECT_LEVEL, m_SelectedLevel.c_str(), nullptr, -1, -1);
      break;
    case CMD_ONLINE:
      if (m_OnlineCheck && !m_OnlineCheck->HasStyle(WND_DISABLED)) m_OnlineCheck->SetCheck(m_OnlineCheck->GetCheck() ? 0 : 1);
      break;
    default: break;
  }
  return 1;
}

int NetLobbyDlg::OnKey(uint16_t code, uint8_t scanCode, bool pressed) {
  if (code == KEY_ENTER) {
    // Sends on the press only; the release is consumed as well, so one keystroke does not send the
    // line twice.
    if (pressed) SendChat();
    return 1;
  }
  // Swallowed before the base class sees it, so Escape does not bypass Leave, which tells the
  // peers.
  if (code == KEY_ESCAPE) return 1;
  return ModalWnd::OnKey(code, scanCode, pressed);
}

void NetLobbyDlg::SendChat() {
  const CStrW typed = m_ChatEditBox ? m_ChatEditBox->GetCaption() : CStrW();
  const std::string line = std::string(m_LocalName.c_str()) + ": " + lobby_text::Clean(Narrow(typed));
  AddChatLine(Wide(line));
  if (m_ChatEditBox) m_ChatEditBox->SetCaption(CStrW());
  SendText(CMD_TEXT_MESSAGE, line, nullptr, -1, -1);
}

void NetLobbyDlg::CreateGame() {
  const int32_t level = SelectedLevel();
  if (level < 0) return;
  int32_t confirmed = 0;
  const CStrW answer = m_AskName(UiString("gamenamedlg"), Wide(g_Kernel->GetEngineCfg().m_netGameName.GetText()), &confirmed);
  std::string name;
  for (char c : Narrow(answer)) {
    // Drops '#' and '@' from the answer: "Duel#1@home" becomes "Duel1home". A name left empty
    // becomes "New Game".
    if (c != '#' && c != '@') name.push_back(c);
  }
  if (name.empty()) name = "New Game";
  // Any result but 1 cancels, and up to here neither the beacon nor the lobby has changed.
  if (confirmed != 1) return;
  const LobbyMapEntry& entry = m_Levels[static_cast<std::size_t>(level)];
  m_Beacon.SetLevelName(Narrow(entry.caption).c_str());
  m_Beacon.SetServerName(name.c_str());
  m_Beacon.SetPlayerLimit(entry.maxPlayers);
  m_BeaconPlayers.clear();
  if (m_OnlineCheck && m_OnlineCheck->GetCheck()) {
    const int error = m_Beacon.StartReporting();
    if (error != 0) {
      m_Box(UiString("ListingErrorTitle"), Wide(GetReportingErrorText(error)), 1);
      // Leaves before m_GameCreated is set and the level list is locked, so the host can clear the
      // check box or try again with the same button.
      return;
    }
  }
  SetDisabled(m_OnlineCheck, true);
  g_Kernel->GetEngineCfg().m_netGameName.SetValue(name.c_str());
  if (m_Ok) m_Ok->SetCaption(UiString("StartNetGame"));
  AddChatLine(UiString("NetClientWait"));
  // From here the Ok button means start, and the UpdateStartButton call below begins to wait for a
  // full game.
  m_GameCreated = true;
  m_GameName = name.c_str();
  m_BeaconPlayers.push_back(std::string(m_LocalName.c_str()) + " (" + m_MageName.c_str() + ")");
  m_Beacon.SetPlayers(m_BeaconPlayers);
  SetDisabled(m_LevelsBox, true);
  UpdateStartButton();
}

void NetLobbyDlg::StartGame() {
  CSimplePacket start;
  start.hdr.Command = NET_START_LEVEL;
  // The peers are told before BeginLevel stops listening and closes the lobby.
  if (m_Net) m_Net->SendToPeers(&start.hdr, -1, -1);
  BeginLevel();
}

void NetLobbyDlg::BeginLevel() {
  if (m_Net) {
    // Ends listening for new connections, then puts the current peers in the connected state
    // before the level begins.
    m_Net->GetSocket().StopListening();
    for (int i = 0; i < m_Net->GetPeerCount(); ++i) m_Net->GetPeer(i).state = PEER_CONNECTED;
  }
  Close(RESULT_START);
}

void NetLobbyDlg::Close(int32_t result) {
  // Keeps the result for ClosingResult, which reports 0 until this point.
  m_Closing = result;
  CloseModal(result);
}

void NetLobbyDlg::Leave() {
  // The farewell goes out before the window closes and is skipped when the manager is already
  // stopped.
  if (m_Net && m_Net->GetMode() != SmartNetManager::MODE_STOPPED) {
    SendText(NET_DELETE_USER, m_Net->GetLocalName(), nullptr, -1, -1);
  }
  Close(RESULT_LEFT);
}

void NetLobbyDlg::SendText(uint8_t command, const std::string& text, const plat::NetAddress* address, int32_t target,
                           int32_t excluded) {
  if (!m_Net) return;
  const CTextPacket packet = lobby_text::MakeText(command, text, address);
  m_Net->SendToPeers(&packet.hdr, target, excluded);
}
