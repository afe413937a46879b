// Scaling with each filter and the size of mip chains.

#include "platform/d3dx/Resample.h"

#include <gtest/gtest.h>

#include "platform/d3dx/D3dxTypes.h"

namespace {

// Row by row: black and blue on top, green and red below. Four different colours show which source
// pixel a result came from.
d3dx::ArgbImage Quad() {
  d3dx::ArgbImage image(2, 2);
  image.pixels = {0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
  return image;
}

// Pixels whose x + y is even are white, so the top left one is white.
d3dx::ArgbImage Checker(uint32_t side) {
  d3dx::ArgbImage image(side, side);
  for (uint32_t y = 0; y < side; ++y) {
    for (uint32_t x = 0; x < side; ++x) image.At(x, y) = (x + y) % 2 ? 0xFF000000u : 0xFFFFFFFFu;
  }
  return image;
}

TEST(Resample, NoFilterPadsWithTransparentBlackAndCuts) {
  const d3dx::ArgbImage padded = d3dx::Resample(Quad(), 4, 3, d3dx::FILTER_NONE);
  EXPECT_EQ(padded.At(1, 1), 0xFFFF0000u);
  // The padding has zero alpha as well, which sets it apart from the opaque black pixel at (0, 0).
  EXPECT_EQ(padded.At(2, 0), 0u);
  EXPECT_EQ(padded.At(0, 2), 0u);
  const d3dx::ArgbImage cut = d3dx::Resample(Quad(), 1, 1, d3dx::FILTER_NONE);
  EXPECT_EQ(cut.At(0, 0), 0xFF000000u);
}

TEST(Resample, PointRepeatsTheNearestPixel) {
  const d3dx::ArgbImage big = d3dx::Resample(Quad(), 4, 4, d3dx::FILTER_POINT);
  EXPECT_EQ(big.At(1, 1), 0xFF000000u);
  // Twice the size means halved coordinates: (2, 1) reads source (1, 0), the blue pixel.
  EXPECT_EQ(big.At(2, 1), 0xFF0000FFu);
  EXPECT_EQ(big.At(3, 3), 0xFFFF0000u);
}

TEST(Resample, BoxAveragesWhatEachPixelCovers) {
  const d3dx::ArgbImage one = d3dx::Resample(Quad(), 1, 1, d3dx::FILTER_BOX);
  const uint32_t c = one.At(0, 0);
  EXPECT_EQ(c >> 24, 0xFFu);
  // Red, green and blue are each full in one of the four pixels: 255 / 4 = 63.75. The tolerance of
  // 1 leaves the rounding open.
  EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), 64, 1);
  EXPECT_NEAR(static_cast<int>((c >> 8) & 0xFF), 64, 1);
  EXPECT_NEAR(static_cast<int>(c & 0xFF), 64, 1);
}

TEST(Resample, MipLevelsOfACheckerboardAreGreyWithTriangleAndPlainWithPoint) {
  const uint32_t grey = d3dx::NextMipLevel(Checker(8), d3dx::FILTER_TRIANGLE).At(1, 2);
  EXPECT_NEAR(static_cast<int>(grey & 0xFF), 128, 3);
  const d3dx::ArgbImage point = d3dx::NextMipLevel(Checker(8), d3dx::FILTER_POINT);
  // Halving moves x and y by the same step of two, so the sampled pixels share one parity of x + y
  // and one colour.
  for (uint32_t pixel : point.pixels) EXPECT_EQ(pixel, 0xFFFFFFFFu);
  EXPECT_EQ(point.width, 4u);
}

TEST(Resample, ChainsEndAtOneByOne) {
  // The longer side decides: 64, 32, 16, 8, 4, 2, 1 makes seven levels while the height stays at
  // 1. Odd sizes round down: 5, 2, 1.
  EXPECT_EQ(d3dx::FullChainLength(64, 16), 7u);
  EXPECT_EQ(d3dx::FullChainLength(5, 3), 3u);
  EXPECT_EQ(d3dx::FullChainLength(1, 1), 1u);
  const d3dx::ArgbImage line(5, 1, 0xFFFFFFFFu);
  const d3dx::ArgbImage next = d3dx::NextMipLevel(line, d3dx::FILTER_BOX);
  EXPECT_EQ(next.width, 2u);
  EXPECT_EQ(next.height, 1u);
}

TEST(Resample, FilterValuesAreCheckedByTheirLowByte) {
  EXPECT_TRUE(d3dx::IsValidFilter(d3dx::DEFAULT));
  // Flag bits above the low byte do not spoil a valid filter. Zero is refused and does not mean
  // "no filter"; that is FILTER_NONE.
  EXPECT_TRUE(d3dx::IsValidFilter(d3dx::FILTER_BOX | 0x80000u));
  EXPECT_FALSE(d3dx::IsValidFilter(0));
  EXPECT_FALSE(d3dx::IsValidFilter(6));
}

}  // namespace
