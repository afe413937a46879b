#pragma once
// The configuration the transport reads, taken from the engine's configuration when one
// exists (tests build their own). Every address the transport sends to is one of these.

#include <cstdint>
#include <string>

// The configuration key of the beacon's address.
constexpr const char* kBeaconAddressKey = "netBeaconAddress";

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

  static NetSettings FromConfig();
};

// The banner both ends of a connection and the beacon compare: the release banner with the
// build's date and time while version checking is on, else the plain title.
const char* GetNetBanner(bool checkVersion);
