#pragma once
// SmartNetManager carries every packet between the game server and the players' views: in
// memory in local play (mode 0), over TCP to every remote peer on a host (mode 1) and to the
// host on a guest (mode 2). It cuts the TCP streams into records, throttles updates by the
// distance to each peer's camera, holds what a socket cannot take yet, runs the handshake,
// synchronises the start of a network game, and keeps the packet logs and statistics.
//
// A peer is outside input: every record it sends is checked against the command table (its
// type, length, direction and numbers), its partial records wait in its own buffer, and a
// peer that breaks the stream, stops reading, floods the host or keeps sending refused
// records is dropped; nothing a peer does holds the host's frame. Each frame reads and hands
// out a bounded number of records per peer, in turn, within a bounded time, so every loop
// that takes records until none is left ends. Records to one peer are queued in order and
// written per frame with as few system calls as the socket takes; a record never overtakes
// an earlier one. What a caller outside the game's frames (the lobby) sends goes out at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Server/net/GNetSocket.h"
#include "Server/net/NetPacketLog.h"
#include "Server/net/NetPeer.h"
#include "Server/net/NetSettings.h"
#include "Server/net/NetStatistics.h"
#include "Server/net/PacketQueue.h"

class TiXmlElement;

class SmartNetManager {
 public:
  enum Mode : int32_t { MODE_STOPPED = -1, MODE_LOCAL = 0, MODE_HOST = 1, MODE_CLIENT = 2 };
  static constexpr int RESULT_NOT_STARTED = -1;
  static constexpr int RESULT_NO_PEER = -2;
  static constexpr int RESULT_WOULD_BLOCK = -3;
  static constexpr int RECEIVE_BUFFER = 100000;
  // Socket reads per frame, over all peers. A frame begins with FlushPeerQueues,
  // FlushOutgoing or ReceiveToQueue; for callers that run no frame (a lobby), a new one begins
  // READ_WINDOW_MS after the last began, once that one is used up.
  static constexpr int READS_PER_FRAME = 64;
  static constexpr uint32_t READ_WINDOW_MS = 50;
  static constexpr uint32_t HANDSHAKE_MS = 2000;
  static constexpr uint32_t START_REQUEST_MS = 1000;
  // Queued bytes to one peer that are written at once rather than at the end of the frame.
  static constexpr std::size_t FLUSH_BYTES = 60000;

  // Milliseconds, wrapping at 2^32.
  using Clock = std::function<uint32_t()>;

  explicit SmartNetManager(const NetSettings& settings = NetSettings::FromConfig(), Clock clock = {},
                           const std::string& logFolder = std::string());
  virtual ~SmartNetManager();
  SmartNetManager(const SmartNetManager&) = delete;
  SmartNetManager& operator=(const SmartNetManager&) = delete;

  // The queues of a save game.
  virtual void Load(const TiXmlElement* element);
  virtual void Save(TiXmlElement* element) const;

  bool Start(int32_t mode);
  bool Disconnect();
  void ClearQueues();

  // Sending. A packet handed in stays the caller's.
  int Send(int32_t target, const SimpleNetPacket* packet, int32_t excludeId);
  int SendToPeers(const SimpleNetPacket* packet, int32_t target, int32_t excludeId);
  int SendToPeer(int index, const SimpleNetPacket* packet, bool checkThrottle);
  int FlushOutgoing();
  void FlushPeerQueues();

  // Receiving. A packet handed out is the taker's (VOK_FREE). A frame hands out at most
  // frameRecords records per peer, the peers in turn, and reads for at most frameReadMs; then
  // Receive and Poll answer nothing until the next frame.
  int Receive(SimpleNetPacket*& packet, int32_t* senderId, bool queuedFirst);
  NetPeer* Poll();
  SimpleNetPacket* ReceiveCommand(int32_t& senderId);
  int ReceiveToQueue();

  // Peers and names.
  bool AddConnection(const plat::NetAddress* address);
  int Connect(const char* host, uint16_t port, int32_t& peerId);
  // Connect for a caller that must not wait (a lobby's frame): a client starts the connection
  // and its handshake on the first call and takes the host's reply on a later one; -1 until
  // the reply has come, and for good once the host is gone or did not answer within
  // HANDSHAKE_MS (the next call starts again). A host is served as by Connect.
  int ConnectWithoutWait(const char* host, uint16_t port, int32_t& peerId);
  bool RemovePeer(int index, bool notify);
  bool RemovePeerById(int32_t id, bool notify);
  NetPeer* FindPeer(int32_t id, int& index);
  int FindBrokenPeer() const;
  const char* GetPeerName(int32_t id) const;
  void SetLocalName(const char* text);
  const char* GetLocalName();
  void SetLocalMageName(const char* text) { m_localMageName = text ? text : ""; }
  const char* GetPeerMageName(int32_t id) const;
  void GetBusyPeerNames(CStr& text) const;

  // Start synchronisation. The request stands from SendStartRequest until the manager starts
  // anew or its queues are cleared.
  bool IsStartRequested() const { return m_startRequested != 0; }
  void SendStartRequest();
  bool HasStartGame();
  bool IsWaitingForPeers();
  bool CheckAllStarted();
  int CheckStartedPeers() const;

  // Throttling; true = drop this packet for this peer.
  bool ThrottlePosition(const SimpleNetPacket* packet, int peerIndex);
  void SetDistanceThrottle(bool on, float nearDist, float farDist);
  void SetThrottleDelays(uint32_t townDelay, uint32_t lairDelay);

