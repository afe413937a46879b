#pragma once
// Bounded reading of packet records out of outside bytes (a TCP stream, a saved queue, a
// fuzzer's input): nothing is read before the bytes are known to be there, a PackType
// without a length stops the reader for good, and a typed view of a record is only given
// for a record of exactly that PackType and length.

#include <cstddef>
#include <string_view>

#include "Server/net/packets/SimpleNetPacket.h"

enum class PacketCut {
  Record,   // a whole record
  Partial,  // the bytes end inside a header or a record: wait for more
  Broken,   // a PackType without a length: the rest cannot be cut
  End,      // nothing left
};

class PacketReader {
 public:
  PacketReader(const void* data, std::size_t size)
      : m_data(static_cast<const unsigned char*>(data)), m_size(data ? size : 0) {}

  // On Record, packet and length describe the record and the reader moves past it. Partial,
  // Broken and End leave the position where it is.
  PacketCut Next(const SimpleNetPacket*& packet, int& length);

  std::size_t Position() const { return m_pos; }
  std::size_t Remaining() const { return m_size - m_pos; }
  const unsigned char* Rest() const { return m_data + m_pos; }

 private:
  const unsigned char* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

// The record of type T, or null when the packet is of another PackType or shorter than T.
template <class T>
const T* PacketAs(const SimpleNetPacket* packet, std::size_t size) {
  if (!packet || size < sizeof(T) || packet->PackType != T::kPackType) return nullptr;
  return reinterpret_cast<const T*>(packet);
}

// Why a received record cannot be used, or null when it can: its length does not match its
// PackType, or its Command does not travel in that PackType.
const char* CheckPacket(const SimpleNetPacket* packet, std::size_t size);
// As CheckPacket for a record that a peer sent: besides, its command must travel that way and
// every number it carries must be finite.
const char* CheckPeerPacket(const SimpleNetPacket* packet, std::size_t size, NetDirection direction);
// False when a float field of a record of checked length holds a NaN or an infinity.
bool PacketNumbersFinite(const SimpleNetPacket* packet);

// A text field read within its bytes, terminated or not.
inline std::string_view PacketTextView(const char (&field)[NET_TEXT_SIZE]) {
  return std::string_view(field, static_cast<std::size_t>(PacketTextLength(field, NET_TEXT_SIZE)));
}

// The two texts of a handshake's second field: the first up to its zero, the second from the
// byte after it, both within the field.
void ReadPacketTextPair(const char (&field)[NET_TEXT_SIZE], std::string_view& first, std::string_view& second);
