/*
 * Fills a GPathHeap to its capacity, lowers some keys and empties it again to show that cells
 * leave in key order for each arity. The keys and positions live in the test's arrays, which the
 * heap only refers to.
 */
#include "Server/gameserver/GPathHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class GPathHeapArity : public testing::TestWithParam<int> {};

// Keys pop in order, decrease-key moves a cell up, and every cell's slot stays where it is.
TEST_P(GPathHeapArity, PopsInKeyOrderWithDecreaseKey) {
  const uint32_t cells = 500;
  std::vector<uint32_t> keys(cells);
  std::vector<int32_t> positions(cells, -1);
  GPathHeap heap(static_cast<uint8_t>(GetParam()), cells, keys.data(), positions.data());
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % 10000u;
  };
  for (int32_t c = 0; c < static_cast<int32_t>(cells); ++c) {
    keys[c] = next();
    ASSERT_TRUE(heap.Push(c));
  }
  EXPECT_FALSE(heap.Push(0));  // full
  for (int32_t c = 0; c < static_cast<int32_t>(cells); c += 7) {
    // The key is lowered first, then the cell is sifted up from the slot that the heap keeps in
    // positions.
    keys[c] /= 3;
    heap.SiftUp(c, static_cast<uint32_t>(positions[c]));
  }
  std::vector<uint32_t> popped;
  int32_t cell = -1;
  while (heap.Pop(&cell)) popped.push_back(keys[cell]);
  EXPECT_EQ(popped.size(), cells);
  EXPECT_TRUE(std::is_sorted(popped.begin(), popped.end()));
  EXPECT_FALSE(heap.Pop(&cell));
  EXPECT_TRUE(heap.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Arities, GPathHeapArity, testing::Values(2, 3, 4));

}  // namespace
