// Texel data converted into each texture layout UploadTexImage writes.

#include "brantor/TexUpload.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

namespace {

// One texel to convert and the value it should have in the texture, with 16-bit results in the low
// half of expected.
struct UploadCase {
  const char* name;
  d3d::Format format;
  rend::TexDynFormat source;
  uint32_t input;  // the byte (grey, alpha) or the 0xAARRGGBB word
  uint32_t expected;
};
void PrintTo(const UploadCase& c, std::ostream* out) { *out << c.name; }

class TexUploadConversions : public ::testing::TestWithParam<UploadCase> {};

TEST_P(TexUploadConversions, WriteTheTexel) {
  const UploadCase& c = GetParam();
  const uint8_t grey = static_cast<uint8_t>(c.input);
  uint8_t word[4];
  std::memcpy(word, &c.input, 4);
  // ARGB sources are read as four bytes in the memory order of the word, grey and alpha sources as
  // a single byte.
  const uint8_t* pixels = c.source == rend::TDF_ARGB ? word : &grey;
  // Starts at zero because a 16-bit format fills only two of the four bytes; on a little-endian
  // machine the upper half then stays 0 for the comparison.
  uint32_t out = 0;
  ASSERT_TRUE(ConvertTexUpload(c.format, c.source, pixels, 1, 1, 1, reinterpret_cast<uint8_t*>(&out), 4));
  EXPECT_EQ(out, c.expected) << std::hex << out;
}

// Words keep the top bits of each channel: 0xFFFF8040 in R5G6B5 gives red 31, green 32 and blue 8,
// which is 0xFC08. Grey goes into R5G6B5 with five significant bits for green too, so white is
// 0xFFDF with the lowest green bit clear. Alpha sources leave the colour black in the 32-bit and
// 1-5-5-5 layouts but white in 4-4-4-4, and the X formats receive the alpha bits as well.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TexUploadConversions,
    ::testing::Values(UploadCase{"Argb32Grey", d3d::FMT_A8R8G8B8, rend::TDF_L8, 0x80, 0xFF808080u},
                      UploadCase{"Argb32Alpha", d3d::FMT_X8R8G8B8, rend::TDF_A8, 0x80, 0x80000000u},
                      UploadCase{"Argb32Word", d3d::FMT_A8R8G8B8, rend::TDF_ARGB, 0x12345678u, 0x12345678u},
                      UploadCase{"R5G6B5Grey", d3d::FMT_R5G6B5, rend::TDF_L8, 0xFF, 0xFFDFu},
                      UploadCase{"R5G6B5Alpha", d3d::FMT_R5G6B5, rend::TDF_A8, 0xFF, 0},
                      UploadCase{"R5G6B5Word", d3d::FMT_R5G6B5, rend::TDF_ARGB, 0xFFFF8040u, 0xFC08u},
                      UploadCase{"A1R5G5B5Grey", d3d::FMT_A1R5G5B5, rend::TDF_L8, 0xFF, 0xFFFFu},
                      UploadCase{"X1R5G5B5Alpha", d3d::FMT_X1R5G5B5, rend::TDF_A8, 0x80, 0x8000u},
                      UploadCase{"A1R5G5B5Word", d3d::FMT_A1R5G5B5, rend::TDF_ARGB, 0x7FFF0000u, 0x7C00u},
                      UploadCase{"A4R4G4B4Grey", d3d::FMT_A4R4G4B4, rend::TDF_L8, 0x80, 0xF888u},
                      UploadCase{"X4R4G4B4Alpha", d3d::FMT_X4R4G4B4, rend::TDF_A8, 0x80, 0x8FFFu},
                      UploadCase{"A4R4G4B4Word", d3d::FMT_A4R4G4B4, rend::TDF_ARGB, 0x8844CC22u, 0x84C2u}),
    [](const ::testing::TestParamInfo<UploadCase>& info) { return std::string(info.param.name); });

TEST(TexUpload, RowsKeepTheSourceWidthWhenOnlyPartFits) {
  // The source is 80 wide and only 64 texels of each row are taken. The first row is 0 and the
  // second 0xFF, so stepping by 64 instead of 80 would read a 0 for level[64] and give 0xF000
  // rather than 0xFFFF.
  std::vector<uint8_t> source(80 * 2);
  std::fill(source.begin() + 80, source.end(), 0xFF);
  std::vector<uint16_t> level(64 * 2, 0x1234);
  ASSERT_TRUE(ConvertTexUpload(d3d::FMT_A4R4G4B4, rend::TDF_L8, source.data(), 80, 64, 2,
                               reinterpret_cast<uint8_t*>(level.data()), 128));
  EXPECT_EQ(level[63], 0xF000u);
  EXPECT_EQ(level[64], 0xFFFFu);
}

TEST(TexUpload, BlockCopyIgnoresThePitchAndNeedsThirtyTwoBits) {
  const std::vector<uint32_t> source = {1, 2, 3, 4};
  // The pitch of 16 bytes is four words, so a copy by rows would put the 3 at level[4]. The block
  // copy writes all four words in one run, which puts it at level[2].
  std::vector<uint32_t> level(8, 0);
  ASSERT_TRUE(ConvertTexUpload(d3d::FMT_X8R8G8B8, rend::TDF_ARGB_BLOCK, reinterpret_cast<const uint8_t*>(source.data()),
                               2, 2, 2, reinterpret_cast<uint8_t*>(level.data()), 16));
  EXPECT_EQ(level[2], 3u);
  EXPECT_EQ(level[4], 0u);
  // The block copy converts nothing, so a 16-bit target is refused.
  EXPECT_FALSE(ConvertTexUpload(d3d::FMT_R5G6B5, rend::TDF_ARGB_BLOCK, reinterpret_cast<const uint8_t*>(source.data()),
                                2, 2, 2, reinterpret_cast<uint8_t*>(level.data()), 16));
}

TEST(TexUpload, OtherPairsAreNotConverted) {
  uint8_t byte = 0;
  // A marker value: a refused conversion must also leave the target untouched.
  uint32_t out = 0xDEADu;
  EXPECT_FALSE(ConvertTexUpload(d3d::FMT_L8, rend::TDF_L8, &byte, 1, 1, 1, reinterpret_cast<uint8_t*>(&out), 4));
  EXPECT_FALSE(ConvertTexUpload(d3d::FMT_A8R8G8B8, static_cast<rend::TexDynFormat>(1), &byte, 1, 1, 1,
                                reinterpret_cast<uint8_t*>(&out), 4));
  EXPECT_EQ(out, 0xDEADu);
}

}  // namespace
