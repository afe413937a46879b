/*
 * Starts the manager and takes outgoing packets from their caller to the local queue or the
 * sockets. Send copies a packet for the local player into m_serverToClient and, on a host, goes
 * through QueueToPeers and SendToPeer, which append copies to the peers' outgoing queues.
 * FlushPeer writes those queues, either at once or in the frame's FlushPeerQueues.
 * ThrottlePosition may hold an update back, and ReleaseHeldUpdates sends it when due. BreakPeer
 * marks a failed peer but leaves it in m_peers, so indexes stay valid while packets are sent.
 */
#include "Server/net/SmartNetManager.h"

#include <cmath>
#include <cstring>

#include "core/Hooks.h"
#include "core/Log.h"
#include "platform/clock/Clock.h"

SmartNetManager* SmartNetManager::g_NetManager = nullptr;

// Held updates are clones that the peer owns through raw pointers, so erasing the map alone would
// leak them.
void NetPeer::DropHeld() {
  for (auto& [key, update] : held) VOK_FREE(update.packet);
  held.clear();
}

NetPeer::~NetPeer() { DropHeld(); }

SmartNetManager::SmartNetManager(const NetSettings& settings, Clock clock, const std::string& logFolder)
    : m_settings(settings),
      m_clock(clock ? std::move(clock) : Clock(plat::MillisecondClock)),
      m_serverToClient(IsLeftOutOfLocalSave),
      m_clientToServer(IsLeftOutOfLocalSave),
      m_townDelay(settings.townDelay),
      m_lairDelay(settings.lairDelay) {
  m_logStart = Now();
  m_log.Open(settings.logging, logFolder);
}

SmartNetManager::~SmartNetManager() {
  if (m_log.Level() != 0) m_log.Close((Now() - m_logStart) / 1000);
  Disconnect();
}

void SmartNetManager::AppendPeer(int32_t id, const plat::NetAddress* address, uint32_t connection) {
  auto peer = std::make_unique<NetPeer>(m_settings.queueLimit);
  peer->id = id;
  peer->connection = connection;
  if (address) peer->address = *address;
  m_peers.push_back(std::move(peer));
}

bool SmartNetManager::Start(int32_t mode) {
  m_wouldBlock = 0;
  m_holding.Clear();
  m_clientToServer.Clear();
  m_serverToClient.Clear();
  m_lastStartRequest = Now();
  m_startRequested = 0;
  if (m_mode != MODE_STOPPED) Disconnect();
  // With any other mode, MODE_STOPPED included, the manager stays stopped and that counts as
  // success.
  if (mode != MODE_LOCAL && mode != MODE_HOST && mode != MODE_CLIENT) return true;
  if (mode == MODE_LOCAL) {
    AppendPeer(0, nullptr, 0);
    m_mode = MODE_LOCAL;
    return true;
  }
  if (m_receiveBuffer.empty()) m_receiveBuffer.resize(RECEIVE_BUFFER);
  if (!m_socket.Open(mode, m_settings.defaultPort)) {
    VOK_LOGF(LOG_INFO, "Cannot open the network socket on port %u (%u)", m_settings.defaultPort,
             m_socket.GetLastError());
    // A failed start leaves nothing behind.
    m_peers.clear();
    m_receiveBuffer.clear();
    m_receiveBuffer.shrink_to_fit();
    m_mode = MODE_STOPPED;
    return false;
  }
  if (mode == MODE_HOST) AppendPeer(0, nullptr, 0);
  m_mode = mode;
  return true;
}

// Returns 0 or RESULT_WOULD_BLOCK; a target that is not found also gives 0. Target 0 is the local
// player, -1 everyone.
int SmartNetManager::Send(int32_t target, const SimpleNetPacket* packet, int32_t excludeId) {
  if ((target == -1 || target == 0) && excludeId != 0) {
    if (target == 0 && ThrottlePosition(packet, 0)) return 0;
    if (m_mode == MODE_LOCAL) {
      m_sentBytes += GetPacketSize(packet);
      if (m_log.Level() == 1) m_log.WritePacket(NetPacketLog::SEND, packet);
    }
    if (m_settings.debug > 0 && m_stats.IsOn()) CountPacket(packet, true);
    m_serverToClient.PushCopy(packet);
  }
  if (target == 0 || m_mode != MODE_HOST) return 0;
  if (QueueToPeers(packet, target, excludeId) != RESULT_WOULD_BLOCK) return 0;
  m_wouldBlock = 1;
  return RESULT_WOULD_BLOCK;
}

