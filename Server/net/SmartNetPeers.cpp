// The peers of the net manager: connections and the handshake, removal, names, the start
// of a network game and the save of the local queues.
#include <tinyxml.h>

#include <cstring>
#include <string>

#include "Server/net/NetQueueText.h"
#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/PacketReader.h"
#include "core/Hooks.h"
#include "core/Log.h"
#include "platform/clock/Clock.h"
#include "platform/sysinfo/SystemInfo.h"

// A null address accepts a waiting connection, another one is connected to. Ids count up from 1,
// so 0 stays the local player's.
bool SmartNetManager::AddConnection(const plat::NetAddress* address) {
  uint32_t connection = 0;
  const plat::NetAddress* entry = m_socket.AcceptOrConnect(address, &connection);
  m_lastSocketError = m_socket.GetLastError();
  if (!entry) return false;
  ++m_connectionCounter;
  AppendPeer(m_connectionCounter, entry, connection);
  return true;
}

// The connect request carries the banner that the host compares; the reply leaves that text empty.
// The flush sends it now, without waiting for the frame's end.
void SmartNetManager::SendHandshake(int index, uint8_t command) {
  CTextPacket text;
  text.hdr.Command = command;
  WritePacketText(text.Text1, command == CMD_CONNECT ? GetNetBanner(m_settings.checkVersion) : "");
  WritePacketTextPair(text.Text2, GetLocalName(), m_localMageName.c_str());
  SendToPeer(index, &text.hdr, false);
  FlushPeer(index);
}

void SmartNetManager::StoreHandshakeNames(NetPeer& peer, const CTextPacket& text) {
  std::string_view name;
  std::string_view mage;
  ReadPacketTextPair(text.Text2, name, mage);
  peer.name = std::string(name).c_str();
  peer.mageName = std::string(mage).c_str();
}

// On a host, each call accepts at most one new connection and finishes at most one handshake,
// returning that peer's id or -1.
int SmartNetManager::Connect(const char* host, uint16_t port, int32_t& peerId) {
  if (m_mode == MODE_CLIENT) return ConnectToHost(host, port, peerId);
  if (m_mode != MODE_HOST) return -1;
  // Whoever knocks becomes a peer in its handshake; it is served on this and later calls.
  if (AddConnection(nullptr)) {
    NetPeer& fresh = *m_peers.back();
    fresh.handshaking = true;
    fresh.handshakeDeadline = Now() + HANDSHAKE_MS;
  }
  return AdvanceHandshakes(peerId);
}

// Takes the first record of a handshaking peer as its connect request. A valid one gives its names
// to the peer, is answered and yields the id; other peers' requests wait in their queues for the
// next call.
int SmartNetManager::AdvanceHandshakes(int32_t& peerId) {
  ExpireHandshakes();
  bool waiting = false;
  for (const auto& p : m_peers) waiting = waiting || p->handshaking;
  if (!waiting) return -1;
  while (Poll()) {
  }
  for (std::size_t i = 0; i < m_peers.size(); ++i) {
    NetPeer& peer = *m_peers[i];
    if (!peer.handshaking || peer.incoming.Empty()) continue;
    SimpleNetPacket* request = peer.incoming.Pop();
    if (m_log.Level() == 1) m_log.WritePacket(NetPacketLog::RECEIVE, request);
    const auto* text = PacketAs<CTextPacket>(request, static_cast<std::size_t>(GetPacketSize(request)));
    const bool valid = text && request->Command == CMD_CONNECT &&
                       PacketTextView(text->Text1) == GetNetBanner(m_settings.checkVersion);
    if (!valid) {
      VOK_LOGF(LOG_INFO, "Refused peer %d: its first packet is not a connect request with this build's banner",
               peer.id);
      VOK_FREE(request);
      RemovePeer(static_cast<int>(i), false);
      // The removal shifted the peers behind this index, so the scan stops and the rest wait for
      // the next call.
      return -1;
    }
    StoreHandshakeNames(peer, *text);
    VOK_FREE(request);
    peer.handshaking = false;
    SendHandshake(static_cast<int>(i), CMD_CONNECT_REPLY);
    peer.state = PEER_READY;
    peerId = peer.id;
    return peer.id;
  }
  return -1;
}

