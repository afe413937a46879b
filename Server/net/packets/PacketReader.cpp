/*
 * Cuts records out of a byte range and judges whether a record may be used. Next takes the length
 * from the PackType in the header, CheckPacket compares length and command with that type, and
 * CheckPeerPacket adds the direction and the float fields. The checks answer with a reason as
 * text, or null when the record passes.
 */
#include "Server/net/packets/PacketReader.h"

#include <cmath>
#include <cstring>

PacketCut PacketReader::Next(const SimpleNetPacket*& packet, int& length) {
  packet = nullptr;
  length = 0;
  const std::size_t rest = Remaining();
  if (rest == 0) return PacketCut::End;
  // The PackType lies inside the header, so the whole header must be there before it is read.
  if (rest < sizeof(SimpleNetPacket)) return PacketCut::Partial;
  const int size = GetPacketTypeSize(m_data[m_pos + offsetof(SimpleNetPacket, PackType)]);
  if (size == 0) return PacketCut::Broken;
  // Nothing has moved yet, so the stream cutter can keep these bytes and try again with more.
  if (rest < static_cast<std::size_t>(size)) return PacketCut::Partial;
  packet = reinterpret_cast<const SimpleNetPacket*>(m_data + m_pos);
  length = size;
  m_pos += static_cast<std::size_t>(size);
  return PacketCut::Record;
}

const char* CheckPacket(const SimpleNetPacket* packet, std::size_t size) {
  // GetPacketSize looks into the header, so this test has to come first.
  if (!packet || size < sizeof(SimpleNetPacket)) return "shorter than a header";
  const int expected = GetPacketSize(packet);
  if (expected == 0) return "packet type without a length";
  if (size != static_cast<std::size_t>(expected)) return "length does not match its packet type";
  if (!CommandFitsPackType(packet->Command, packet->PackType)) return "command does not travel in this packet type";
  return nullptr;
}

namespace {

// The float fields of the records that carry any: offset and count.
struct FloatFields {
  std::size_t offset;
  int count;
};

// A type that is not listed gets count 0, and PacketNumbersFinite then passes it without reading a
// field. A new record with floats needs a case here, or its numbers go unchecked.
FloatFields FloatFieldsOf(int packType) {
  switch (packType) {
    case PACKET_CLIENT: return {offsetof(CClientPacket, Point), 6};
    case PACKET_CAMERA_INFO: return {offsetof(CCameraInfoPacket, Values), 6};
    case PACKET_PLAYER_INFO: return {offsetof(CPlayerInfoPacket, Mpr), 1};
    case PACKET_DEBUG_DRAW: return {offsetof(CDebugDrawPacket, Start), 6};
    default: return {0, 0};
  }
}

}  // namespace

bool PacketNumbersFinite(const SimpleNetPacket* packet) {
  const FloatFields fields = FloatFieldsOf(packet->PackType);
  const auto* bytes = reinterpret_cast<const unsigned char*>(packet) + fields.offset;
  for (int i = 0; i < fields.count; ++i) {
    float value = 0.0f;
    // Copied out because a record in a read buffer may start at any address, aligned for a float
    // or not.
    std::memcpy(&value, bytes + static_cast<std::size_t>(i) * sizeof(float), sizeof(float));
    if (!std::isfinite(value)) return false;
  }
  return true;
}

const char* CheckPeerPacket(const SimpleNetPacket* packet, std::size_t size, NetDirection direction) {
  // First, since the float check reads at fixed offsets and relies on the length being right.
  if (const char* why = CheckPacket(packet, size)) return why;
  if (!CommandTravels(packet->Command, packet->PackType, direction)) return "command does not travel this way";
  if (!PacketNumbersFinite(packet)) return "a number is not finite";
  return nullptr;
}

void ReadPacketTextPair(const char (&field)[NET_TEXT_SIZE], std::string_view& first, std::string_view& second) {
  const int n = PacketTextLength(field, NET_TEXT_SIZE);
  first = std::string_view(field, static_cast<std::size_t>(n));
  // With a 100-byte field, a first text of 99 bytes or more leaves no byte for a second; one of 98
  // leaves a single byte, at 99.
  if (n + 1 >= NET_TEXT_SIZE) {
    second = std::string_view();
    return;
  }
  const char* rest = field + n + 1;
  second = std::string_view(rest, static_cast<std::size_t>(PacketTextLength(rest, NET_TEXT_SIZE - n - 1)));
}
