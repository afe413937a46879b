// The lobby's network work: connecting, welcoming a new player on the host, and the lobby
// messages of the players.
#include <algorithm>
#include <string_view>

#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/ChatText.h"
#include "Server/net/packets/PacketReader.h"
#include "core/Hooks.h"
#include "core/Log.h"
#include "engine/ui/StringsListBoxWnd.h"
#include "engine/ui/WndStation.h"
#include "viskor/menus/LobbyText.h"
#include "viskor/menus/NetLobbyDlg.h"

using lobby_text::Clean;
using lobby_text::Narrow;
using lobby_text::Wide;

namespace {

// Ignored messages logged per lobby; a peer that keeps sending them does not fill the log.
constexpr int kIgnoredLogLines = 20;

bool SameHostAndPort(const plat::NetAddress& a, const plat::NetAddress& b) { return a.port == b.port && a.addr == b.addr; }

CStrW AddUserLine(const CStrW& row) {
  WndStation* station = GetWndStation();
  return lobby_text::PutValue(station ? station->GetString(CStr("NetAddUser")) : CStrW(), row);
}

// The view owns no text: it may be used only while the packet lives, and DrainMessages frees the
// packet right after HandleMessage.
std::string_view FirstText(const CTextPacket& packet) { return PacketTextView(packet.Text1); }

}  // namespace

// Until the game is created, neither the network nor the base window is stepped.
int NetLobbyDlg::Update(uint32_t time, uint32_t elapsed) {
  if (!m_GameCreated) return 1;
  if (m_Net) StepNetwork();
  return ModalWnd::Update(time, elapsed);
}

void NetLobbyDlg::StepNetwork() {
  // Once the dialog is closing, nothing more is sent or read here, so a late message cannot change
  // how the lobby ended.
  if (m_Closing != 0) return;
  if (m_Net->GetMode() == SmartNetManager::MODE_STOPPED) m_Net->Start(m_Mode);
  // The lobby's update is the manager's frame: its reads and what waits to be written.
  m_Net->FlushPeerQueues();
  int32_t peerId = -1;
  if (m_Mode == MODE_SERVER) {
    m_Beacon.Update();
    // At most one newcomer is welcomed per update, and before messages are read, so its row and
    // address are in place when its first message is handled.
    if (m_Net->Connect(m_HostAddress.c_str(), m_Settings.defaultPort, peerId) != -1) Welcome(peerId);
  } else if (!m_Joined) {
    // The client tries again at each update until an attempt gives zero or more; m_Joined then
    // keeps it from connecting twice.
    m_Joined = m_Net->ConnectWithoutWait(m_HostAddress.c_str(), m_Settings.defaultPort, peerId) >= 0;
  }
  if (m_Net->GetPeerCount() > 0 && (m_Mode == MODE_SERVER || m_Joined)) DrainMessages();
}

// The cap keeps a busy peer from holding up the frame; what is left waits for the next update.
void NetLobbyDlg::DrainMessages() {
  for (int n = 0; n < kMessagesPerFrame; ++n) {
    SimpleNetPacket* packet = nullptr;
    int32_t sender = -1;
    const int size = m_Net->Receive(packet, &sender, true);
    if (size <= 0 || !packet) break;
    const bool more = HandleMessage(*packet, size, sender);
    // The loop owns the received packet, so a handler must copy whatever it keeps.
    VOK_FREE(packet);
    if (!more) break;
  }
}

