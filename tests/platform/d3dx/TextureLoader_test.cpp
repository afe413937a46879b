// What a texture made from an image file holds: sizes rounded to powers of two with the
// image padded or scaled, mip chains made with the mip filter unless the file has them, and
// compression while loading.

#include "platform/d3dx/TextureLoader.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/d3dx/PixelFormat.h"
#include "support/ImageFiles.h"

namespace {

using testing_support::TestImage;

// Twenty by twelve; red at the top left, blue at the bottom right, green elsewhere.
TestImage Corners() {
  // Neither side is a power of two: the loader's rounding gives 32x16. The marked corners are (0,
  // 0) and (19, 11).
  TestImage image = TestImage::Solid(20, 12, 0xFF00FF00u);
  image.pixels.front() = 0xFFFF0000u;
  image.pixels.back() = 0xFF0000FFu;
  return image;
}

// Decodes one stored level to ARGB. Sides halve per level but stop at 1, so level 5 of 32x16 is
// 1x1, not 1x0. The level must exist, as the index is not checked.
d3dx::ArgbImage Level(const d3dx::LevelImage& image, uint32_t level) {
  const uint32_t w = std::max(image.width >> level, 1u), h = std::max(image.height >> level, 1u);
  return d3dx::DecodePixels(image.format, image.levels[level].data(),
                            static_cast<int>(d3dx::PackedPitch(image.format, w)), w, h);
}

d3dx::LevelImage Prepare(const std::string& file, const d3dx::TextureRequest& request) {
  d3dx::LevelImage image;
  d3dx::ImageInfo info;
  // ASSERT_EQ would need a function returning void. EXPECT_EQ records the failure and the caller
  // goes on with whatever image holds, so tests assert the level count where it matters.
  EXPECT_EQ(d3dx::PrepareTextureImage(file.data(), file.size(), request, image, &info), d3d::OK);
  return image;
}

// Uses one filter both for fitting the image to the texture size and for making the mip levels.
d3dx::TextureRequest Request(uint32_t filter, uint32_t mipLevels = d3dx::DEFAULT) {
  d3dx::TextureRequest request;
  request.filter = request.mipFilter = filter;
  request.mipLevels = mipLevels;
  return request;
}

TEST(TextureLoader, NoFilterPadsTheImageToPowersOfTwo) {
  // Asking for 0 levels gives the full chain: 32, 16, 8, 4, 2, 1 makes the six levels expected
  // below.
  const d3dx::LevelImage image = Prepare(testing_support::TgaFile(Corners(), 32), Request(d3dx::FILTER_NONE, 0));
  EXPECT_EQ(image.width, 32u);
  EXPECT_EQ(image.height, 16u);
  EXPECT_EQ(image.levels.size(), 6u);
  const d3dx::ArgbImage top = Level(image, 0);
  EXPECT_EQ(top.At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(top.At(19, 11), 0xFF0000FFu);
  // Column 20 and row 12 are the first ones beyond the 20x12 image, so they hold transparent black
  // padding.
  EXPECT_EQ(top.At(20, 0), 0u);
  EXPECT_EQ(top.At(0, 12), 0u);
}

TEST(TextureLoader, PointFilterScalesTheImageToPowersOfTwo) {
  const d3dx::ArgbImage top = Level(Prepare(testing_support::TgaFile(Corners(), 32), Request(d3dx::FILTER_POINT)), 0);
  EXPECT_EQ(top.width, 32u);
  EXPECT_EQ(top.At(0, 0), 0xFFFF0000u);
  // The last target pixel maps to column 31.5 * 20 / 32 = 19.7 and row 15.5 * 12 / 16 = 11.6, the
  // blue corner (19, 11). With padding this pixel would be transparent black.
  EXPECT_EQ(top.At(31, 15), 0xFF0000FFu);
  EXPECT_EQ(top.At(16, 8), 0xFF00FF00u);
}

TEST(TextureLoader, SizesCanBeKeptGivenOrCapped) {
  const std::string file = testing_support::TgaFile(Corners(), 24);
  d3dx::TextureRequest own = Request(d3dx::FILTER_POINT, 1);
  // DEFAULT_NONPOW2 takes the size from the file without rounding it to powers of two, and a level
  // count of 1 leaves out the chain.
  own.width = own.height = d3dx::DEFAULT_NONPOW2;
  const d3dx::LevelImage kept = Prepare(file, own);
  EXPECT_EQ(kept.width, 20u);
  EXPECT_EQ(kept.height, 12u);
  EXPECT_EQ(kept.levels.size(), 1u);
  d3dx::TextureRequest capped = Request(d3dx::FILTER_POINT);
  // The image would round to 32x16. The cap cuts the width to 16 and leaves the height, so the
  // proportions change and the chain has five levels.
  capped.maxSize = 16;
  const d3dx::LevelImage small = Prepare(file, capped);
  EXPECT_EQ(small.width, 16u);
  EXPECT_EQ(small.height, 16u);
  EXPECT_EQ(small.levels.size(), 5u);
}

TEST(TextureLoader, MipFiltersMakeTheLowerLevels) {
  const std::string file = testing_support::PngFile(TestImage::Checker(8, 8, 0xFFFFFFFFu, 0xFF000000u), 3);
  const uint32_t point = Level(Prepare(file, Request(d3dx::FILTER_POINT)), 1).At(1, 1);
  const uint32_t triangle = Level(Prepare(file, Request(d3dx::FILTER_TRIANGLE)), 1).At(1, 1);
  // This one reads (1, 0) instead of (1, 1): a cut level is white at (1, 1), just like the
  // point-sampled one, and would not show the difference.
  const uint32_t none = Level(Prepare(file, Request(d3dx::FILTER_NONE)), 1).At(1, 0);
  EXPECT_EQ(point, 0xFFFFFFFFu);
  // Equal parts of black and white average to about 127.5; the tolerance covers the weights and
  // rounding of the filter.
  EXPECT_NEAR(static_cast<int>(triangle & 0xFF), 128, 3);
  // Without a filter a smaller level is the top left of the one above it.
  EXPECT_EQ(none, 0xFF000000u);
}

TEST(TextureLoader, CompressesWhenAskedForADxtFormat) {
  d3dx::TextureRequest request = Request(d3dx::FILTER_TRIANGLE);
  request.format = d3d::FMT_DXT5;
  const d3dx::LevelImage image = Prepare(testing_support::TgaFile(TestImage::Solid(8, 8, 0x80FF0000u), 32), request);
  ASSERT_EQ(image.format, d3d::FMT_DXT5);
  ASSERT_EQ(image.levels.size(), 4u);
  // 8x8 is four blocks of 16 bytes. The 1x1 level at the end of the chain still needs a whole
  // block.
  EXPECT_EQ(image.levels[0].size(), 64u);
  EXPECT_EQ(image.levels[3].size(), 16u);
  // DXT5 keeps two 8-bit alpha ends per block, so the solid alpha 0x80 survives exactly.
  EXPECT_EQ(Level(image, 0).At(5, 5), 0x80FF0000u);
  EXPECT_EQ(Level(image, 3).At(0, 0), 0x80FF0000u);
}

TEST(TextureLoader, KeepsTheLevelsADdsFileHolds) {
  using testing_support::DxtSolidBlock;
  // The 4x4, 2x2 and 1x1 levels take one block each. Their colours differ on purpose: levels made
  // from the top one would be red as well.
  const std::string levels =
      DxtSolidBlock("DXT1", 0xFFFF0000u) + DxtSolidBlock("DXT1", 0xFF00FF00u) + DxtSolidBlock("DXT1", 0xFF0000FFu);
  const std::string file = testing_support::DdsFile(testing_support::DdsFourCC("DXT1"), 4, 4, 3, levels);
  const d3dx::LevelImage image = Prepare(file, Request(d3dx::FILTER_TRIANGLE));
  ASSERT_EQ(image.levels.size(), 3u);
  EXPECT_EQ(image.format, d3d::FMT_DXT1);
  // Comparing the raw bytes shows more than the right colour: the stored block comes through
  // unchanged.
  EXPECT_EQ(std::string(image.levels[1].begin(), image.levels[1].end()), DxtSolidBlock("DXT1", 0xFF00FF00u));
  EXPECT_EQ(Level(image, 2).At(0, 0), 0xFF0000FFu);
}

TEST(TextureLoader, MakesTheLevelsADdsFileLacks) {
  std::string blocks;
  for (int i = 0; i < 4; ++i) blocks += testing_support::DxtSolidBlock("DXT1", 0xFFFF0000u);
  // The level count is 0 here and the data holds just the four blocks of the 8x8 level, so the
  // 4x4, 2x2 and 1x1 levels have to be made by the loader.
  const std::string file = testing_support::DdsFile(testing_support::DdsFourCC("DXT1"), 8, 8, 0, blocks);
  const d3dx::LevelImage image = Prepare(file, Request(d3dx::FILTER_BOX));
  ASSERT_EQ(image.levels.size(), 4u);
  EXPECT_EQ(Level(image, 2).At(0, 0), 0xFFFF0000u);
}

TEST(TextureLoader, RefusesBadFiltersAndBadData) {
  const std::string file = testing_support::TgaFile(Corners(), 32);
  d3dx::LevelImage image;
  // The file itself loads in the tests above, so the filter value 9 is what gets refused. Bad
  // arguments give ERR_INVALIDCALL, unreadable content gives ERR_INVALIDDATA.
  EXPECT_EQ(d3dx::PrepareTextureImage(file.data(), file.size(), Request(9), image, nullptr), d3d::ERR_INVALIDCALL);
  const std::string junk = "not an image at all";
  EXPECT_EQ(d3dx::PrepareTextureImage(junk.data(), junk.size(), Request(d3dx::FILTER_POINT), image, nullptr),
            d3d::ERR_INVALIDDATA);
  EXPECT_EQ(d3dx::GetImageInfoFromFileInMemory(file.data(), file.size(), nullptr), d3d::ERR_INVALIDCALL);
}

}  // namespace
