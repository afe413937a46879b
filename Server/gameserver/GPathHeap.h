#pragma once
// GPathHeap: the open set of the grid path search, a d-ary min-heap of cell indices. The
// keys and each cell's slot live in the search's own per-cell arrays; the heap owns only
// its slots. Slot s has the children d*s + 1 ... d*s + d; the parent of slot t > 0 is
// (t - 1) / d. Whenever a cell is written into a slot, its position entry is set to that
// slot, so a decrease-key is one sift-up from there.
//
// Each slot carries a copy of its cell's key beside the cell, taken when the cell is pushed
// or sifted up (the only times a key changes), so comparisons never leave the slot array.

#include <cstdint>
#include <vector>

class GPathHeap {
 public:
  // keys and positions (positions may be null) are indexed by cell and stay the caller's.
  GPathHeap(uint8_t arity, uint32_t capacity, const uint32_t* keys, int32_t* positions);

  // False when the heap is full (the search never lets a cell in twice, so it is not).
  bool Push(int32_t cell);
  // Moves the cell toward the root from the slot while its parent's key is larger; after its
  // key was lowered, this is the decrease-key.
  void SiftUp(int32_t cell, uint32_t slot);
  bool Pop(int32_t* cell);
  uint32_t GetCount() const { return m_Count; }
  bool IsEmpty() const { return m_Count == 0; }

 private:
  struct Slot {
    uint32_t key;
    int32_t cell;
  };

  void SiftDown(Slot moving, uint32_t slot);
  // The child slot with the smallest key (the first of equal keys); 0 when there is none.
  uint32_t MinChild(uint32_t slot) const;
  void Place(Slot entry, uint32_t slot) {
    m_Slots[slot] = entry;
    if (m_Positions) m_Positions[entry.cell] = static_cast<int32_t>(slot);
  }

  uint8_t m_Arity;
  uint32_t m_Capacity;
  uint32_t m_Count = 0;
  const uint32_t* m_Keys;
  int32_t* m_Positions;
  std::vector<Slot> m_Slots;
};