// The signed difference works across the clock's wrap: with a deadline of 5000, a time of 4999
// gives -1 and waits, 5000 gives 0 and expires.
void SmartNetManager::ExpireHandshakes() {
  const uint32_t now = Now();
  for (std::size_t i = 0; i < m_peers.size();) {
    const NetPeer& peer = *m_peers[i];
    if (peer.handshaking && static_cast<int32_t>(now - peer.handshakeDeadline) >= 0) {
      VOK_LOGF(LOG_INFO, "Peer %d did not introduce itself in time", peer.id);
      RemovePeer(static_cast<int>(i), false);
      // No increment: the next peer has moved into this slot.
      continue;
    }
    ++i;
  }
}

// Blocks until the reply or the deadline. TakeConnectReply removes the peer when it gives up, and
// the empty list ends the loop.
int SmartNetManager::ConnectToHost(const char* host, uint16_t port, int32_t& peerId) {
  if (!BeginConnect(host, port)) return -1;
  while (!m_peers.empty()) {
    const int id = TakeConnectReply(host, peerId);
    if (id >= 0) return id;
    plat::SleepMs(1);
  }
  return -1;
}

int SmartNetManager::ConnectWithoutWait(const char* host, uint16_t port, int32_t& peerId) {
  if (m_mode != MODE_CLIENT) return Connect(host, port, peerId);
  if (m_peers.empty() && !BeginConnect(host, port)) return -1;
  return TakeConnectReply(host, peerId);
}

bool SmartNetManager::BeginConnect(const char* host, uint16_t port) {
  plat::NetAddress address;
  if (!plat::ResolveHost(host, port, address)) return false;
  if (!AddConnection(&address)) return false;
  // handshaking is not set here as it is on a host, so the deadline is left for TakeConnectReply
  // to check.
  m_peers.back()->handshakeDeadline = Now() + HANDSHAKE_MS;
  SendHandshake(static_cast<int>(m_peers.size()) - 1, CMD_CONNECT);
  return true;
}

int SmartNetManager::TakeConnectReply(const char* host, int32_t& peerId) {
  if (m_peers.empty()) return -1;
  NetPeer* server = m_peers.front().get();
  if (server->state == PEER_READY) return peerId = server->id;
  BeginReads();
  FlushPeer(0);
  Poll();
  // The reply is taken out of the queue; whatever came before or after it stays in order.
  const int count = server->state == PEER_BROKEN ? 0 : static_cast<int>(server->incoming.Size());
  // The count is fixed beforehand because records go back to the same queue. From A, reply, B the
  // rounds leave first reply, B, A, then B, A, then A, B.
  for (int k = 0; k < count; ++k) {
    SimpleNetPacket* p = server->incoming.Pop();
    const auto* text = PacketAs<CTextPacket>(p, static_cast<std::size_t>(GetPacketSize(p)));
    if (server->state != PEER_READY && p->Command == CMD_CONNECT_REPLY && text) {
      if (m_log.Level() == 1) m_log.WritePacket(NetPacketLog::RECEIVE, p);
      StoreHandshakeNames(*server, *text);
      server->state = PEER_READY;
      VOK_FREE(p);
      continue;
    }
    server->incoming.Push(p, false);
  }
  if (server->state == PEER_READY) return peerId = server->id;
  // A broken connection does not wait for the deadline. The removal below empties m_peers, which
  // lets ConnectWithoutWait begin again.
  if (server->state != PEER_BROKEN && static_cast<int32_t>(Now() - server->handshakeDeadline) < 0) return -1;
  VOK_LOGF(LOG_INFO, "No answer from %s to the connect request", host ? host : "");
  RemovePeer(0, false);
  return -1;
}

bool SmartNetManager::RemovePeer(int index, bool notify) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_peers.size()) return false;
  NetPeer& peer = *m_peers[static_cast<std::size_t>(index)];
  if (notify && peer.state != PEER_BROKEN && (peer.id != 0 || m_mode == MODE_CLIENT)) {
    // Behind what the peer is still owed: written on its own it could land inside a record
    // that an earlier write left half sent. What the socket does not take goes with it.
    CSimplePacket notice;
    notice.hdr.Command = m_mode == MODE_CLIENT ? CNT_CMD_QUITGAME : SRV_CMD_QUITGAME;
    // SendToPeer is avoided since it would break a peer with a full queue; here the notice is then
    // left out and the queue still flushed.
    if (peer.outgoing.PushCopy(&notice.hdr)) peer.queuedBytes += sizeof(notice);
    FlushPeer(index);
  }
  if (peer.id != 0 || m_mode == MODE_CLIENT) m_socket.RemoveConnection(peer.connection);
  // Erasing destroys the NetPeer, so references to it must not be used afterwards, and the indexes
  // behind it shift down by one.
  m_peers.erase(m_peers.begin() + index);
  if (m_nextQueued >= m_peers.size()) m_nextQueued = 0;
  if (m_nextRead >= m_peers.size()) m_nextRead = 0;
  return true;
}

