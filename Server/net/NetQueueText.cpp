/*
 * Turns a packet queue into hex text and back. Saving walks the queue in order and writes two
 * digits per byte, high half first, without separators. Loading decodes the whole text into bytes,
 * lets the packet reader find the record borders again, and pushes copies until the end or the
 * first record it cannot take.
 */
#include "Server/net/NetQueueText.h"

#include <vector>

#include "Server/net/packets/PacketReader.h"
#include "core/Log.h"

namespace {

// Lower-case letters give -1 too, so the decoder skips them like any other foreign character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<unsigned char> DecodeHex(const char* text) {
  std::vector<unsigned char> bytes;
  bool high = true;
  for (const char* c = text; c && *c; ++c) {
    const int d = HexDigit(*c);
    // A skipped character does not flip high, so a digit pair may be split by a space or line
    // break.
    if (d < 0) continue;
    if (high) {
      bytes.push_back(static_cast<unsigned char>(d << 4));
    } else {
      // There is a last byte here, because high is false only after a push. For "4F" the 4 is
      // pushed as 0x40 and the F completes it to 0x4F.
      bytes.back() = static_cast<unsigned char>(bytes.back() | d);
    }
    high = !high;
  }
  return bytes;
}

}  // namespace

void SavePacketQueue(const PacketQueue& queue, std::string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < queue.Size(); ++i) {
    const SimpleNetPacket* p = queue.At(i);
    if (queue.LeftOutOfSave(p)) continue;
    const auto* bytes = reinterpret_cast<const unsigned char*>(p);
    const int size = GetPacketSize(p);
    for (int b = 0; b < size; ++b) {
      text += kDigits[bytes[b] >> 4];
      text += kDigits[bytes[b] & 0xF];
    }
  }
}

bool LoadPacketQueue(PacketQueue& queue, const char* text, std::size_t limit) {
  queue.Clear();
  const std::vector<unsigned char> bytes = DecodeHex(text);
  PacketReader reader(bytes.data(), bytes.size());
  const SimpleNetPacket* packet = nullptr;
  int length = 0;
  std::size_t leftOut = 0;
  for (;;) {
    const PacketCut cut = reader.Next(packet, length);
    if (cut == PacketCut::End) break;
    if (cut == PacketCut::Record && queue.LeftOutOfSave(packet)) {
      ++leftOut;
      continue;
    }
    // Two bounds apply: the caller's limit and whatever PushCopy itself refuses. A whole record
    // that gets past this line was not stored and is reported as a full queue.
    if (cut == PacketCut::Record && queue.Size() < limit && queue.PushCopy(packet)) continue;
    const char* why = cut == PacketCut::Partial  ? "a packet is cut short"
                      : cut == PacketCut::Broken ? "a packet type without a length"
                                                 : "the queue is full";
    VOK_LOGF(LOG_INFO, "Saved packet queue: %s at byte %zu; the %zu packets before it are kept", why,
             reader.Position(), queue.Size());
    return false;
  }
  // A save never holds them: the file was made elsewhere.
  if (leftOut > 0) VOK_LOGF(LOG_INFO, "Saved packet queue: %zu packets that a save leaves out are dropped", leftOut);
  return true;
}
