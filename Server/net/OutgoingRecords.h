#pragma once
// The records a peer is still owed, in order, as the bytes of its stream: each one copied
// in once, and written to the socket from where it lies, so that queueing a record costs no
// allocation of its own and a write needs no staging copy. The front record may have been
// written in part; the rest of the stream always starts with the rest of that record.

#include <cstddef>
#include <vector>

#include "Server/net/packets/SimpleNetPacket.h"

class OutgoingRecords {
 public:
  explicit OutgoingRecords(std::size_t limit) : m_limit(limit) {}

  // Appends a copy; false, with nothing appended, when the queue is full or the packet has
  // no length.
  bool PushCopy(const SimpleNetPacket* packet);
  // The front record; null when empty. Valid until the next push.
  const SimpleNetPacket* Front() const;
  // Drops the front record.
  void Drop();
  // Drops every record but the front one.
  void KeepFront();
  void Clear();

  // All queued bytes, the front record's from its start; valid until the next push.
  const unsigned char* Data() const { return m_bytes.data() + m_head; }
  std::size_t Bytes() const { return m_bytes.size() - m_head; }

  bool Empty() const { return m_count == 0; }
  bool Full() const { return m_count >= m_limit; }
  std::size_t Size() const { return m_count; }

 private:
  std::vector<unsigned char> m_bytes;
  // Where the front record starts: what lies before it has been written.
  std::size_t m_head = 0;
  std::size_t m_count = 0;
  std::size_t m_limit;
};
