#pragma once
// Cuts one peer's TCP stream into whole records as its bytes arrive in reads of any size.
// The start of a record whose rest has not come yet waits inside the cutter (at most one
// record's length), so one peer that stops in mid-record holds up nobody else. The reads
// themselves are cut where they lie, without copying; only a record that spans two reads is
// put together.

#include <cstddef>
#include <cstring>

#include "Server/net/packets/PacketReader.h"

class PacketStreamCutter {
 public:
  struct Result {
    bool broken = false;  // a PackType without a length: the stream cannot be cut any further
    int records = 0;
    // The bytes this feed looked at (the held start and the read) and those left held.
    int size = 0;
    int held = 0;
  };

  // Hands every whole record to sink(const SimpleNetPacket*, int length) in stream order. The
  // sink returns false to stop the cutting (the rest is dropped, as for a broken stream).
  template <class Sink>
  Result Feed(const void* data, std::size_t size, Sink&& sink);

  int HeldSize() const { return m_size; }
  // The held start of a record; its header once HeldSize() is at least 6.
  const unsigned char* Held() const { return m_held; }
  void Reset() { m_size = 0; }

 private:
  // Completes the held record from the front of the read; false when the read ends first or
  // the held header names a PackType without a length (result.broken then set).
  template <class Sink>
  bool CompleteHeld(const unsigned char*& data, std::size_t& size, Result& result, Sink& sink);

  unsigned char m_held[NET_MAX_PACKET_SIZE] = {};
  int m_size = 0;
};

template <class Sink>
bool PacketStreamCutter::CompleteHeld(const unsigned char*& data, std::size_t& size, Result& result, Sink& sink) {
  const auto take = [&](std::size_t want) {
    const std::size_t n = want < size ? want : size;
    std::memcpy(m_held + m_size, data, n);
    m_size += static_cast<int>(n);
    data += n;
    size -= n;
  };
  if (m_size < static_cast<int>(sizeof(SimpleNetPacket))) take(sizeof(SimpleNetPacket) - static_cast<std::size_t>(m_size));
  if (m_size < static_cast<int>(sizeof(SimpleNetPacket))) return false;
  const int length = GetPacketTypeSize(m_held[offsetof(SimpleNetPacket, PackType)]);
  if (length == 0) {
    result.broken = true;
    return false;
  }
  take(static_cast<std::size_t>(length - m_size));
  if (m_size < length) return false;
  m_size = 0;
  ++result.records;
  if (!sink(reinterpret_cast<const SimpleNetPacket*>(m_held), length)) {
    result.broken = true;
    return false;
  }
  return true;
}

template <class Sink>
PacketStreamCutter::Result PacketStreamCutter::Feed(const void* data, std::size_t size, Sink&& sink) {
  Result result;
  result.size = m_size + static_cast<int>(size);
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (!bytes) size = 0;
  if (m_size > 0 && !CompleteHeld(bytes, size, result, sink)) {
    if (result.broken) m_size = 0;
    result.held = m_size;
    return result;
  }
  PacketReader reader(bytes, size);
  const SimpleNetPacket* packet = nullptr;
  int length = 0;
  for (;;) {
    const PacketCut cut = reader.Next(packet, length);
    if (cut == PacketCut::Record) {
      ++result.records;
      if (sink(packet, length)) continue;
      result.broken = true;
      return result;
    }
    if (cut == PacketCut::Broken) {
      result.broken = true;
      return result;
    }
    if (cut == PacketCut::Partial) {
      m_size = static_cast<int>(reader.Remaining());
      std::memcpy(m_held, reader.Rest(), reader.Remaining());
    }
    result.held = m_size;
    return result;
  }
}
