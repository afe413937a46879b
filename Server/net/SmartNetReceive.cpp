// The receiving half of the net manager: reads from the sockets, the cutting of the streams
// into records, and handing them out.
#include <cstring>

#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/PacketReader.h"
#include "core/Hooks.h"
#include "core/Log.h"

void SmartNetManager::BeginReads() {
  m_readsThisFrame = 0;
  m_frameStarted = false;
  m_frameClosed = false;
  for (auto& p : m_peers) p->handedOut = 0;
}

bool SmartNetManager::FrameOpen() {
  const uint32_t now = Now();
  // A caller that runs no frame gets a new one only after the last was used up: a loop that
  // takes records until none is left ends at that point, and never reads on into the next.
  if (m_frameClosed && now - m_frameStart >= READ_WINDOW_MS) BeginReads();
  if (!m_frameStarted) {
    m_frameStarted = true;
    m_frameStart = now;
  }
  if (m_readsThisFrame >= READS_PER_FRAME || now - m_frameStart >= m_settings.frameReadMs) m_frameClosed = true;
  return !m_frameClosed;
}

bool SmartNetManager::CanHandOut(const NetPeer& peer) const {
  // The records of a peer in its handshake wait for the handshake; a broken peer's are gone.
  return !peer.handshaking && peer.state != PEER_BROKEN && !peer.incoming.Empty() &&
         peer.handedOut < m_settings.frameRecords;
}

NetPeer* SmartNetManager::Poll() {
  if (m_mode != MODE_HOST && m_mode != MODE_CLIENT) return nullptr;
  if (!m_peers.empty() && m_peers[0]->state == PEER_BROKEN) return nullptr;
  if (!FrameOpen()) return nullptr;
  unsigned char* const data = m_receiveBuffer.data();
  const std::size_t count = m_peers.size();
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = (m_nextRead + k) % count;
    NetPeer& peer = *m_peers[i];
    if (peer.connection == 0 || peer.state == PEER_BROKEN) continue;
    // What a lobby sent and the socket did not take yet goes out as the peer's turn comes.
    if (!peer.outgoing.Empty() && WriteQueued(static_cast<int>(i)) == -1) continue;
    // A peer whose records of this frame are handed out waits for the next frame.
    if (peer.handedOut >= m_settings.frameRecords) continue;
    const int n = m_socket.ReceiveOn(peer.connection, data, RECEIVE_BUFFER);
    m_lastSocketError = m_socket.GetLastError();
    if (n == 0) continue;
    m_nextRead = (i + 1) % count;
    ++m_readsThisFrame;
    if (n < 0) {
      if (n == GNetSocket::RESULT_ERROR) VOK_LOGF(LOG_INFO, "Connection broken on read (%u)", m_lastSocketError);
      BreakPeer(peer, n == GNetSocket::RESULT_ERROR ? "a read failed" : "it closed the connection");
    } else {
      SplitStream(data, n, peer);
    }
    if (peer.handshaking && (peer.state == PEER_BROKEN || peer.refusedEarly)) {
      // Nobody knows a peer before its handshake: it goes without leaving a broken record.
      if (peer.refusedEarly) VOK_LOGF(LOG_INFO, "Refused peer %d: it sent a packet that is refused", peer.id);
      RemovePeer(static_cast<int>(i), false);
      return nullptr;
    }
    return n < 0 ? nullptr : &peer;
  }
  return nullptr;
}

void SmartNetManager::SplitStream(const unsigned char* data, int size, NetPeer& peer) {
  const PacketStreamCutter::Result cut = peer.cutter.Feed(
      data, static_cast<std::size_t>(size),
      [&](const SimpleNetPacket* packet, int length) { return TakeRecord(packet, length, peer); });
  if (cut.broken) {
    if (peer.state != PEER_BROKEN) BreakPeer(peer, "its stream holds a packet type without a length");
    return;
  }
  if (cut.held == 0 || m_log.Level() == 0) return;
  if (cut.held < static_cast<int>(sizeof(SimpleNetPacket))) {
    m_log.Write(NetPacketLog::RECEIVE,
                CStr::format_("Got %i bytes. Remain %i - smaller then SimpleNetPacket.\r\n", cut.size, cut.held).c_str());
    return;
  }
  const auto* head = reinterpret_cast<const SimpleNetPacket*>(peer.cutter.Held());
  if (m_log.Level() == 1) m_log.WritePacket(NetPacketLog::RECEIVE, head);
  m_log.Write(NetPacketLog::RECEIVE, CStr::format_("Got %i bytes. Remain %i - smaller then %i - real packet size.   ",
                                                   cut.size, cut.held, GetPacketSize(head))
                                         .c_str());
}

