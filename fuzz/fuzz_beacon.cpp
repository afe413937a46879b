// Datagrams a client hears on the beacon port: the input is a run of datagrams, each with a
// length byte, a sender byte and its bytes. Only whole beacons of this build are listed, one
// entry per sender with its latest values.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>

#include "Server/net/GLanBeacon.h"
#include "core/Kernel.h"

namespace {
void Trap(const CStr&, const CStr&) { __builtin_trap(); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance()->SetAssertHandler(Trap);
  GLanBeacon client{NetSettings()};
  std::set<uint16_t> senders;
  // A datagram: one length byte (255 stands for a whole beacon), one sender byte, the bytes.
  unsigned char datagram[300];
  std::size_t pos = 0;
  while (pos + 2 <= size) {
    const std::size_t want = data[pos] == 255 ? sizeof(LanBeaconDatagram) : data[pos];
    const uint16_t port = static_cast<uint16_t>(5000 + data[pos + 1] % 8);
    pos += 2;
    const std::size_t n = std::min(want, size - pos);
    std::memset(datagram, 0, sizeof(datagram));
    std::memcpy(datagram, data + pos, n);
    // Whole beacons carry this build's banner unless the input says otherwise by its first byte.
    if (n == sizeof(LanBeaconDatagram) && datagram[0] == 'O') {
      std::strncpy(reinterpret_cast<char*>(datagram), GetNetBanner(true), 100);
    }
    pos += n;
    if (client.HearDatagram(plat::MakeNetAddress(0x7F000001, port), datagram, static_cast<int>(n))) {
      senders.insert(port);
      if (n != sizeof(LanBeaconDatagram)) __builtin_trap();
    }
  }
  if (client.GetServers().size() != senders.size()) __builtin_trap();
  for (const LanServerEntry& e : client.GetServers()) {
    if (std::strncmp(e.beacon.banner, GetNetBanner(true), 100) != 0) __builtin_trap();
  }
  return 0;
}