bool SmartNetManager::ExcludedFromBroadcast(const NetPeer& peer, int32_t excludeId) const {
  // A peer still in its handshake hears only what is sent to it by id.
  return peer.id == 0 || peer.id == excludeId || peer.handshaking;
}

int SmartNetManager::SendToPeers(const SimpleNetPacket* packet, int32_t target, int32_t excludeId) {
  int result = QueueToPeers(packet, target, excludeId);
  if (result == RESULT_NOT_STARTED || result == RESULT_NO_PEER || target == 0) return result;
  // Its callers (the lobby) run no frame that would write the queues: it goes now.
  for (std::size_t i = 0; i < m_peers.size(); ++i) {
    const NetPeer& peer = *m_peers[i];
    if (peer.outgoing.Empty() || peer.blocked || (target != -1 && peer.id != target)) continue;
    if (peer.id == 0 && m_mode != MODE_CLIENT) continue;
    if (FlushPeer(static_cast<int>(i)) == RESULT_WOULD_BLOCK) result = RESULT_WOULD_BLOCK;
  }
  return result;
}

int SmartNetManager::QueueToPeers(const SimpleNetPacket* packet, int32_t target, int32_t excludeId) {
  if (m_mode == MODE_STOPPED) return RESULT_NOT_STARTED;
  if (target == 0) return 0;
  if (target == -1) {
    int total = 0;
    bool blocked = false;
    for (std::size_t i = 0; i < m_peers.size(); ++i) {
      if (ExcludedFromBroadcast(*m_peers[i], excludeId)) continue;
      const int r = SendToPeer(static_cast<int>(i), packet, true);
      if (r == RESULT_WOULD_BLOCK) blocked = true;
      else total += r;
    }
    // One blocked peer outweighs the total: two peers taking 40 bytes give 80, but -3 if either is
    // blocked.
    return blocked ? RESULT_WOULD_BLOCK : total;
  }
  int index = -1;
  if (!FindPeer(target, index)) return RESULT_NO_PEER;
  return SendToPeer(index, packet, true);
}

// Appends a copy for one peer and returns its length, 0 if throttled, RESULT_WOULD_BLOCK if the
// socket is blocked or -1 if the peer is broken.
int SmartNetManager::SendToPeer(int index, const SimpleNetPacket* packet, bool checkThrottle) {
  NetPeer& peer = *m_peers[static_cast<std::size_t>(index)];
  if (peer.state == PEER_BROKEN) return -1;
  m_lastSocketError = 0;
  if (checkThrottle && ThrottlePosition(packet, index)) return 0;
  if (m_stats.IsOn()) CountPacket(packet, true);
  if (m_log.Level() == 1) m_log.WritePacket(NetPacketLog::SEND, packet);
  const int length = GetPacketSize(packet);
  if (length == 0) return 0;
  // This command is turned away while the peer is blocked. Other commands are queued and still
  // return RESULT_WOULD_BLOCK, so that result alone does not mean the packet was refused.
  if (peer.blocked && packet->Command == CMD_FLOOD_ENTER) return RESULT_WOULD_BLOCK;
  if (peer.outgoing.Full()) {
    BreakPeer(peer, "it does not read and its queue is full");
    return -1;
  }
  // The stall clock starts with the first packet waiting. Left at the last write, a peer idle for
  // minutes would be dropped by WriteQueued the first time its socket blocks.
  if (peer.outgoing.Empty()) peer.lastAccepted = Now();
  peer.outgoing.PushCopy(packet);
  peer.queuedBytes += static_cast<std::size_t>(length);
  m_sentBytes += length;
  if (peer.blocked) return RESULT_WOULD_BLOCK;
  if (peer.queuedBytes >= FLUSH_BYTES) {
    const int r = FlushPeer(index);
    if (r == -1) return -1;
  }
  return length;
}

