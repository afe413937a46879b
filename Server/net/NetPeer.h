#pragma once
// One connection partner of the net manager: the host's own player (id 0) or a remote peer.

#include <cstdint>
#include <map>

#include "Server/net/NetSettings.h"
#include "Server/net/OutgoingRecords.h"
#include "Server/net/PacketQueue.h"
#include "Server/net/PeerRefusals.h"
#include "Server/net/packets/PacketStreamCutter.h"
#include "core/stringvok.h"
#include "platform/net/Socket.h"

enum NetPeerState : int32_t {
  PEER_CONNECTED = 0,
  PEER_ASKED_START = 1,
  PEER_READY = 2,
  PEER_MESSAGE_SENT = 3,
  PEER_BROKEN = 4,
};

struct NetPeer {
  // Packets held per peer before it counts as not reading (outgoing) or flooding (incoming),
  // unless the settings give another limit.
  static constexpr std::size_t QUEUE_LIMIT = kNetQueueLimit;

  // An update the throttle dropped: the latest one goes out once its interval has passed.
  struct HeldUpdate {
    SimpleNetPacket* packet = nullptr;
    uint32_t due = 0;
  };

  explicit NetPeer(std::size_t queueLimit = QUEUE_LIMIT) : incoming(nullptr, queueLimit), outgoing(queueLimit) {}
  ~NetPeer();
  NetPeer(const NetPeer&) = delete;
  NetPeer& operator=(const NetPeer&) = delete;

  int32_t id = 0;
  plat::NetAddress address;
  // The socket layer's number of this peer's connection; 0 for the host's own player.
  uint32_t connection = 0;
  // (ObjID << 8 | Command) -> time of the last packet let through, ms.
  std::map<uint64_t, uint32_t> throttle;
  CStr name;
  CStr mageName;
  float camera[3] = {0.0f, 0.0f, 0.0f};
  PacketQueue incoming;
  // Packets not yet written to the socket, in order; the front one may be partly written.
  OutgoingRecords outgoing;
  int32_t state = PEER_CONNECTED;

  // Bytes of the outgoing packets, and of the front one already written.
  std::size_t queuedBytes = 0;
  int headSent = 0;
  // The last write left packets behind: new ones wait behind them.
  bool blocked = false;
  // When the socket last took bytes, or the queue last became non-empty (ms).
  uint32_t lastAccepted = 0;
  // Records handed out in the current frame.
  uint32_t handedOut = 0;
  PeerRefusals refusals;
  // A peer in its handshake sent a record the host refuses: it goes at once.
  bool refusedEarly = false;
  // Cuts the peer's stream; holds the start of a record whose rest has not arrived yet.
  PacketStreamCutter cutter;
  // A host's peer that has not introduced itself yet, and when it must have.
  bool handshaking = false;
  uint32_t handshakeDeadline = 0;
  std::map<uint64_t, HeldUpdate> held;

  static uint64_t ThrottleKey(int32_t objId, uint8_t command) {
    return static_cast<uint64_t>(static_cast<uint32_t>(objId)) << 8 | command;
  }
  void DropHeld();
};