// The newcomer first gets the rows and the chosen level as they stand; its own row joins the box
// after that, so the loop does not send it back. Row, address and beacon entry are appended
// together, because RemovePlayer finds them by position.
void NetLobbyDlg::Welcome(int32_t peerId) {
  UpdateStartButton();
  const int rows = m_PlayersBox ? m_PlayersBox->GetLineCount() : 0;
  // The rows of the players here, each with the address the host knows it by (the host's own
  // none), so that the newcomer can drop a row when its player leaves.
  for (int r = 0; r < rows; ++r) {
    const plat::NetAddress none;
    // Row r takes address r - 1: with the host and two players here, row 2 takes entry 1. Testing
    // r == 0 first keeps the index from going below zero.
    const plat::NetAddress& address =
        r == 0 || static_cast<std::size_t>(r - 1) >= m_PeerAddresses.size() ? none : m_PeerAddresses[static_cast<std::size_t>(r - 1)];
    SendText(NET_ADD_USER, Narrow(m_PlayersBox->m_lines[static_cast<std::size_t>(r)].text), &address, peerId, -1);
  }
  SendText(NET_SELECT_LEVEL, m_SelectedLevel.c_str(), nullptr, peerId, -1);
  int index = -1;
  const NetPeer* peer = m_Net->FindPeer(peerId, index);
  const char* mage = peerId == 0 ? m_MageName.c_str() : (peer ? peer->mageName.c_str() : "Player1");
  const std::string row = Clean(m_Net->GetPeerName(peerId)) + " (" + Clean(mage) + ")";
  AddChatLine(AddUserLine(Wide(row)));
  const plat::NetAddress address = peer ? peer->address : plat::NetAddress();
  SendText(NET_ADD_USER, row, &address, -1, peerId);
  AddPlayerRow(Wide(row));
  m_PeerAddresses.push_back(address);
  m_BeaconPlayers.push_back(row);
  m_Beacon.SetPlayers(m_BeaconPlayers);
  UpdateStartButton();
}

// A client takes the first peer of its list as the host. In server mode the answer is false for
// any sender, which makes HandleMessage refuse the host-only commands there.
bool NetLobbyDlg::FromHost(int32_t sender) {
  return m_Mode == MODE_CLIENT && m_Net->GetPeerCount() > 0 && m_Net->GetPeer(0).id == sender;
}

void NetLobbyDlg::IgnoreMessage(const SimpleNetPacket& packet, int32_t sender, const char* why) {
  if (m_IgnoredLogged >= kIgnoredLogLines) return;
  ++m_IgnoredLogged;
  VOK_LOGF(LOG_INFO, "NetLobbyDlg: ignored %s from peer %d: %s", GetCommandName(packet.Command), sender, why);
}

// False tells DrainMessages to stop reading, because the level begins or the host has left.
// Ignored and unknown messages give true, so they do not hold up the ones behind them.
bool NetLobbyDlg::HandleMessage(const SimpleNetPacket& packet, int size, int32_t sender) {
  const auto* text = PacketAs<CTextPacket>(&packet, static_cast<std::size_t>(size));
  const bool hostOnly = packet.Command == NET_ADD_USER || packet.Command == NET_SELECT_LEVEL ||
                        packet.Command == NET_START_LEVEL;
  if (hostOnly && !FromHost(sender)) {
    IgnoreMessage(packet, sender, "only the host sends it");
    return true;
  }
  switch (packet.Command) {
    case CMD_TEXT_MESSAGE:
      if (text) OnChatMessage(*text, sender);
      return true;
    case NET_ADD_USER:
      if (text) OnAddUser(*text);
      return true;
    // Not among the host-only commands, since a leaving player sends it to the host; OnDeleteUser
    // checks the sender itself.
    case NET_DELETE_USER: return !text || OnDeleteUser(*text, sender);
    case NET_SELECT_LEVEL:
      if (text) OnSelectLevel(*text);
      return true;
    case NET_START_LEVEL:
      BeginLevel();
      return false;
    default: return true;
  }
}

// Chat runs through the host: a client shows only what the host sends, as it comes, while the host
// puts the sender's name in front before showing and relaying the line.
void NetLobbyDlg::OnChatMessage(const CTextPacket& packet, int32_t sender) {
  if (m_Mode == MODE_CLIENT) {
    if (FromHost(sender)) AddChatLine(Wide(Clean(FirstText(packet))));
    return;
  }
  // The line goes on under the name the host knows its sender by, whatever the line says.
  const std::string line = chat_text::Relayed(FirstText(packet), Clean(m_Net->GetPeerName(sender)) + ": ");
  AddChatLine(Wide(line));
  SendText(CMD_TEXT_MESSAGE, line, nullptr, -1, sender);
}

