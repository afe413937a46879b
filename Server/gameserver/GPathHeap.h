#pragma once
// GPathHeap: the open set of the grid path search, a d-ary min-heap of cell indices. The
// keys and each cell's slot live in the search's own per-cell arrays; the heap owns only
// its slots. Slot s has the children d*s + 1 ... d*s + d; the parent of slot t > 0 is
// (t - 1) / d. Whenever a cell is written into a slot, its position entry is set to that
// slot, so a decrease-key is one sift-up from there.
//
// The key and position of a cell may sit inside a larger per-cell record: stride is the
// distance, in 32-bit words, from one cell's entry to the next in both arrays.
//
// Each slot carries a copy of its cell's key beside the cell, taken when the cell is pushed
// or sifted up (the only times a key changes), so comparisons never leave the slot array.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

class GPathHeap {
 public:
  // keys and positions (positions may be null) are indexed by cell and stay the caller's.
  GPathHeap(uint8_t arity, uint32_t capacity, const uint32_t* keys, int32_t* positions, size_t stride = 1);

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
  uint32_t MinChild(uint32_t slot) const {
    const uint64_t first = static_cast<uint64_t>(m_Arity) * slot + 1;
    if (first >= m_Count) return 0;
    // The search's own arity, without the loop.
    if (m_Arity == 2) {
      const bool second = first + 1 < m_Count && m_Slots[first + 1].key < m_Slots[first].key;
      return static_cast<uint32_t>(second ? first + 1 : first);
    }
    const uint64_t end = first + m_Arity < m_Count ? first + m_Arity : m_Count;
    uint64_t best = first;
    for (uint64_t c = first + 1; c < end; ++c) {
      if (m_Slots[c].key < m_Slots[best].key) best = c;
    }
    return static_cast<uint32_t>(best);
  }
  void Place(Slot entry, uint32_t slot) {
    m_Slots[slot] = entry;
    if (!m_Positions) return;
    const int32_t position = static_cast<int32_t>(slot);
    std::memcpy(m_Positions + static_cast<size_t>(entry.cell) * m_Stride, &position, sizeof(position));
  }

  uint8_t m_Arity;
  uint32_t m_Capacity;
  uint32_t m_Count = 0;
  // Byte addresses, so that a cell's entry may lie inside a larger record.
  const unsigned char* m_Keys;
  unsigned char* m_Positions;
  size_t m_Stride;  // bytes from one cell's entry to the next
  // Written before read: no need to clear capacity slots up front.
  std::unique_ptr<Slot[]> m_Slots;
};
