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
  const uint32_t key = m_Keys[cell];
  while (slot > 0) {
    const uint32_t parent = (slot - 1) / m_Arity;
    const int32_t above = m_Slots[parent];
    if (m_Keys[above] <= key) break;
    Place(above, slot);
    slot = parent;
  }
  Place(cell, slot);
}

bool GPathHeap::Pop(int32_t* cell) {
  if (m_Count == 0) return false;
  *cell = m_Slots[0];
  --m_Count;
  if (m_Count > 0) SiftDown(m_Slots[m_Count], 0);
  return true;
}

void GPathHeap::SiftDown(int32_t cell, uint32_t slot) {
  const uint32_t key = m_Keys[cell];
  for (;;) {
    const uint32_t child = MinChild(slot);
    if (child == 0) break;
    const int32_t below = m_Slots[child];
    if (m_Keys[below] >= key) break;
    Place(below, slot);
    slot = child;
  }
  Place(cell, slot);
}

uint32_t GPathHeap::MinChild(uint32_t slot) const {
  const uint64_t first = static_cast<uint64_t>(m_Arity) * slot + 1;
  if (first >= m_Count) return 0;
  const uint64_t end = first + m_Arity < m_Count ? first + m_Arity : m_Count;
  uint32_t best = static_cast<uint32_t>(first);
  for (uint64_t c = first + 1; c < end; ++c) {
    if (m_Keys[m_Slots[c]] < m_Keys[m_Slots[best]]) best = static_cast<uint32_t>(c);
  }
  return best;
}