// headSent is how much of the front packet already went out, so each write starts at that offset.
// With packets of 40 and 60 bytes and 70 taken, the first leaves, headSent becomes 30 and
// queuedBytes falls from 100 to 60, still counting the whole second packet.
int SmartNetManager::FlushPeer(int index) {
  NetPeer& peer = *m_peers[static_cast<std::size_t>(index)];
  if (peer.state == PEER_BROKEN) return -1;
  while (!peer.outgoing.Empty()) {
    const std::size_t offset = static_cast<std::size_t>(peer.headSent);
    const plat::NetBuffer piece = {peer.outgoing.Data() + offset, peer.outgoing.Bytes() - offset};
    const int n = m_socket.SendGatherOn(peer.connection, &piece, 1);
    m_lastSocketError = m_socket.GetLastError();
    if (n == GNetSocket::RESULT_NOT_READY || n == 0) {
      peer.blocked = true;
      return RESULT_WOULD_BLOCK;
    }
    if (n < 0) {
      VOK_LOGF(LOG_INFO, "Connection broken on send (%u)", m_lastSocketError);
      BreakPeer(peer, "a send failed");
      return -1;
    }
    peer.lastAccepted = Now();
    // Whole packets leave the queue; a packet written in part stays at its head.
    std::size_t left = static_cast<std::size_t>(n);
    while (left > 0) {
      const auto size = static_cast<std::size_t>(GetPacketSize(peer.outgoing.Front()));
      const std::size_t rest = size - static_cast<std::size_t>(peer.headSent);
      if (left < rest) {
        peer.headSent += static_cast<int>(left);
        break;
      }
      left -= rest;
      peer.headSent = 0;
      peer.queuedBytes -= size;
      peer.outgoing.Drop();
    }
    if (static_cast<std::size_t>(n) < piece.size) {
      peer.blocked = true;
      return RESULT_WOULD_BLOCK;
    }
  }
  peer.blocked = false;
  return 0;
}

// Empties the peer's queues but keeps its NetPeer, since callers still hold references and indexes
// to it. The state makes later sends and flushes return -1.
void SmartNetManager::BreakPeer(NetPeer& peer, const char* why) {
  if (peer.state == PEER_BROKEN) return;
  VOK_LOGF(LOG_INFO, "Peer %d is dropped: %s", peer.id, why);
  peer.state = PEER_BROKEN;
  peer.outgoing.Clear();
  peer.queuedBytes = 0;
  peer.headSent = 0;
  peer.blocked = false;
  peer.cutter.Reset();
  peer.DropHeld();
  // What it sent before is not handed out any more.
  peer.incoming.Clear();
  if (m_mode == MODE_HOST) m_socket.RemoveConnection(peer.connection);
}

// The peer is dropped when this flush blocked and the last accepted byte is stallDropMs or more
// back, so a slow peer that takes something now and then stays.
int SmartNetManager::WriteQueued(int index) {
  const int result = FlushPeer(index);
  NetPeer& peer = *m_peers[static_cast<std::size_t>(index)];
  if (result != RESULT_WOULD_BLOCK || Now() - peer.lastAccepted < m_settings.stallDropMs) return result;
  BreakPeer(peer, CStr::format_("it has taken nothing for %u ms", m_settings.stallDropMs).c_str());
  return -1;
}

// Expired handshakes go first because their removal shifts indexes; held updates come next so that
// they are written in this same pass.
void SmartNetManager::FlushPeerQueues() {
  BeginReads();
  ExpireHandshakes();
  ReleaseHeldUpdates();
  m_wouldBlock = 0;
  for (std::size_t i = 0; i < m_peers.size(); ++i) {
    if (m_peers[i]->id == 0 && m_mode != MODE_CLIENT) continue;
    if (m_peers[i]->outgoing.Empty()) continue;
    if (WriteQueued(static_cast<int>(i)) == RESULT_WOULD_BLOCK) m_wouldBlock = 1;
  }
}

// Sends the client's queued commands to the host. QueueToPeers copies, so the popped packet is
// freed here, and its result can be ignored because FlushPeerQueues sets m_wouldBlock anew.
int SmartNetManager::FlushOutgoing() {
  BeginReads();
  if (m_mode != MODE_CLIENT) return 0;
  while (SimpleNetPacket* p = m_clientToServer.Pop()) {
    if (m_settings.debug > 0 && m_stats.IsOn()) CountPacket(p, true);
    QueueToPeers(p, -1, -1);
    VOK_FREE(p);
  }
  FlushPeerQueues();
  return m_wouldBlock ? RESULT_WOULD_BLOCK : 0;
}

void SmartNetManager::SetDistanceThrottle(bool on, float nearDist, float farDist) {
  m_distanceThrottle = on ? 1 : 0;
  m_nearDist = nearDist;
  m_farDist = farDist;
}

void SmartNetManager::SetThrottleDelays(uint32_t townDelay, uint32_t lairDelay) {
  m_townDelay = townDelay;
  m_lairDelay = lairDelay;
}

