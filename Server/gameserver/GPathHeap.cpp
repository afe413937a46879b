#include "Server/gameserver/GPathHeap.h"

GPathHeap::GPathHeap(uint8_t arity, uint32_t capacity, const uint32_t* keys, int32_t* positions)
    : m_Arity(arity < 2 ? 2 : arity), m_Capacity(capacity), m_Keys(keys), m_Positions(positions), m_Slots(capacity) {}

bool GPathHeap::Push(int32_t cell) {
  if (m_Count >= m_Capacity) return false;
  ++m_Count;
  SiftUp(cell, m_Count - 1);
  return true;
}

void GPathHeap::SiftUp(int32_t cell, uint32_t slot) {
  const Slot moving{m_Keys[cell], cell};
  while (slot > 0) {
    const uint32_t parent = (slot - 1) / m_Arity;
    if (m_Slots[parent].key <= moving.key) break;
    Place(m_Slots[parent], slot);
    slot = parent;
  }
  Place(moving, slot);
}

bool GPathHeap::Pop(int32_t* cell) {
  if (m_Count == 0) return false;
  *cell = m_Slots[0].cell;
  --m_Count;
  if (m_Count > 0) SiftDown(m_Slots[m_Count], 0);
  return true;
}

void GPathHeap::SiftDown(Slot moving, uint32_t slot) {
  for (;;) {
    const uint32_t child = MinChild(slot);
    if (child == 0 || m_Slots[child].key >= moving.key) break;
    Place(m_Slots[child], slot);
    slot = child;
  }
  Place(moving, slot);
}

uint32_t GPathHeap::MinChild(uint32_t slot) const {
  const uint64_t first = static_cast<uint64_t>(m_Arity) * slot + 1;
  if (first >= m_Count) return 0;
  const uint64_t end = first + m_Arity < m_Count ? first + m_Arity : m_Count;
  uint32_t best = static_cast<uint32_t>(first);
  for (uint64_t c = first + 1; c < end; ++c) {
    if (m_Slots[c].key < m_Slots[best].key) best = static_cast<uint32_t>(c);
  }
  return best;
}
