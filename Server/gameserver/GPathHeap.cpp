/*
 * Keeps cells ordered by key with the smallest at slot 0: Push and decrease-key move a cell up,
 * Pop refills the root from the last slot and moves that entry down.
 */
#include "Server/gameserver/GPathHeap.h"

GPathHeap::GPathHeap(uint8_t arity, uint32_t capacity, const uint32_t* keys, int32_t* positions, size_t stride)
    : m_Arity(arity < 2 ? 2 : arity),
      m_Capacity(capacity),
      m_Keys(reinterpret_cast<const unsigned char*>(keys)),
      m_Positions(reinterpret_cast<unsigned char*>(positions)),
      m_Stride(stride * sizeof(uint32_t)),
      m_Slots(new Slot[capacity]) {}

bool GPathHeap::Push(int32_t cell) {
  if (m_Count >= m_Capacity) return false;
  ++m_Count;
  SiftUp(cell, m_Count - 1);
  return true;
}

void GPathHeap::SiftUp(int32_t cell, uint32_t slot) {
  Slot moving{0, cell};
  // The key is read from the caller's array, so it must be written there before Push or SiftUp is
  // called.
  std::memcpy(&moving.key, m_Keys + static_cast<size_t>(cell) * m_Stride, sizeof(moving.key));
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
  // Passed by value, since sifting may overwrite slots; a heap that held one cell needs no sift.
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
