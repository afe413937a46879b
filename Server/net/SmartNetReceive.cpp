// The receiving half of the net manager: reads from the sockets, the cutting of the streams
// into records, and handing them out.
#include <cstring>

#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/PacketReader.h"
#include "core/Hooks.h"
#include "core/Log.h"

NetPeer* SmartNetManager::Poll() {
  if (m_mode != MODE_HOST && m_mode != MODE_CLIENT) return nullptr;
  if (!m_peers.empty() && m_peers[0]->state == PEER_BROKEN) return nullptr;
  if (m_readsThisFrame >= READS_PER_FRAME) return nullptr;
  ++m_readsThisFrame;
  unsigned char* const data = m_receiveBuffer.data();
  plat::NetAddress from;
  const int n = m_socket.Recv(data, RECEIVE_BUFFER, &from, true);
  m_lastSocketError = m_socket.GetLastError();
  if (n == 0) return nullptr;
  NetPeer* peer = nullptr;
  for (auto& p : m_peers) {
    if (p->id != 0 && plat::SameNetAddress(p->address, from)) {
      peer = p.get();
      break;
    }
  }
  if (n < 0) {
    if (n == GNetSocket::RESULT_ERROR) VOK_LOGF(LOG_INFO, "Connection broken on read (%u)", m_lastSocketError);
    if (!peer && m_mode == MODE_HOST) m_socket.RemoveClient(from);
    if (peer) BreakPeer(*peer, n == GNetSocket::RESULT_ERROR ? "a read failed" : "it closed the connection");
    return nullptr;
  }
  // Bytes from an address that matches no peer are discarded.
  if (!peer) return nullptr;
  SplitStream(data, n, *peer);
  return peer;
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
  if (const char* why = CheckPacket(packet, static_cast<std::size_t>(length))) {
    VOK_LOGF(LOG_INFO, "Dropped a packet of peer %d: %s (Command=%i PackType=%i)", peer.id, why, packet->Command,
             packet->PackType);
    return true;
  }
  if (peer.incoming.Full()) {
    BreakPeer(peer, "it sends more than the game reads");
    return false;
  }
  peer.incoming.PushCopy(packet);
  return true;
}

int SmartNetManager::NextQueuedPeer() {
  const std::size_t count = m_peers.size();
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = (m_nextQueued + k) % count;
    const NetPeer& p = *m_peers[i];
    if (p.handshaking || p.incoming.Empty()) continue;
    m_nextQueued = (i + 1) % count;
    return static_cast<int>(i);
  }
  return -1;
}

int SmartNetManager::Receive(SimpleNetPacket*& packet, int32_t* senderId, bool queuedFirst) {
  packet = nullptr;
  if (m_mode == MODE_STOPPED) return 0;
  NetPeer* peer = nullptr;
  if (queuedFirst) {
    const int index = NextQueuedPeer();
    if (index >= 0) peer = m_peers[static_cast<std::size_t>(index)].get();
  }
  if (!peer) peer = Poll();
  // The records of a peer in its handshake wait for the handshake.
  if (!peer || peer->handshaking || peer->incoming.Empty()) return 0;
  packet = peer->incoming.Pop();
  if (senderId) *senderId = peer->id;
  if (m_log.Level() == 1) m_log.WritePacket(NetPacketLog::RECEIVE, packet);
  m_lastCommand = packet->Command;
  if (m_stats.IsOn()) CountPacket(packet, false);
  return GetPacketSize(packet);
}

namespace {
void TakeCamera(NetPeer* peer, const SimpleNetPacket* packet) {
  const auto* client = PacketAs<CClientPacket>(packet, static_cast<std::size_t>(GetPacketSize(packet)));
  if (!peer || !client || packet->Command != CNT_CMD_CAMERAUPDATE) return;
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
  m_readsThisFrame = 0;
  int total = 0;
  SimpleNetPacket* packet = nullptr;
  for (int n; (n = Receive(packet, nullptr, true)) > 0;) {
    if (packet) m_serverToClient.Push(packet, false);
    total += n;
  }
  if (m_log.Level() == 2 && total > 0) {
    m_log.Write(NetPacketLog::RECEIVE, CStr::format_("Scrap size=%i\r\n", total).c_str());
  }
  return 0;
}
