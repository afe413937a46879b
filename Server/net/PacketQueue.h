#pragma once
// A first-in first-out queue of heap packets, each of exactly its PackType's length, owned
// by the queue. A queue may be bounded (Push refuses packets beyond the limit) and may have
// a save filter that says which packets a save game leaves out.

#include <cstddef>
#include <deque>

#include "Server/net/packets/SimpleNetPacket.h"

class PacketQueue {
 public:
  // True: the packet is left out of a save.
  using SaveFilter = bool (*)(const SimpleNetPacket* packet);
  static constexpr std::size_t UNBOUNDED = static_cast<std::size_t>(-1);

  explicit PacketQueue(SaveFilter filter = nullptr, std::size_t limit = UNBOUNDED)
      : m_filter(filter), m_limit(limit) {}
  ~PacketQueue() { Clear(); }
  PacketQueue(const PacketQueue&) = delete;
  PacketQueue& operator=(const PacketQueue&) = delete;

  // Appends the packet itself (the queue takes it) or, with copy set, a ClonePacket copy.
  // False, with nothing appended (a packet handed over is freed), when the queue is full or
  // the copy fails.
  bool Push(SimpleNetPacket* packet, bool copy);
  bool PushCopy(const SimpleNetPacket* packet);
  // The front packet, now the caller's; null when empty.
  SimpleNetPacket* Pop();
  SimpleNetPacket* Front() const { return m_packets.empty() ? nullptr : m_packets.front(); }
  const SimpleNetPacket* At(std::size_t i) const { return m_packets[i]; }
  void Clear();

  bool Empty() const { return m_packets.empty(); }
  bool Full() const { return m_packets.size() >= m_limit; }
  std::size_t Size() const { return m_packets.size(); }
  std::size_t Limit() const { return m_limit; }
  // False for a packet that the save keeps.
  bool LeftOutOfSave(const SimpleNetPacket* packet) const { return m_filter && m_filter(packet); }

 private:
  std::deque<SimpleNetPacket*> m_packets;
  SaveFilter m_filter;
  std::size_t m_limit;
};

// The filter of the two local queues: a save keeps only the commands that a loaded game
// cannot do without.
bool IsLeftOutOfLocalSave(const SimpleNetPacket* packet);
