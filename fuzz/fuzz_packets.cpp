// Packet streams as a peer sends them: the input is cut into reads of sizes the input
// chooses and fed through one peer's stream cutter. Every record handed out must have its
// PackType's exact length and lie inside the bytes given; the cutter never holds more than
// one record's start, and the records and the held bytes account for every byte until the
// stream breaks. Each record then goes through the checks (both ways) and typed views a
// receiver uses.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "Server/net/NetPacketLog.h"
#include "Server/net/packets/PacketStreamCutter.h"
#include "core/Kernel.h"

namespace {

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

void Inspect(const SimpleNetPacket* packet, int length) {
  if (length != GetPacketSize(packet) || length <= 0) __builtin_trap();
  const std::size_t size = static_cast<std::size_t>(length);
  const bool fits = CheckPacket(packet, size) == nullptr;
  // What a peer may send either way is a record that fits, and carries only finite numbers.
  for (NetDirection way : {NetDirection::ToHost, NetDirection::ToGuest}) {
    if (CheckPeerPacket(packet, size, way) == nullptr && (!fits || !PacketNumbersFinite(packet))) __builtin_trap();
  }
  if (const auto* text = PacketAs<CTextPacket>(packet, size)) {
    std::string_view name, mage;
    ReadPacketTextPair(text->Text2, name, mage);
    if (PacketTextView(text->Text1).size() > NET_TEXT_SIZE || name.size() + mage.size() > NET_TEXT_SIZE) {
      __builtin_trap();
    }
  }
  if (NetPacketLog::PacketLine(packet).empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance()->SetAssertHandler(Trap);
  if (size < 1) return 0;
  // The first byte sets the read size pattern.
  const std::size_t step = 1 + data[0] % 64;
  const uint8_t* stream = data + 1;
  const std::size_t length = size - 1;

  PacketStreamCutter cutter;
  std::size_t delivered = 0;
  bool broken = false;
  for (std::size_t pos = 0; pos < length && !broken;) {
    const std::size_t read = std::min(length - pos, step + (pos % 7));
    const uint8_t* begin = stream + pos;
    const int heldBefore = cutter.HeldSize();
    const auto result = cutter.Feed(begin, read, [&](const SimpleNetPacket* packet, int n) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(packet);
      const bool inRead = bytes >= begin && bytes + n <= begin + read;
      const bool inCutter = bytes == cutter.Held();
      if (!inRead && !inCutter) __builtin_trap();
      Inspect(packet, n);
      delivered += static_cast<std::size_t>(n);
      return true;
    });
    if (result.size != heldBefore + static_cast<int>(read)) __builtin_trap();
    if (cutter.HeldSize() >= NET_MAX_PACKET_SIZE) __builtin_trap();
    broken = result.broken;
    pos += read;
    if (!broken && delivered + static_cast<std::size_t>(cutter.HeldSize()) != pos) __builtin_trap();
  }
  return 0;
}
