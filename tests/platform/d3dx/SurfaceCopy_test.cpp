// Surface copies between pixels in memory: format conversion, rectangles, filters, and
// partial writes into block-compressed surfaces.

#include "platform/d3dx/SurfaceCopy.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/d3dx/PixelFormat.h"

namespace {

// Owns a block of tightly packed A8R8G8B8 pixels. Ref only points into words, so the object must
// outlive the reference and words must not be resized meanwhile.
struct Pixels32 {
  Pixels32(uint32_t w, uint32_t h, uint32_t fill) : width(w), height(h), words(size_t{w} * h, fill) {}
  d3dx::SurfaceRef Ref() {
    return d3dx::SurfaceRef::Memory(d3d::FMT_A8R8G8B8, width, height, int(width * 4), words.data());
  }
  uint32_t width, height;
  std::vector<uint32_t> words;
};

TEST(SurfaceCopy, ConvertsBetweenFormats) {
  Pixels32 source(4, 4, 0xFFFF0000u);
  std::vector<uint16_t> target(16);
  // The pitch is in bytes: four pixels of two bytes each make 8.
  const auto dest = d3dx::SurfaceRef::Memory(d3d::FMT_R5G6B5, 4, 4, 8, target.data());
  ASSERT_EQ(d3dx::LoadSurfaceFromSurface(dest, nullptr, source.Ref(), nullptr, d3dx::FILTER_POINT), d3d::OK);
  // Full red fills the top five of the 16 bits, which is 0xF800.
  for (uint16_t p : target) EXPECT_EQ(p, 0xF800);
}

TEST(SurfaceCopy, ScalesARectangleIntoAnother) {
  Pixels32 source(4, 4, 0xFF000000u);
  source.words[5] = 0xFFFFFFFFu;  // (1, 1)
  Pixels32 target(8, 8, 0xFF0000FFu);
  // Right and bottom are exclusive. A 2x2 area grows into 4x4, so each source pixel covers 2x2
  // target pixels.
  const d3dx::Rect from{1, 1, 3, 3}, to{4, 4, 8, 8};
  ASSERT_EQ(d3dx::LoadSurfaceFromSurface(target.Ref(), &to, source.Ref(), &from, d3dx::FILTER_POINT), d3d::OK);
  // The white source pixel (1, 1) is the first of its rectangle and lands on (4, 4) to (5, 5).
  // Target (7, 7) reads source (2, 2), which is black, and (3, 3) lies outside the rectangle and
  // stays blue.
  EXPECT_EQ(target.words[4 * 8 + 4], 0xFFFFFFFFu);
  EXPECT_EQ(target.words[5 * 8 + 5], 0xFFFFFFFFu);
  EXPECT_EQ(target.words[7 * 8 + 7], 0xFF000000u);
  EXPECT_EQ(target.words[3 * 8 + 3], 0xFF0000FFu);
}

TEST(SurfaceCopy, BoxFilterAveragesWhenShrinking) {
  Pixels32 source(2, 2, 0xFF000000u);
  source.words[0] = source.words[3] = 0xFFFFFFFFu;
  Pixels32 target(1, 1, 0);
  ASSERT_EQ(d3dx::LoadSurfaceFromSurface(target.Ref(), nullptr, source.Ref(), nullptr, d3dx::FILTER_BOX), d3d::OK);
  // Two white and two black pixels average to 127.5, so either rounding passes.
  EXPECT_NEAR(static_cast<int>(target.words[0] & 0xFF), 128, 1);
}

TEST(SurfaceCopy, WritesPartOfACompressedSurfaceAndKeepsTheRest) {
  std::vector<uint8_t> blocks(d3dx::LevelSize(d3d::FMT_DXT5, 8, 8));
  // The pitch of 32 is one row of two 16-byte blocks, and the surface has two such rows.
  d3dx::EncodePixels(d3d::FMT_DXT5, d3dx::ArgbImage(8, 8, 0xFF00FF00u), blocks.data(), 32);
  const auto dest = d3dx::SurfaceRef::Memory(d3d::FMT_DXT5, 8, 8, 32, blocks.data());
  Pixels32 red(4, 4, 0xFFFF0000u);
  // The rectangle matches exactly one block, so the green blocks around it share no data with the
  // new red pixels and must still decode to pure green.
  const d3dx::Rect corner{0, 0, 4, 4};
  ASSERT_EQ(d3dx::LoadSurfaceFromSurface(dest, &corner, red.Ref(), nullptr, d3dx::FILTER_POINT), d3d::OK);
  const d3dx::ArgbImage back = d3dx::DecodePixels(d3d::FMT_DXT5, blocks.data(), 32, 8, 8);
  EXPECT_EQ(back.At(1, 1), 0xFFFF0000u);
  EXPECT_EQ(back.At(6, 6), 0xFF00FF00u);
}

TEST(SurfaceCopy, RefusesWhatItCannotDo) {
  Pixels32 source(4, 4, 0), target(4, 4, 0);
  // The first rectangle ends at x = 5 in a surface four wide; the second has left equal to right
  // and so no area.
  const d3dx::Rect outside{2, 2, 5, 4}, empty{1, 1, 1, 3};
  EXPECT_EQ(d3dx::LoadSurfaceFromSurface(target.Ref(), nullptr, source.Ref(), &outside, d3dx::FILTER_POINT),
            d3d::ERR_INVALIDCALL);
  EXPECT_EQ(d3dx::LoadSurfaceFromSurface(target.Ref(), &empty, source.Ref(), nullptr, d3dx::FILTER_POINT),
            d3d::ERR_INVALIDCALL);
  EXPECT_EQ(d3dx::LoadSurfaceFromSurface(target.Ref(), nullptr, source.Ref(), nullptr, 0), d3d::ERR_INVALIDCALL);
  // The buffer is larger than a 4x4 surface of 16-bit pixels needs, which leaves the depth format
  // as the reason for the refusal.
  const auto depth = d3dx::SurfaceRef::Memory(d3d::FMT_D16, 4, 4, 8, target.words.data());
  EXPECT_EQ(d3dx::LoadSurfaceFromSurface(depth, nullptr, source.Ref(), nullptr, d3dx::FILTER_POINT),
            d3d::ERR_INVALIDCALL);
  // A reference to null memory can be made; the copy is what refuses it.
  const auto nothing = d3dx::SurfaceRef::Memory(d3d::FMT_A8R8G8B8, 4, 4, 16, nullptr);
  EXPECT_EQ(d3dx::LoadSurfaceFromSurface(target.Ref(), nullptr, nothing, nullptr, d3dx::FILTER_POINT),
            d3d::ERR_INVALIDCALL);
}

}  // namespace
