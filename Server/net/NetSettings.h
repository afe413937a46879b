#pragma once
// The configuration the transport reads, taken from the engine's configuration when one
// exists (tests build their own). Every address the transport sends to is one of these.

#include <cstdint>
#include <string>

// The configuration key of the beacon's address.
constexpr const char* kBeaconAddressKey = "netBeaconAddress";

// Keys of the transport's own limits, with the defaults of NetSettings.
constexpr const char* kStallDropKey = "netStallDropMs";
constexpr const char* kFrameRecordsKey = "netFrameRecords";
constexpr const char* kFrameReadKey = "netFrameReadMs";
constexpr const char* kRefusedPerSecondKey = "netRefusedPerSecond";
constexpr const char* kQueueLimitKey = "netQueueLimit";
constexpr uint32_t kNetQueueLimit = 200000;

struct NetSettings {
  uint16_t defaultPort = 12346;    // netDefaultPort: the game's TCP port
  uint16_t broadcastPort = 12345;  // netBroadcastPort: the beacon's UDP port
  uint16_t gameSpyPort = 22210;    // netGameSpyPort: the master-server reporter's port
  // netBeaconAddress: where the host's beacon goes; loopback unless configured otherwise.
  std::string beaconAddress = "127.0.0.1";
  int32_t logging = 0;             // netLogging: 0 off, 1 every packet, 2 batch sizes only
  int32_t debug = 0;               // netDebug
  bool checkVersion = true;        // netCheckVersion
  // Town and lair update spacing of the game rules, ms.
  uint32_t townDelay = 1000;
  uint32_t lairDelay = 1000;
  // netStallDropMs: a peer whose socket accepts nothing for this long while records wait for
  // it is dropped, so that one peer that stops reading does not stop the game for the others.
  uint32_t stallDropMs = 10000;
  // netFrameRecords: records handed out per peer and frame, above what a host's replication
  // sends a guest in one frame (netSequenceSizeMax bytes of records of 6 bytes and more);
  // netFrameReadMs: the time one frame spends reading and handing out. What is left waits for
  // the next frame.
  uint32_t frameRecords = 10000;
  uint32_t frameReadMs = 8;
  // netRefusedPerSecond: refused records a peer may send within one second before it is
  // dropped (a peer still in its handshake is dropped at its first).
  uint32_t refusedPerSecond = 20;
  // netQueueLimit: records waiting from or for one peer before it counts as flooding or as
  // not reading; on a guest also the records from the host that the game has not taken yet.
  uint32_t queueLimit = kNetQueueLimit;

  static NetSettings FromConfig();
};

// The banner both ends of a connection and the beacon compare: the release banner with the
// build's date and time while version checking is on, else the plain title.
const char* GetNetBanner(bool checkVersion);