bool SmartNetManager::TakeRecord(const SimpleNetPacket* packet, int length, NetPeer& peer) {
  const NetDirection way = m_mode == MODE_HOST ? NetDirection::ToHost : NetDirection::ToGuest;
  if (const char* why = CheckPeerPacket(packet, static_cast<std::size_t>(length), way)) return Refuse(peer, *packet, why);
  if (peer.incoming.Full()) {
    BreakPeer(peer, "it sends more than the game reads");
    return false;
  }
  peer.incoming.PushCopy(packet);
  return true;
}

bool SmartNetManager::Refuse(NetPeer& peer, const SimpleNetPacket& packet, const char* why) {
  int unlogged = 0;
  if (peer.refusals.Count(why, Now(), unlogged)) {
    const CStr more = unlogged > 0 ? CStr::format_("; %d more since the last line", unlogged) : CStr();
    VOK_LOGF(LOG_INFO, "Dropped a packet of peer %d: %s (Command=%i PackType=%i)%s", peer.id, why, packet.Command,
             packet.PackType, more.c_str());
  }
  if (peer.handshaking) {
    peer.refusedEarly = true;
    return false;
  }
  if (peer.refusals.InPeriod() <= m_settings.refusedPerSecond) return true;
  BreakPeer(peer, "it keeps sending packets that are refused");
  return false;
}

NetPeer* SmartNetManager::NextQueuedPeer() {
  const std::size_t count = m_peers.size();
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = (m_nextQueued + k) % count;
    if (!CanHandOut(*m_peers[i])) continue;
    m_nextQueued = (i + 1) % count;
    return m_peers[i].get();
  }
  return nullptr;
}

int SmartNetManager::Receive(SimpleNetPacket*& packet, int32_t* senderId, bool queuedFirst) {
  packet = nullptr;
  if (m_mode == MODE_STOPPED || !FrameOpen()) return 0;
  NetPeer* peer = queuedFirst ? NextQueuedPeer() : nullptr;
  if (!peer) {
    peer = Poll();
    // Whoever has records now, in turn.
    if (peer && queuedFirst) peer = NextQueuedPeer();
  }
  if (!peer || !CanHandOut(*peer)) return 0;
  return HandOut(*peer, packet, senderId);
}

int SmartNetManager::HandOut(NetPeer& peer, SimpleNetPacket*& packet, int32_t* senderId) {
  packet = peer.incoming.Pop();
  ++peer.handedOut;
  if (senderId) *senderId = peer.id;
  if (m_log.Level() == 1) m_log.WritePacket(NetPacketLog::RECEIVE, packet);
  m_lastCommand = packet->Command;
  if (m_stats.IsOn()) CountPacket(packet, false);
  return GetPacketSize(packet);
}

namespace {
void TakeCamera(NetPeer* peer, const SimpleNetPacket* packet) {
  const auto* client = PacketAs<CClientPacket>(packet, static_cast<std::size_t>(GetPacketSize(packet)));
  if (!peer || !client || packet->Command != CNT_CMD_CAMERAUPDATE) return;
  // A point that is no number would reach the throttle's conversions.
  if (!PacketNumbersFinite(packet)) return;
  std::memcpy(peer->camera, client->Point, sizeof(peer->camera));
}
}  // namespace

SimpleNetPacket* SmartNetManager::ReceiveCommand(int32_t& senderId) {
  if (SimpleNetPacket* packet = m_clientToServer.Pop()) {
    senderId = 0;
    int index = -1;
    TakeCamera(FindPeer(0, index), packet);
    if (m_settings.debug > 0 && m_stats.IsOn()) CountPacket(packet, false);
    return packet;
  }
  if (m_mode != MODE_HOST) return nullptr;
  SimpleNetPacket* packet = nullptr;
  if (Receive(packet, &senderId, true) <= 0) return nullptr;
  int index = -1;
  TakeCamera(FindPeer(senderId, index), packet);
  return packet;
}

int SmartNetManager::ReceiveToQueue() {
  if (m_mode != MODE_CLIENT) return 0;
  BeginReads();
  int total = 0;
  SimpleNetPacket* packet = nullptr;
  // The frame's clock is read once per read of the socket: the records that read cut go on
  // to the queue without asking it again, up to the frame's records.
  bool full = false;
  for (int n; !full && (n = Receive(packet, nullptr, true)) > 0;) {
    NetPeer& host = *m_peers[0];
    for (;;) {
      if (m_serverToClient.Size() >= m_settings.queueLimit) {
        VOK_FREE(packet);
        BreakPeer(host, "it sends more than the game reads");
        full = true;
        break;
      }
      if (packet) m_serverToClient.Push(packet, false);
      total += n;
      if (!CanHandOut(host)) break;
      n = HandOut(host, packet, nullptr);
    }
  }
  if (m_log.Level() == 2 && total > 0) {
    m_log.Write(NetPacketLog::RECEIVE, CStr::format_("Scrap size=%i\r\n", total).c_str());
  }
  return 0;
}