// Row and address are appended in the same step, so that the positions RemovePlayer counts on stay
// matched.
void NetLobbyDlg::OnAddUser(const CTextPacket& packet) {
  const CStrW row = Wide(Clean(FirstText(packet)));
  AddPlayerRow(row);
  AddChatLine(AddUserLine(row));
  m_PeerAddresses.push_back(lobby_text::ReadAddress(packet));
  UpdateStartButton();
}

// Address entry i belongs to row i + 1 and, on the host, to beacon entry i + 1, as row 0 has no
// address entry. An address not in the list changes nothing.
void NetLobbyDlg::RemovePlayer(const plat::NetAddress& address) {
  const auto found = std::find_if(m_PeerAddresses.begin(), m_PeerAddresses.end(),
                                  [&](const plat::NetAddress& a) { return SameHostAndPort(a, address); });
  if (found == m_PeerAddresses.end()) return;
  const auto i = static_cast<int32_t>(found - m_PeerAddresses.begin());
  if (m_PlayersBox && m_PlayersBox->RemoveLine(i + 1)) {
    // With rows 0 to 2, removing entry 1 takes row 2 away and leaves two rows; a selection of 2 is
    // then past the end and moves to 1.
    if (m_PlayersBox->GetSelected() >= m_PlayersBox->GetLineCount()) m_PlayersBox->SetSelected(i);
    m_PlayersBox->UpdateScrollBars();
  }
  m_PeerAddresses.erase(found);
  if (m_Mode == MODE_SERVER && static_cast<std::size_t>(i + 1) < m_BeaconPlayers.size()) {
    m_BeaconPlayers.erase(m_BeaconPlayers.begin() + i + 1);
    m_Beacon.SetPlayers(m_BeaconPlayers);
  }
}

// The packet is a copy because the host writes into it the address it knows the sender by.
// Whatever address a player sends, it can thus take only itself off the list.
bool NetLobbyDlg::OnDeleteUser(CTextPacket packet, int32_t sender) {
  if (m_Mode == MODE_SERVER) {
    int index = -1;
    const NetPeer* peer = m_Net->FindPeer(sender, index);
    lobby_text::WriteAddress(packet, peer ? peer->address : plat::NetAddress());
    m_Net->SendToPeers(&packet.hdr, -1, sender);
  } else if (!FromHost(sender)) {
    return true;
  }
  const plat::NetAddress address = lobby_text::ReadAddress(packet);
  RemovePlayer(address);
  if (m_Mode == MODE_SERVER) {
    // The peer is dropped last, since its address had to be looked up first.
    m_Net->RemovePeerById(sender, true);
    UpdateStartButton();
    return true;
  }
  const plat::NetAddress& host = m_Net->GetPeer(0).address;
  // News of another player ends here. The host's own address, or a zero one, means that the host
  // has left, which closes the lobby.
  if (!SameHostAndPort(address, host) && !plat::IsZeroAddress(address)) return true;
  m_Net->RemovePeer(0, true);
  m_ServerClosed = true;
  Close(RESULT_LEFT);
  return false;
}

// The level is looked up by its exact name in this player's own list, whose index also serves the
// list box. An unknown name leaves the selection as it was.
void NetLobbyDlg::OnSelectLevel(const CTextPacket& packet) {
  const std::string_view name = FirstText(packet);
  for (std::size_t i = 0; i < m_Levels.size(); ++i) {
    if (std::string_view(m_Levels[i].name.c_str()) != name) continue;
    if (m_LevelsBox && static_cast<int32_t>(i) < m_LevelsBox->GetLineCount()) m_LevelsBox->SetSelected(static_cast<int32_t>(i));
    ShowLevel(static_cast<int32_t>(i));
    return;
  }
}