bool SmartNetManager::RemovePeerById(int32_t id, bool notify) {
  int index = -1;
  if (!FindPeer(id, index)) return false;
  return RemovePeer(index, notify);
}

// Removes peers from the back, with a quit notice to the remote ones, before the socket closes.
// The mode changes after that because RemovePeer uses it to pick the quit command and to decide
// whether a connection must go.
bool SmartNetManager::Disconnect() {
  while (m_peers.size() >= 2) RemovePeer(static_cast<int>(m_peers.size()) - 1, true);
  if (m_peers.size() == 1 && (m_peers[0]->id != 0 || m_mode == MODE_CLIENT)) RemovePeer(0, true);
  m_peers.clear();
  m_startRequested = 0;
  m_serverToClient.Clear();
  m_clientToServer.Clear();
  m_holding.Clear();
  m_receiveBuffer.clear();
  m_receiveBuffer.shrink_to_fit();
  m_socket.Close();
  m_mode = MODE_STOPPED;
  m_wouldBlock = 0;
  return true;
}

void SmartNetManager::ClearQueues() {
  m_clientToServer.Clear();
  m_serverToClient.Clear();
  m_holding.Clear();
  for (auto& p : m_peers) {
    p->incoming.Clear();
    ClearOutgoing(*p);
  }
  m_startRequested = 0;
}

// A record the socket took in part stays until its rest is written: cut short, it would
// leave the peer's stream inside a record for good.
void SmartNetManager::ClearOutgoing(NetPeer& peer) {
  if (peer.headSent == 0) {
    peer.outgoing.Clear();
    peer.queuedBytes = 0;
    return;
  }
  // headSent stays as it is. A 60-byte front packet with 30 bytes sent counts as 60, since
  // FlushPeer subtracts the whole size when it leaves.
  peer.outgoing.KeepFront();
  peer.queuedBytes = static_cast<std::size_t>(GetPacketSize(peer.outgoing.Front()));
}

NetPeer* SmartNetManager::FindPeer(int32_t id, int& index) {
  for (std::size_t i = 0; i < m_peers.size(); ++i) {
    if (m_peers[i]->id != id) continue;
    index = static_cast<int>(i);
    return m_peers[i].get();
  }
  index = -1;
  return nullptr;
}

int SmartNetManager::FindBrokenPeer() const {
  for (std::size_t i = 0; i < m_peers.size(); ++i) {
    if (m_peers[i]->state == PEER_BROKEN) return static_cast<int>(i);
  }
  return -1;
}

// For id 0 the name can still be empty, as GetLocalName is what fills it in. For a peer the
// pointer leads into its own string and ends with the peer.
const char* SmartNetManager::GetPeerName(int32_t id) const {
  if (id == 0) return m_localName.c_str();
  for (const auto& p : m_peers) {
    if (p->id == id) return p->name.c_str();
  }
  return "";
}

const char* SmartNetManager::GetPeerMageName(int32_t id) const {
  if (id == 0) return m_localMageName.c_str();
  for (const auto& p : m_peers) {
    if (p->id == id) return p->mageName.c_str();
  }
  return "";
}

// Null or empty text makes the next GetLocalName fall back to the computer's name, cut to 15
// characters.
void SmartNetManager::SetLocalName(const char* text) { m_localName = text ? text : ""; }

const char* SmartNetManager::GetLocalName() {
  if (m_localName.length() == 0) m_localName = plat::ComputerName().substr(0, 15).c_str();
  return m_localName.c_str();
}

void SmartNetManager::GetBusyPeerNames(CStr& text) const {
  std::string names;
  for (const auto& p : m_peers) {
    if (p->outgoing.Empty()) continue;
    names += p->name.c_str();
    names += ", ";
  }
  text = names.c_str();
}