// Send times are kept per object and command. A packet inside its interval is cloned into held,
// replacing an older one, and true tells the caller not to send it.
bool SmartNetManager::ThrottlePosition(const SimpleNetPacket* packet, int peerIndex) {
  if (peerIndex < 0 || static_cast<std::size_t>(peerIndex) >= m_peers.size()) return false;
  NetPeer& peer = *m_peers[static_cast<std::size_t>(peerIndex)];
  uint32_t interval = 0;
  switch (packet->Command) {
    // One ms: a second update of the object within the same millisecond is held, unless it is a
    // position packet, which follows the distance rule below.
    case SRV_CMD_UPDATEUNIT: interval = 1; break;
    case SRV_CMD_TOWNINFO: interval = m_townDelay; break;
    case SRV_CMD_LAIRINFO: interval = m_lairDelay; break;
    case SRV_CMD_DESTROYUNIT:
      // The object is gone: a held update of it must not follow.
      for (auto it = peer.held.begin(); it != peer.held.end();) {
        // The key holds the object id above its low 8 bits, which are the command.
        if (static_cast<int32_t>(it->first >> 8) != packet->ObjID) {
          ++it;
          continue;
        }
        VOK_FREE(it->second.packet);
        it = peer.held.erase(it);
      }
      return false;
    default: return false;
  }
  const uint64_t key = NetPeer::ThrottleKey(packet->ObjID, packet->Command);
  const uint32_t now = Now();
  auto found = peer.throttle.find(key);
  if (found == peer.throttle.end()) {
    peer.throttle[key] = now;
    return false;
  }
  const uint32_t recorded = found->second;
  if (packet->PackType == PACKET_POSITION && packet->Command == SRV_CMD_UPDATEUNIT) {
    if (!m_distanceThrottle) return false;
    const auto* pos = reinterpret_cast<const CPositionPacket*>(packet);
    const float dx = peer.camera[0] - pos->Pos[0] / 4.0f;
    const float dy = peer.camera[1] - pos->Pos[1] / 4.0f;
    const float dz = peer.camera[2] - pos->Pos[2] / 4.0f;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d < m_nearDist) return false;
    // With distances 100 and 300, a peer 200 away gets share 0.5 and so 500 ms. If the last update
    // went at 10000 and this one comes at 10200, it is held until 10500.
    const float share = (d - m_nearDist) / (m_farDist - m_nearDist);
    // At or beyond the far distance, and for a distance that is no number, once a second.
    interval = share >= 0.0f && share < 1.0f ? static_cast<uint32_t>(share * 1000.0f) : 1000u;
  }
  // Wrapping time: the difference tells how long ago the recorded packet went.
  if (now - recorded < interval) {
    NetPeer::HeldUpdate& held = peer.held[key];
    VOK_FREE(held.packet);
    held.packet = ClonePacket(packet);
    held.due = recorded + interval;
    // A failed clone must not leave an entry with a null packet for ReleaseHeldUpdates.
    if (!held.packet) peer.held.erase(key);
    return true;
  }
  found->second = now;
  // This packet is newer than the held one, which would otherwise be sent after it and undo it.
  auto stale = peer.held.find(key);
  if (stale != peer.held.end()) {
    VOK_FREE(stale->second.packet);
    peer.held.erase(stale);
  }
  return false;
}

void SmartNetManager::ReleaseHeldUpdates() {
  const uint32_t now = Now();
  std::vector<SimpleNetPacket*> due;
  for (std::size_t i = 0; i < m_peers.size(); ++i) {
    NetPeer& peer = *m_peers[i];
    // Taken off the held list before any is sent: a send can break the peer, which empties it.
    due.clear();
    for (auto it = peer.held.begin(); it != peer.held.end();) {
      // Not yet due while the due time lies ahead (wrapping arithmetic).
      if (static_cast<int32_t>(it->second.due - now) > 0) {
        ++it;
        continue;
      }
      due.push_back(it->second.packet);
      // The release counts as a send, so the next update is measured from now.
      peer.throttle[it->first] = now;
      it = peer.held.erase(it);
    }
    for (SimpleNetPacket* packet : due) {
      if (peer.id == 0) {
        // The local queue takes the packet over, while SendToPeer copies it and the original is
        // freed below.
        m_serverToClient.Push(packet, false);
        continue;
      }
      // An earlier packet in the list may have broken the peer. The throttle check is off, or this
      // update could be held again.
      if (peer.state != PEER_BROKEN) SendToPeer(static_cast<int>(i), packet, false);
      VOK_FREE(packet);
    }
  }
}
