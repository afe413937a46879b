// The terrain's index strips: counts, the first patch, the joins between patches, and the
// strips the landscape writes into its index buffers.

#include "engine/scene/PatchStrips.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Landscape.h"
#include "support/FakeRenderer.h"

namespace {

std::vector<uint16_t> Strips(int n, int* perPatch) {
  std::vector<uint16_t> indices(static_cast<size_t>(PatchStripIndexCount(n)));
  *perPatch = BuildPatchStripIndices(indices.data(), n);
  return indices;
}

TEST(PatchStrips, FourByFourPatchesJoinIntoOneStrip) {
  int perPatch = 0;
  const std::vector<uint16_t> indices = Strips(4, &perPatch);
  EXPECT_EQ(perPatch, 48);
  EXPECT_EQ(indices.size(), 1536u);
  const std::vector<uint16_t> start(indices.begin(), indices.begin() + 16);
  EXPECT_EQ(start, (std::vector<uint16_t>{5, 0, 6, 1, 7, 2, 8, 3, 9, 4, 4, 10, 10, 5, 11, 6}));
  const std::vector<uint16_t> end(indices.begin() + 44, indices.begin() + 52);
  EXPECT_EQ(end, (std::vector<uint16_t>{24, 19, 19, 30, 30, 25, 31, 26}));
  // Past the 800 vertices of the 32 patches: never drawn, the strip ends before it.
  EXPECT_EQ(indices.back(), 805);
}

TEST(PatchStrips, TwoByTwoPatches) {
  int perPatch = 0;
  const std::vector<uint16_t> indices = Strips(2, &perPatch);
  EXPECT_EQ(perPatch, 16);
  EXPECT_EQ(indices.size(), 512u);
}

TEST(PatchStrips, TheLandscapeWritesBothBuffers) {
  FakeRenderer renderer;
  Landscape land(&renderer);
  EXPECT_EQ(land.m_indicesPerPatch, 48);
  EXPECT_EQ(land.m_indicesPerSmallPatch, 16);
  EXPECT_EQ(renderer.Count("UnlockIb"), 2);
}

}  // namespace
