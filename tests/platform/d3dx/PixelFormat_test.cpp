// Pixels written in each device format read back as the format can hold them, and DXT
// blocks follow the three block layouts.

#include "platform/d3dx/PixelFormat.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/d3dx/Dxt.h"

namespace {

struct RoundTrip {
  const char* name;
  d3d::Format format;
  // Pixels are 0xAARRGGBB. The whole image is filled with this one value, so a single expected
  // value covers the six pixels read back.
  uint32_t written;
  uint32_t read;
};
// GoogleTest finds this overload through the argument's type and prints the case name in messages
// instead of the raw bytes of the struct.
void PrintTo(const RoundTrip& c, std::ostream* out) { *out << c.name; }

class PixelRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(PixelRoundTrip, ReadsBackWhatTheFormatHolds) {
  const RoundTrip& c = GetParam();
  // Three by two is smaller than a DXT block, so the compressed cases also go through the handling
  // of partly filled blocks.
  const d3dx::ArgbImage image(3, 2, c.written);
  std::vector<uint8_t> bytes(d3dx::LevelSize(c.format, 3, 2));
  // Encoding and decoding must use the same pitch. For DXT formats it is the length of a row of
  // blocks, not of a row of pixels.
  const int pitch = static_cast<int>(d3dx::PackedPitch(c.format, 3));
  d3dx::EncodePixels(c.format, image, bytes.data(), pitch);
  const d3dx::ArgbImage back = d3dx::DecodePixels(c.format, bytes.data(), pitch, 3, 2);
  for (uint32_t pixel : back.pixels) EXPECT_EQ(pixel, c.read) << std::hex << pixel;
}

// Channels that a format lacks read back as fixed values: alpha as 0xFF, or colour as 0 for A8.
// One bit of alpha splits between 0x7F and 0x80. Six-bit green turns 0x40 into 16 and back into 64
// + 1 = 0x41. Four bits repeat as a digit, so 0x44 survives while Dxt3Solid's 0x87 becomes 0x88.
// L8 weights the channels: pure red gives 0x35, not the plain mean 0x55.
INSTANTIATE_TEST_SUITE_P(Formats, PixelRoundTrip,
                         ::testing::Values(RoundTrip{"A8R8G8B8", d3d::FMT_A8R8G8B8, 0x12345678u, 0x12345678u},
                                           RoundTrip{"X8R8G8B8", d3d::FMT_X8R8G8B8, 0x12345678u, 0xFF345678u},
                                           RoundTrip{"R8G8B8", d3d::FMT_R8G8B8, 0x12345678u, 0xFF345678u},
                                           // 5 and 6 bits widen by repeating their top bits: 0x80 becomes 0x84.
                                           RoundTrip{"R5G6B5", d3d::FMT_R5G6B5, 0x00804080u, 0xFF844184u},
                                           RoundTrip{"X1R5G5B5", d3d::FMT_X1R5G5B5, 0x00FF0000u, 0xFFFF0000u},
                                           RoundTrip{"A1R5G5B5Opaque", d3d::FMT_A1R5G5B5, 0x80FF00FFu, 0xFFFF00FFu},
                                           RoundTrip{"A1R5G5B5Clear", d3d::FMT_A1R5G5B5, 0x7F00FF00u, 0x0000FF00u},
                                           RoundTrip{"A4R4G4B4", d3d::FMT_A4R4G4B4, 0x8844CC22u, 0x8844CC22u},
                                           RoundTrip{"X4R4G4B4", d3d::FMT_X4R4G4B4, 0x0044CC22u, 0xFF44CC22u},
                                           RoundTrip{"L8Grey", d3d::FMT_L8, 0xFF808080u, 0xFF808080u},
                                           RoundTrip{"L8Red", d3d::FMT_L8, 0xFFFF0000u, 0xFF353535u},
                                           RoundTrip{"A8", d3d::FMT_A8, 0x80123456u, 0x80000000u},
                                           RoundTrip{"A8L8", d3d::FMT_A8L8, 0x40FFFFFFu, 0x40FFFFFFu},
                                           RoundTrip{"Dxt1Solid", d3d::FMT_DXT1, 0x00FF0000u, 0xFFFF0000u},
                                           // Four bits of explicit alpha.
                                           RoundTrip{"Dxt3Solid", d3d::FMT_DXT3, 0x8700FF00u, 0x8800FF00u},
                                           RoundTrip{"Dxt5Solid", d3d::FMT_DXT5, 0x870000FFu, 0x870000FFu}),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// A 1x1 level still takes one 8-byte DXT1 block, and 5x5 takes 2x2 blocks of 16 bytes, 64 in all.
// Seven R5G6B5 pixels take 14 bytes, so rows are packed without padding.
TEST(PixelFormat, BlockLevelsRoundUpToWholeBlocks) {
  EXPECT_EQ(d3dx::LevelSize(d3d::FMT_DXT1, 1, 1), 8u);
  EXPECT_EQ(d3dx::LevelSize(d3d::FMT_DXT5, 5, 5), 64u);
  EXPECT_EQ(d3dx::PackedPitch(d3d::FMT_R5G6B5, 7), 14u);
  EXPECT_FALSE(d3dx::IsConvertible(d3d::FMT_D16));
  EXPECT_EQ(d3dx::TextureFormatFor(d3d::FMT_R8G8B8), d3d::FMT_X8R8G8B8);
}

TEST(Dxt, ThreeColourBlocksHaveTransparentBlack) {
  // c0 (blue) <= c1 (red): codes 0, 1, 2 (the mean) and 3 (transparent) in the first row.
  const uint8_t block[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};
  // The colours are little-endian words, c0 = 0x001F and c1 = 0xF800. The code byte 0xE4 is 11 10
  // 01 00 in binary and is read from its lowest pair up.
  uint32_t pixels[16];
  d3dx::DecodeDxtBlock(d3d::FMT_DXT1, block, pixels);
  EXPECT_EQ(pixels[0], 0xFF0000FFu);
  EXPECT_EQ(pixels[1], 0xFFFF0000u);
  // Half of 255 is 127.5, and the decoder drops the fraction: 0x7F.
  EXPECT_EQ(pixels[2], 0xFF7F007Fu);
  EXPECT_EQ(pixels[3], 0x00000000u);
}

TEST(Dxt, InterpolatedAlphaHasSixStepsBetweenItsEnds) {
  // a0 255 > a1 0; the first pixel uses code 2, one seventh of the way.
  uint8_t block[16] = {255, 0, 2};
  uint32_t pixels[16];
  d3dx::DecodeDxtBlock(d3d::FMT_DXT5, block, pixels);
  // Code 2 is (6 * 255 + 1 * 0) / 7 = 218.57, cut to 218. The next pixel's three bits are 0, which
  // selects a0 itself, 255.
  EXPECT_EQ(pixels[0] >> 24, 218u);
  EXPECT_EQ(pixels[1] >> 24, 255u);
}

// Black and white can be the two end colours of the block, so both come back exact although DXT is
// lossy.
TEST(Dxt, ImagesSmallerThanABlockKeepTheirPixels) {
  d3dx::ArgbImage image(2, 2, 0xFF000000u);
  image.At(1, 1) = 0xFFFFFFFFu;
  std::vector<uint8_t> block(16);
  d3dx::EncodePixels(d3d::FMT_DXT5, image, block.data(), 16);
  const d3dx::ArgbImage back = d3dx::DecodePixels(d3d::FMT_DXT5, block.data(), 16, 2, 2);
  EXPECT_EQ(back.At(0, 0), 0xFF000000u);
  EXPECT_EQ(back.At(1, 1), 0xFFFFFFFFu);
}

}  // namespace
