/*
 * Stores records back to back in one byte vector and finds each border from the front record's own
 * length. Drop only moves m_head forward; a later PushCopy erases the bytes before it.
 */
#include "Server/net/OutgoingRecords.h"

namespace {
// Written bytes are moved out once they are this many and at least half the buffer.
constexpr std::size_t kCompactBytes = 65536;
}  // namespace

bool OutgoingRecords::PushCopy(const SimpleNetPacket* packet) {
  const int size = GetPacketSize(packet);
  if (size <= 0 || Full()) return false;
  // With 70000 of 130000 bytes written, only the remaining 60000 move down, never more than are
  // erased.
  if (m_head >= kCompactBytes && 2 * m_head >= m_bytes.size()) {
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_head));
    m_head = 0;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(packet);
  m_bytes.insert(m_bytes.end(), bytes, bytes + size);
  ++m_count;
  return true;
}

const SimpleNetPacket* OutgoingRecords::Front() const {
  return m_count == 0 ? nullptr : reinterpret_cast<const SimpleNetPacket*>(Data());
}

void OutgoingRecords::Drop() {
  if (m_count == 0) return;
  // The length must be read before the count falls, because Front gives null at 0.
  m_head += static_cast<std::size_t>(GetPacketSize(Front()));
  if (--m_count == 0) Clear();
}

void OutgoingRecords::KeepFront() {
  if (m_count == 0) return;
  // Cutting only the tail leaves a partly written front record whole.
  m_bytes.resize(m_head + static_cast<std::size_t>(GetPacketSize(Front())));
  m_count = 1;
}

void OutgoingRecords::Clear() {
  m_bytes.clear();
  m_head = 0;
  m_count = 0;
}