  // Statistics.
  void ResetStatistics() { m_stats.Reset(Now()); }
  void CountPacket(const SimpleNetPacket* packet, bool sent) { m_stats.Count(packet, sent); }
  void PrintStatistics(CStr& text, const char* separator) const;
  std::string PrintStatistics(const char* separator) const { return m_stats.Print(Now(), separator); }

  int32_t GetMode() const { return m_mode; }
  bool IsWouldBlock() const { return m_wouldBlock != 0; }
  int32_t GetSentBytes() const { return m_sentBytes; }
  void ResetSentBytes() { m_sentBytes = 0; }
  // A line for "NetSend.log"; nothing while the packet logs are off.
  void WriteSendLog(const char* text) {
    if (m_log.Level() != 0) m_log.Write(NetPacketLog::SEND, text);
  }
  uint8_t GetLastCommand() const { return m_lastCommand; }
  uint32_t GetLastSocketError() const { return m_lastSocketError; }
  uint16_t GetLocalPort() const { return m_socket.GetLocalPort(); }
  int GetPeerCount() const { return static_cast<int>(m_peers.size()); }
  NetPeer& GetPeer(int index) { return *m_peers[static_cast<std::size_t>(index)]; }
  GNetSocket& GetSocket() { return m_socket; }

  // The local view's debug drawing: bounded, so a server that draws every tick while nobody
  // drains the queue cannot take the memory.
  static constexpr std::size_t kHoldingLimit = 8192;
  PacketQueue& HoldingQueue() { return m_holding; }
  PacketQueue& ServerToClient() { return m_serverToClient; }
  PacketQueue& ClientToServer() { return m_clientToServer; }

  // The one manager of the running game; null when none.
  static SmartNetManager* g_NetManager;

 private:
  uint32_t Now() const { return m_clock(); }
  // A new frame's allowance of reads, records and time.
  void BeginReads();
  // False when this frame's allowance is used up (it then stays closed until the next frame).
  bool FrameOpen();
  bool CanHandOut(const NetPeer& peer) const;
  void AppendPeer(int32_t id, const plat::NetAddress* address, uint32_t connection);
  // Queues the packet for the targeted peers without writing it (the frame's flush does).
  int QueueToPeers(const SimpleNetPacket* packet, int32_t target, int32_t excludeId);
  // FlushPeer, and the drop of a peer whose socket has taken nothing for too long.
  int WriteQueued(int index);
  // Marks the peer broken and drops its connection (its record stays for FindBrokenPeer).
  void BreakPeer(NetPeer& peer, const char* why);
  static void ClearOutgoing(NetPeer& peer);
  // Writes what the peer's queue holds: 0 all written, -3 some left, -1 broken.
  int FlushPeer(int index);
  // Cuts a read into the peer's incoming queue, behind the record start it holds.
  void SplitStream(const unsigned char* data, int size, NetPeer& peer);
  // False when the peer broke with this record.
  bool TakeRecord(const SimpleNetPacket* packet, int length, NetPeer& peer);
  // Logs a refused record (rate-limited); false when the peer goes for it.
  bool Refuse(NetPeer& peer, const SimpleNetPacket& packet, const char* why);
  // Hands out the peer's next record, which CanHandOut allowed; its length.
  int HandOut(NetPeer& peer, SimpleNetPacket*& packet, int32_t* senderId);
  void ReleaseHeldUpdates();
  void ExpireHandshakes();
  // Host: the id of a peer whose handshake just completed, or -1.
  int AdvanceHandshakes(int32_t& peerId);
  int ConnectToHost(const char* host, uint16_t port, int32_t& peerId);
  // Client: the connection to the host and the connect request; false when it cannot be made.
  bool BeginConnect(const char* host, uint16_t port);
  // Client: one look for the host's reply (see ConnectWithoutWait).
  int TakeConnectReply(const char* host, int32_t& peerId);
  void SendHandshake(int index, uint8_t command);
  void StoreHandshakeNames(NetPeer& peer, const CTextPacket& text);
  bool ExcludedFromBroadcast(const NetPeer& peer, int32_t excludeId) const;
  NetPeer* NextQueuedPeer();

  NetSettings m_settings;
  Clock m_clock;
  PacketQueue m_holding{nullptr, kHoldingLimit};
  PacketQueue m_serverToClient;
  PacketQueue m_clientToServer;
  uint8_t m_startRequested = 0;
  uint32_t m_lastStartRequest = 0;
  NetStatistics m_stats;
  std::vector<unsigned char> m_receiveBuffer;
  NetPacketLog m_log;
  uint32_t m_logStart = 0;
  int32_t m_sentBytes = 0;
  uint8_t m_distanceThrottle = 0;
  float m_nearDist = 0.0f;
  float m_farDist = 0.0f;
  uint32_t m_townDelay;
  uint32_t m_lairDelay;
  uint8_t m_wouldBlock = 0;
  CStr m_localName;
  CStr m_localMageName;
  uint8_t m_lastCommand = 0;
  uint32_t m_lastSocketError = 0;
  int32_t m_connectionCounter = 0;
  int32_t m_mode = MODE_STOPPED;
  GNetSocket m_socket;
  std::vector<std::unique_ptr<NetPeer>> m_peers;
  // The frame's allowance: reads so far, when its first read or hand-out came, and whether
  // it is used up.
  int m_readsThisFrame = 0;
  bool m_frameStarted = false;
  bool m_frameClosed = false;
  uint32_t m_frameStart = 0;
  // Peers are read and their queued packets handed out in turn; the peers to look at first.
  std::size_t m_nextQueued = 0;
  std::size_t m_nextRead = 0;
};
