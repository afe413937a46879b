#include "Server/net/packets/PacketReader.h"

PacketCut PacketReader::Next(const SimpleNetPacket*& packet, int& length) {
  packet = nullptr;
  length = 0;
  const std::size_t rest = Remaining();
  if (rest == 0) return PacketCut::End;
  if (rest < sizeof(SimpleNetPacket)) return PacketCut::Partial;
  const int size = GetPacketTypeSize(m_data[m_pos + offsetof(SimpleNetPacket, PackType)]);
  if (size == 0) return PacketCut::Broken;
  if (rest < static_cast<std::size_t>(size)) return PacketCut::Partial;
  packet = reinterpret_cast<const SimpleNetPacket*>(m_data + m_pos);
  length = size;
  m_pos += static_cast<std::size_t>(size);
  return PacketCut::Record;
}

const char* CheckPacket(const SimpleNetPacket* packet, std::size_t size) {
  if (!packet || size < sizeof(SimpleNetPacket)) return "shorter than a header";
  const int expected = GetPacketSize(packet);
  if (expected == 0) return "packet type without a length";
  if (size != static_cast<std::size_t>(expected)) return "length does not match its packet type";
  if (!CommandFitsPackType(packet->Command, packet->PackType)) return "command does not travel in this packet type";
  return nullptr;
}

void ReadPacketTextPair(const char (&field)[NET_TEXT_SIZE], std::string_view& first, std::string_view& second) {
  const int n = PacketTextLength(field, NET_TEXT_SIZE);
  first = std::string_view(field, static_cast<std::size_t>(n));
  if (n + 1 >= NET_TEXT_SIZE) {
    second = std::string_view();
    return;
  }
  const char* rest = field + n + 1;
  second = std::string_view(rest, static_cast<std::size_t>(PacketTextLength(rest, NET_TEXT_SIZE - n - 1)));
}