// Can be called repeatedly: the flag is set at once, but a client sends only when more than
// START_REQUEST_MS has passed. Start sets the time too, so after a start at 5000 the first request
// goes at 6001 or later.
void SmartNetManager::SendStartRequest() {
  m_startRequested = 1;
  if (m_mode != MODE_CLIENT || m_peers.empty()) return;
  if (Now() - m_lastStartRequest <= START_REQUEST_MS) return;
  CSimplePacket request;
  request.hdr.Command = CNT_CMD_STARTGAME;
  SendToPeers(&request.hdr, m_peers[0]->id, -1);
  FlushPeer(0);
  m_lastStartRequest = Now();
}

namespace {
// Looks without taking, so the record stays in the queue for whoever receives it later.
bool HoldsCommand(const PacketQueue& queue, uint8_t command) {
  for (std::size_t i = 0; i < queue.Size(); ++i) {
    if (queue.At(i)->Command == command) return true;
  }
  return false;
}
}  // namespace

// A host or local game needs no permission to start. A client waits for the host's command, which
// this check leaves in the queue.
bool SmartNetManager::HasStartGame() {
  if (m_mode == MODE_STOPPED || m_peers.empty()) return false;
  if (m_mode != MODE_CLIENT) return true;
  while (Poll()) {
  }
  return HoldsCommand(m_peers[0]->incoming, SRV_CMD_STARTGAME);
}

bool SmartNetManager::IsWaitingForPeers() {
  if (m_mode == MODE_STOPPED || m_peers.empty()) return false;
  if (m_mode == MODE_CLIENT) return m_peers[0]->state != PEER_READY;
  // The local player has nothing to answer and counts as ready.
  m_peers[0]->state = PEER_READY;
  for (std::size_t i = 1; i < m_peers.size(); ++i) {
    // Peers in their handshake do not hold up the start, nor do broken ones.
    if (m_peers[i]->state == PEER_CONNECTED && !m_peers[i]->handshaking) return true;
  }
  return false;
}

bool SmartNetManager::CheckAllStarted() {
  if (m_mode == MODE_STOPPED) return false;
  if (m_mode == MODE_CLIENT) {
    SendStartRequest();
    if (!HasStartGame()) return false;
    m_peers[0]->state = PEER_READY;
    return true;
  }
  while (NetPeer* peer = Poll()) {
    // Leaving PEER_CONNECTED is what ends the wait for this peer in IsWaitingForPeers.
    if (HoldsCommand(peer->incoming, CNT_CMD_STARTGAME) && peer->state != PEER_BROKEN) peer->state = PEER_ASKED_START;
  }
  // Must precede IsWaitingForPeers, which would overwrite the broken state with PEER_READY.
  if (!m_peers.empty() && m_peers[0]->state == PEER_BROKEN) return true;
  return !IsWaitingForPeers();
}

// Gives -1 as long as one peer is PEER_READY, otherwise the number of peers, which is 0 for an
// empty list.
int SmartNetManager::CheckStartedPeers() const {
  for (const auto& p : m_peers) {
    if (p->state == PEER_READY) return -1;
  }
  return static_cast<int>(m_peers.size());
}

void SmartNetManager::PrintStatistics(CStr& text, const char* separator) const {
  text = m_stats.Print(Now(), separator).c_str();
}

// An empty queue writes no attribute, which Load takes as an empty queue.
void SmartNetManager::Save(TiXmlElement* element) const {
  if (!element) return;
  std::string text;
  if (!m_clientToServer.Empty()) {
    SavePacketQueue(m_clientToServer, text);
    element->SetAttribute("ClientBuffer", text);
  }
  if (!m_serverToClient.Empty()) {
    text.clear();
    SavePacketQueue(m_serverToClient, text);
    element->SetAttribute("ServerBuffer", text);
  }
}

// Both queues are emptied first, so a null element or a missing attribute leaves them empty
// instead of keeping old packets.
void SmartNetManager::Load(const TiXmlElement* element) {
  m_clientToServer.Clear();
  m_serverToClient.Clear();
  if (!element) return;
  // The host runs the local queue as its own player's commands, all in the first frame: it
  // holds no more than a peer may hand out in one.
  if (const char* text = element->Attribute("ClientBuffer")) LoadPacketQueue(m_clientToServer, text, m_settings.frameRecords);
  if (const char* text = element->Attribute("ServerBuffer")) LoadPacketQueue(m_serverToClient, text);
}
