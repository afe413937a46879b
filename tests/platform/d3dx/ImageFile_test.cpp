// Image files in memory: every format the game ships decodes to the pixels it was written
// with, in each layout its writers use, and a damaged or unsupported file is refused with a
// reason instead of crashing.

#include "platform/d3dx/ImageFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "platform/d3dx/PixelFormat.h"
#include "support/ImageFiles.h"

namespace {

using testing_support::DdsFile;
using testing_support::DdsFourCC;
using testing_support::DdsMasks;
using testing_support::DxtSolidBlock;
using testing_support::JpegKind;
using testing_support::TestImage;

// Flags for DdsMasks that say how its masks are meant: colour masks, a grey level in the first
// mask, or alpha alone.
constexpr uint32_t kRgb = 0x40;
constexpr uint32_t kLuminance = 0x20000;
constexpr uint32_t kAlphaOnly = 0x2;

// Five by three, every pixel different, alpha included.
TestImage Sample() {
  // The odd width makes row ends matter: five 24-bit pixels take 15 bytes, which a BMP pads to 16,
  // and five 4-bit greys end in the middle of a byte. Unequal sides also catch a swapped width and
  // height.
  TestImage image = TestImage::Solid(5, 3, 0);
  // The product is taken before the exclusive or. Pixel 0 is 0x10203040 and pixel 1 is 0x20406080
  // ^ 0x04000000 = 0x24406080; with i at most 14 neither part overflows 32 bits.
  for (uint32_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = 0x10203040u * (i + 1) ^ (i << 26);
  return image;
}

// Turns one stored level into 32-bit ARGB, so that tests can compare pixels whatever the format.
// Sides halve per level and stop at 1: a 4 by 4 image has 2 by 2 at level 1 and 1 by 1 at level 2.
// The level must exist in the image, and its rows are taken as packed without padding.
d3dx::ArgbImage Decoded(const d3dx::LevelImage& image, uint32_t level = 0) {
  const uint32_t w = std::max(image.width >> level, 1u), h = std::max(image.height >> level, 1u);
  return d3dx::DecodePixels(image.format, image.levels[level].data(),
                            static_cast<int>(d3dx::PackedPitch(image.format, w)), w, h);
}

// What a pixel reads as once stored in a format of fewer channels.
uint32_t Opaque(uint32_t c) { return c | 0xFF000000u; }
// Multiplying by 0x010101 copies the byte into all three colour channels: 0x50 becomes 0x505050.
uint32_t GreyOfRed(uint32_t c) { return 0xFF000000u | (((c >> 16) & 0xFF) * 0x010101u); }
uint32_t GreyAlphaOfRed(uint32_t c) { return (c & 0xFF000000u) | (((c >> 16) & 0xFF) * 0x010101u); }
// The top bits of each channel, widened back to 8 bits.
uint32_t Widened(uint32_t v, int bits) { return (v >> (8 - bits)) * 255 / ((1u << bits) - 1); }
// A channel of 0x40 keeps 8 of 31 and comes back as 8 * 255 / 31 = 65, or 0x41, because the
// division cuts off the fraction.
uint32_t Colour555(uint32_t c) {
  return 0xFF000000u | (Widened((c >> 16) & 0xFF, 5) << 16) | (Widened((c >> 8) & 0xFF, 5) << 8) | Widened(c & 0xFF, 5);
}
// With 1 bit the grey is 0 below 0x80 and 255 from there on; with 2 bits it is one of 0, 85, 170
// and 255.
template <int bits>
uint32_t GreyOfRedBits(uint32_t c) {
  return 0xFF000000u | (Widened((c >> 16) & 0xFF, bits) * 0x010101u);
}
// Takes the transparency out of the sample before it is written, so that a palette made from it
// has no alpha to store.
TestImage OpaqueImage(TestImage image) {
  for (uint32_t& c : image.pixels) c = Opaque(c);
  return image;
}

// Applies pack to each pixel and appends the four bytes as they lie in memory. On a little-endian
// host that is the byte order DDS files use, so the masks in the header can be written as plain
// 32-bit values.
std::string Bytes32(const TestImage& image, std::function<uint32_t(uint32_t)> pack) {
  std::string out;
  for (uint32_t c : image.pixels) {
    const uint32_t v = pack(c);
    out.append(reinterpret_cast<const char*>(&v), 4);
  }
  return out;
}

// One way of writing the sample: file builds the bytes, and expected maps a pixel of the sample to
// what it must read as after the trip. A layout that drops alpha or bits says so in expected, so
// the comparison can stay exact.
struct LosslessCase {
  const char* name;
  std::function<std::string(const TestImage&)> file;
  d3d::Format format;
  d3dx::ImageFileFormat fileFormat;
  std::function<uint32_t(uint32_t)> expected;
};
// GoogleTest finds this through the type of the parameter and prints the name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const LosslessCase& c, std::ostream* out) { *out << c.name; }

class LosslessFiles : public ::testing::TestWithParam<LosslessCase> {};

TEST_P(LosslessFiles, DecodeToTheirPixels) {
  const LosslessCase& c = GetParam();
  const TestImage sample = Sample();
  const std::string file = c.file(sample);
  d3dx::LevelImage image;
  d3dx::ImageInfo info;
  ASSERT_EQ(d3dx::DecodeImageFile(file.data(), file.size(), image, info), d3d::OK) << d3dx::LastImageError();
  EXPECT_EQ(info.format, c.format);
  EXPECT_EQ(info.fileFormat, c.fileFormat);
  EXPECT_EQ(info.Width, 5u);
  EXPECT_EQ(info.Height, 3u);
  // None of these files carries mip levels, so exactly one must come out.
  ASSERT_EQ(image.levels.size(), 1u);
  const d3dx::ArgbImage pixels = Decoded(image);
  for (uint32_t i = 0; i < sample.pixels.size(); ++i) {
    EXPECT_EQ(pixels.pixels[i], c.expected(sample.pixels[i])) << "pixel " << i;
  }
  // Reading the header alone must agree with the full decode, since a caller may choose a format
  // and size before decoding.
  d3dx::ImageInfo header;
  ASSERT_EQ(d3dx::ReadImageInfo(file.data(), file.size(), header), d3d::OK);
  EXPECT_EQ(header.format, info.format);
  EXPECT_EQ(header.Width, info.Width);
}

// Files without alpha are compared through Opaque, 16-bit ones through Colour555 and grey ones
// through the red channel of the sample. GoogleTest builds the test names from the last argument,
// so case names must be unique and consist of letters, digits and underscores. The same holds for
// the other suites below.
INSTANTIATE_TEST_SUITE_P(
    Formats, LosslessFiles,
    ::testing::Values(
        LosslessCase{"Tga32TopRowFirst", [](const TestImage& i) { return testing_support::TgaFile(i, 32, true); },
                     d3d::FMT_A8R8G8B8, d3dx::IFF_TGA, [](uint32_t c) { return c; }},
        LosslessCase{"Tga24BottomRowFirst", [](const TestImage& i) { return testing_support::TgaFile(i, 24, false); },
                     d3d::FMT_X8R8G8B8, d3dx::IFF_TGA, Opaque},
        LosslessCase{"Tga32Rle", [](const TestImage& i) { return testing_support::TgaFile(i, 32, true, true); },
                     d3d::FMT_A8R8G8B8, d3dx::IFF_TGA, [](uint32_t c) { return c; }},
        LosslessCase{"Tga24RleBottomRowFirst",
                     [](const TestImage& i) { return testing_support::TgaFile(i, 24, false, true); },
                     d3d::FMT_X8R8G8B8, d3dx::IFF_TGA, Opaque},
        LosslessCase{"Tga16", [](const TestImage& i) { return testing_support::TgaFile(i, 16); }, d3d::FMT_X8R8G8B8,
                     d3dx::IFF_TGA, Colour555},
        LosslessCase{"Tga8Grey", [](const TestImage& i) { return testing_support::TgaFile(i, 8, false, true); },
                     d3d::FMT_L8, d3dx::IFF_TGA, GreyOfRed},
        LosslessCase{"TgaColourMapped", [](const TestImage& i) { return testing_support::TgaColourMappedFile(i); },
                     d3d::FMT_A8R8G8B8, d3dx::IFF_TGA, [](uint32_t c) { return c; }},
        LosslessCase{"Bmp24", [](const TestImage& i) { return testing_support::BmpFile(i); }, d3d::FMT_X8R8G8B8,
                     d3dx::IFF_BMP, Opaque},
        LosslessCase{"Bmp32TopRowFirst", [](const TestImage& i) { return testing_support::BmpFile(i, 32, true); },
                     d3d::FMT_A8R8G8B8, d3dx::IFF_BMP, [](uint32_t c) { return c; }},
        LosslessCase{"Bmp16", [](const TestImage& i) { return testing_support::BmpFile(i, 16); }, d3d::FMT_X8R8G8B8,
                     d3dx::IFF_BMP, Colour555},
        LosslessCase{"Bmp8Palette", [](const TestImage& i) { return testing_support::BmpFile(i, 8); },
                     d3d::FMT_X8R8G8B8, d3dx::IFF_BMP, Opaque},
        LosslessCase{"PngRgba", [](const TestImage& i) { return testing_support::PngFile(i, 4); }, d3d::FMT_A8R8G8B8,
                     d3dx::IFF_PNG, [](uint32_t c) { return c; }},
        LosslessCase{"PngRgba16", [](const TestImage& i) { return testing_support::PngFile(i, 4, 16); },
                     d3d::FMT_A8R8G8B8, d3dx::IFF_PNG, [](uint32_t c) { return c; }},
        LosslessCase{"PngRgb", [](const TestImage& i) { return testing_support::PngFile(i, 3); }, d3d::FMT_X8R8G8B8,
                     d3dx::IFF_PNG, Opaque},
        LosslessCase{"PngRgbInterlaced", [](const TestImage& i) { return testing_support::PngFile(i, 3, 8, true); },
                     d3d::FMT_X8R8G8B8, d3dx::IFF_PNG, Opaque},
        LosslessCase{"PngGreyAlpha", [](const TestImage& i) { return testing_support::PngFile(i, 2); }, d3d::FMT_A8L8,
                     d3dx::IFF_PNG, GreyAlphaOfRed},
        LosslessCase{"PngGreyAlpha16", [](const TestImage& i) { return testing_support::PngFile(i, 2, 16); },
                     d3d::FMT_A8L8, d3dx::IFF_PNG, GreyAlphaOfRed},
        LosslessCase{"PngGrey", [](const TestImage& i) { return testing_support::PngFile(i, 1); }, d3d::FMT_L8,
                     d3dx::IFF_PNG, GreyOfRed},
        LosslessCase{"PngGrey16", [](const TestImage& i) { return testing_support::PngFile(i, 1, 16); }, d3d::FMT_L8,
                     d3dx::IFF_PNG, GreyOfRed},
        LosslessCase{"PngGrey4", [](const TestImage& i) { return testing_support::PngFile(i, 1, 4); }, d3d::FMT_L8,
                     d3dx::IFF_PNG, GreyOfRedBits<4>},
        LosslessCase{"PngGrey2", [](const TestImage& i) { return testing_support::PngFile(i, 1, 2); }, d3d::FMT_L8,
                     d3dx::IFF_PNG, GreyOfRedBits<2>},
        LosslessCase{"PngGrey1Interlaced", [](const TestImage& i) { return testing_support::PngFile(i, 1, 1, true); },
                     d3d::FMT_L8, d3dx::IFF_PNG, GreyOfRedBits<1>},
        // A tRNS chunk gives the palette its alpha.
        LosslessCase{"PngPaletteTransparent", [](const TestImage& i) { return testing_support::PalettePngFile(i); },
                     d3d::FMT_A8R8G8B8, d3dx::IFF_PNG, [](uint32_t c) { return c; }},
        LosslessCase{"PngPaletteOpaque",
                     [](const TestImage& i) { return testing_support::PalettePngFile(OpaqueImage(i)); },
                     d3d::FMT_X8R8G8B8, d3dx::IFF_PNG, Opaque},
        LosslessCase{"DdsA8R8G8B8",
                     [](const TestImage& i) {
                       // The masks are given in the order red, green, blue, alpha and match the
                       // layout of the sample, so its pixels go in unchanged.
                       return DdsFile(DdsMasks(kRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), 5, 3, 0,
                                      Bytes32(i, [](uint32_t c) { return c; }));
                     },
                     d3d::FMT_A8R8G8B8, d3dx::IFF_DDS, [](uint32_t c) { return c; }},
        // Red and blue swapped: a layout no device format has, widened to 32 bits.
        LosslessCase{"DdsA8B8G8R8Widened",
                     [](const TestImage& i) {
                       return DdsFile(DdsMasks(kRgb, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000), 5, 3, 0,
                                      Bytes32(i, [](uint32_t c) {
                                        // Alpha and green stay while red and blue change places:
                                        // 0x24406080 is stored as 0x24806040. The decoder has to
                                        // undo the swap for the expected pixel to equal the
                                        // sample.
                                        return (c & 0xFF00FF00u) | ((c >> 16) & 0xFF) | ((c & 0xFF) << 16);
                                      }));
                     },
                     d3d::FMT_A8R8G8B8, d3dx::IFF_DDS, [](uint32_t c) { return c; }}),
    [](const ::testing::TestParamInfo<LosslessCase>& info) { return std::string(info.param.name); });

struct JpegCase {
  const char* name;
  JpegKind kind;
  d3d::Format format;
  uint32_t colour;  // of the whole image, as written
};
void PrintTo(const JpegCase& c, std::ostream* out) { *out << c.name; }

class JpegFiles : public ::testing::TestWithParam<JpegCase> {};

// JPEG is lossy, so the image is a single colour and each channel may be off by up to 4. The
// comparison covers the three colour channels; alpha, which these files do not store, must be
// fully opaque.
TEST_P(JpegFiles, DecodeCloseToTheirColour) {
  const JpegCase& c = GetParam();
  const std::string file = testing_support::JpegFile(TestImage::Solid(16, 8, c.colour), 95, c.kind);
  d3dx::LevelImage image;
  d3dx::ImageInfo info;
  ASSERT_EQ(d3dx::DecodeImageFile(file.data(), file.size(), image, info), d3d::OK) << d3dx::LastImageError();
  EXPECT_EQ(info.fileFormat, d3dx::IFF_JPG);
  EXPECT_EQ(info.format, c.format);
  EXPECT_EQ(info.Width, 16u);
  EXPECT_EQ(info.Height, 8u);
  d3dx::ImageInfo header;
  ASSERT_EQ(d3dx::ReadImageInfo(file.data(), file.size(), header), d3d::OK);
  EXPECT_EQ(header.format, c.format);
  const uint32_t pixel = Decoded(image).At(7, 3);
  EXPECT_EQ(pixel >> 24, 0xFFu);
  for (int shift = 0; shift < 24; shift += 8) {
    EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF), static_cast<int>((c.colour >> shift) & 0xFF), 4)
        << "bits " << shift;
  }
}

// The decoder's format follows the kind of file: grey stays a one-channel format, while CMYK is
// converted to RGB.
INSTANTIATE_TEST_SUITE_P(Kinds, JpegFiles,
                         ::testing::Values(JpegCase{"Colour", JpegKind::Colour, d3d::FMT_X8R8G8B8, 0xFF3060C0u},
                                           JpegCase{"Progressive", JpegKind::Progressive, d3d::FMT_X8R8G8B8,
                                                    0xFFC06030u},
                                           JpegCase{"Grey", JpegKind::Grey, d3d::FMT_L8, 0xFF505050u},
                                           JpegCase{"Cmyk", JpegKind::Cmyk, d3d::FMT_X8R8G8B8, 0xFF20A0E0u}),
                         [](const ::testing::TestParamInfo<JpegCase>& info) { return std::string(info.param.name); });

// A DDS file whose level 0 is one colour throughout, so a single expected value checks all its
// pixels.
struct DdsCase {
  const char* name;
  std::string file;
  d3d::Format format;
  uint32_t pixel;  // what every pixel of level 0 reads as
};
void PrintTo(const DdsCase& c, std::ostream* out) { *out << c.name; }

class DdsLayouts : public ::testing::TestWithParam<DdsCase> {};

// Block-compressed and 16-bit data must stay in its own format in the decoded image instead of
// being widened; the conversion to 32 bits happens in Decoded, for the comparison. Only layouts
// without a matching device format are widened by the decoder itself.
TEST_P(DdsLayouts, KeepTheirFormat) {
  const DdsCase& c = GetParam();
  d3dx::LevelImage image;
  d3dx::ImageInfo info;
  ASSERT_EQ(d3dx::DecodeImageFile(c.file.data(), c.file.size(), image, info), d3d::OK) << d3dx::LastImageError();
  EXPECT_EQ(info.format, c.format);
  EXPECT_EQ(image.format, c.format);
  for (uint32_t pixel : Decoded(image).pixels) EXPECT_EQ(pixel, c.pixel);
}

// Fills an image from one unit: an 8 by 8 DXT1 image is four 4 by 4 blocks, and a 2 by 2 image of
// 16-bit pixels is four 2-byte units.
std::string Repeat(const std::string& unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

// Pixel bytes are little-endian: 00 FC is 0xFC00, the alpha bit 0x8000 plus the full red mask
// 0x7C00, so it reads as opaque red. Strings that hold a zero byte are built with an explicit
// length, as a plain literal would end at the zero. Alpha-only pixels read as black with the
// stored alpha.
INSTANTIATE_TEST_SUITE_P(
    Formats, DdsLayouts,
    ::testing::Values(
        DdsCase{"Dxt1", DdsFile(DdsFourCC("DXT1"), 8, 8, 0, Repeat(DxtSolidBlock("DXT1", 0xFFFF0000u), 4)),
                d3d::FMT_DXT1, 0xFFFF0000u},
        DdsCase{"Dxt3", DdsFile(DdsFourCC("DXT3"), 4, 4, 0, DxtSolidBlock("DXT3", 0x8800FF00u)), d3d::FMT_DXT3,
                0x8800FF00u},
        DdsCase{"Dxt5", DdsFile(DdsFourCC("DXT5"), 4, 4, 0, DxtSolidBlock("DXT5", 0x400000FFu)), d3d::FMT_DXT5,
                0x400000FFu},
        DdsCase{"R5G6B5",
                DdsFile(DdsMasks(kRgb, 16, 0xF800, 0x7E0, 0x1F, 0), 2, 2, 0, Repeat(std::string("\x1F\x00", 2), 4)),
                d3d::FMT_R5G6B5, 0xFF0000FFu},
        DdsCase{
            "A1R5G5B5",
            DdsFile(DdsMasks(kRgb, 16, 0x7C00, 0x3E0, 0x1F, 0x8000), 2, 2, 0, Repeat(std::string("\x00\xFC", 2), 4)),
            d3d::FMT_A1R5G5B5, 0xFFFF0000u},
        DdsCase{"X8R8G8B8",
                DdsFile(DdsMasks(kRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0), 1, 1, 0, std::string("\x01\x02\x03\x00", 4)),
                d3d::FMT_X8R8G8B8, 0xFF030201u},
        DdsCase{"L8", DdsFile(DdsMasks(kLuminance, 8, 0xFF, 0, 0, 0), 2, 1, 0, "\x80\x80"), d3d::FMT_L8, 0xFF808080u},
        DdsCase{"A8L8", DdsFile(DdsMasks(kLuminance, 16, 0xFF, 0, 0, 0xFF00), 1, 1, 0, "\x20\x90"), d3d::FMT_A8L8,
                0x90202020u},
        DdsCase{"A8", DdsFile(DdsMasks(kAlphaOnly, 8, 0, 0, 0, 0xFF), 1, 1, 0, "\x70"), d3d::FMT_A8, 0x70000000u},
        // Four bits per channel in an order no device format has: widened, without alpha.
        DdsCase{"B4G4R4Widened", DdsFile(DdsMasks(kRgb, 16, 0xF, 0xF0, 0xF00, 0), 1, 1, 0, std::string("\x0F\x00", 2)),
                d3d::FMT_X8R8G8B8, 0xFFFF0000u}),
    [](const ::testing::TestParamInfo<DdsCase>& info) { return std::string(info.param.name); });

TEST(DdsFile, KeepsTheLevelsItHolds) {
  // The levels are 4 by 4, 2 by 2 and 1 by 1, yet each takes a whole 8-byte block, since DXT1
  // stores nothing smaller. A different colour per level shows that each was read from its own
  // place.
  const std::string levels =
      DxtSolidBlock("DXT1", 0xFFFF0000u) + DxtSolidBlock("DXT1", 0xFF00FF00u) + DxtSolidBlock("DXT1", 0xFF0000FFu);
  const std::string file = DdsFile(DdsFourCC("DXT1"), 4, 4, 3, levels);
  d3dx::LevelImage image;
  d3dx::ImageInfo info;
  ASSERT_EQ(d3dx::DecodeImageFile(file.data(), file.size(), image, info), d3d::OK);
  ASSERT_EQ(image.levels.size(), 3u);
  EXPECT_EQ(Decoded(image, 1).At(0, 0), 0xFF00FF00u);
  EXPECT_EQ(Decoded(image, 2).At(0, 0), 0xFF0000FFu);
}

TEST(DdsFile, LeavesOutLevelsCutShortAndCapsTheCount) {
  // The header asks for 20 levels, but a 4 by 4 image has only three before it reaches 1 by 1, and
  // the data holds two. The header alone gives the capped count of 3; the full decode reports the
  // 2 that are there.
  const std::string file =
      DdsFile(DdsFourCC("DXT1"), 4, 4, 20, DxtSolidBlock("DXT1", 0xFFFF0000u) + DxtSolidBlock("DXT1", 0xFF00FF00u));
  d3dx::ImageInfo header;
  ASSERT_EQ(d3dx::ReadImageInfo(file.data(), file.size(), header), d3d::OK);
  EXPECT_EQ(header.MipLevels, 3u);
  d3dx::LevelImage image;
  d3dx::ImageInfo info;
  ASSERT_EQ(d3dx::DecodeImageFile(file.data(), file.size(), image, info), d3d::OK);
  EXPECT_EQ(image.levels.size(), 2u);
  EXPECT_EQ(info.MipLevels, 2u);
}

struct BrokenCase {
  const char* name;
  std::string file;
};
void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

class BrokenFiles : public ::testing::TestWithParam<BrokenCase> {};

// Every case must fail with ERR_INVALIDDATA and leave a text in LastImageError, so that damage is
// told apart from success and from other errors.
TEST_P(BrokenFiles, AreRefusedWithAReason) {
  const BrokenCase& c = GetParam();
  d3dx::LevelImage image;
  d3dx::ImageInfo info;
  EXPECT_EQ(d3dx::DecodeImageFile(c.file.data(), c.file.size(), image, info), d3d::ERR_INVALIDDATA);
  EXPECT_STRNE(d3dx::LastImageError(), "");
}

// Overwrites the sides in a 1 by 1 TGA file, low byte first: 9000 is 0x2328 and is stored as 28
// 23. The pixel data stays that of one pixel, so large sizes can be tried without building large
// files. Both values must fit 16 bits.
std::string TgaHeader(uint32_t width, uint32_t height) {
  std::string file = testing_support::TgaFile(TestImage::Solid(1, 1, 0), 24);
  file[12] = static_cast<char>(width & 0xFF);
  file[13] = static_cast<char>(width >> 8);
  file[14] = static_cast<char>(height & 0xFF);
  file[15] = static_cast<char>(height >> 8);
  return file;
}

// Every code count of the first Huffman table raised, so that the table declares 512 codes.
std::string JpegWithOverfullHuffmanTable() {
  std::string file = testing_support::JpegFile(TestImage::Solid(8, 8, 0xFF808080u), 90);
  const size_t table = file.find("\xFF\xC4");
  // The counts start 5 bytes past the marker: two for the marker, two for the segment length and
  // one for the table's class and number. Sixteen counts of 0x20 make the 512 codes. Without a
  // table in the file nothing is changed.
  for (size_t i = 0; i < 16 && table != std::string::npos; ++i) file[table + 5 + i] = 0x20;
  return file;
}

// Builds one JPEG segment. The length is stored high byte first and counts its own two bytes but
// not the marker: a payload of 6 bytes gets 00 08. It has to fit 16 bits.
std::string Segment(uint8_t marker, const std::string& payload) {
  const size_t length = payload.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length)} +
         payload;
}

// An 8 x 8 grey file whose one block takes two bits, followed in the entropy-coded data by
// a fill byte before a stuffed 0xFF (FF FF 00) and two more bytes; after the scan comes a
// Huffman table of 512 codes. A reader that takes FF 00 for a marker with a length jumps
// over that table; a decoder that trusts the counts writes past its code arrays.
std::string JpegWithOverfullTableBehindAFilledStuffing() {
  // Sixteen counts, one per code length, with a single code of length 1, followed by the one
  // symbol it stands for, 0.
  const std::string oneCode = std::string(1, '\x01') + std::string(15, '\0') + std::string(1, '\0');
  std::string file = "\xFF\xD8";
  file += Segment(0xDB, std::string(1, '\0') + std::string(64, '\x01'));
  file += Segment(0xC0, std::string("\x08\x00\x08\x00\x08\x01\x01\x11\x00", 9));
  file += Segment(0xC4, '\x00' + oneCode);  // DC: a 1-bit code for no difference
  file += Segment(0xC4, '\x10' + oneCode);  // AC: a 1-bit code for the end of the block
  file += Segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6));
  // The first byte holds the two bits of the block. Taken as a marker, FF 00 would be followed by
  // a length of 0x4000, or 16384 bytes, far more than the 533 bytes of the table segment after it.
  // The explicit length keeps the zero bytes in the string.
  file += std::string("\x00\xFF\xFF\x00\x40\x00", 6);
  // One byte for class and number, sixteen counts of 32 and then 512 symbols, so the segment is
  // complete and its length agrees with the counts. Only the number of codes is impossible.
  file += Segment(0xC4, '\x01' + std::string(16, '\x20') + std::string(512, '\0'));
  return file + "\xFF\xD9";
}

// The frame header's height and width set.
std::string JpegSized(uint32_t width, uint32_t height) {
  std::string file = testing_support::JpegFile(TestImage::Solid(8, 8, 0xFF808080u), 90);
  const size_t frame = file.find("\xFF\xC0");
  if (frame == std::string::npos) return file;
  // Past the marker, the segment length and the sample precision come the height and then the
  // width, each high byte first: 9000 is stored as 23 28.
  file[frame + 5] = static_cast<char>(height >> 8);
  file[frame + 6] = static_cast<char>(height);
  file[frame + 7] = static_cast<char>(width >> 8);
  file[frame + 8] = static_cast<char>(width);
  return file;
}

// Pixels from a linear congruential generator, whose state wraps at 32 bits. The fixed seed gives
// the same file on every run, and such pixels compress badly, so the PNG keeps a long stretch of
// image data to cut or damage.
TestImage Noise(uint32_t side) {
  TestImage image = TestImage::Solid(side, side, 0);
  uint32_t state = 7;
  for (uint32_t& c : image.pixels) c = state = state * 1103515245u + 12345u;
  return image;
}

std::string PngWithBadImageData() {
  std::string file = testing_support::PngFile(Noise(16), 4);
  // The chunk name takes 4 bytes, so this changes a byte 16 into the compressed data. The chunk's
  // length and the headers stay valid, which makes the decoder reach the damage.
  file[file.find("IDAT") + 20] ^= 0x55;
  return file;
}

// Drops bytes from the end. The count must not exceed the file's size: the subtraction would wrap,
// and substr would return the file uncut.
std::string Cut(const std::string& file, size_t bytes) { return file.substr(0, file.size() - bytes); }

std::string WithByte(std::string file, size_t at, char value) {
  file[at] = value;
  return file;
}

// Writes 32 bits low byte first, as BMP headers store them: 9000 becomes 28 23 00 00. The four
// bytes must lie inside the file.
std::string WithWord(std::string file, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
  return file;
}

// Each case breaks one thing in a file that is otherwise well formed, so the refusal can be traced
// to it. An 8 by 8 DXT5 image needs four 16-byte blocks and gets one. The 4097 by 4097 TGA is
// barely over 4096 squared and aims at the area, while the 9000 cases aim at a single side. In the
// BMP files offset 14 is the header size, 18 the width, 30 the compression and 46 the number of
// palette colours.
INSTANTIATE_TEST_SUITE_P(
    Damage, BrokenFiles,
    ::testing::Values(
        BrokenCase{"Empty", ""}, BrokenCase{"Text", "hello, this is not an image"}, BrokenCase{"DdsMagicOnly", "DDS "},
        BrokenCase{"DdsPixelsCutShort", DdsFile(DdsFourCC("DXT5"), 8, 8, 0, DxtSolidBlock("DXT5", 0))},
        BrokenCase{"DdsCubeMap", DdsFile(DdsFourCC("DXT1"), 4, 4, 0, DxtSolidBlock("DXT1", 0), 0x200)},
        BrokenCase{"DdsExtendedHeader", DdsFile(DdsFourCC("DX10"), 4, 4, 0, std::string(64, '\0'))},
        BrokenCase{"DdsPremultiplied", DdsFile(DdsFourCC("DXT2"), 4, 4, 0, std::string(16, '\0'))},
        BrokenCase{"DdsNoWidth", DdsFile(DdsFourCC("DXT1"), 0, 4, 0, std::string(8, '\0'))},
        BrokenCase{"DdsHugeSides", DdsFile(DdsFourCC("DXT1"), 100000, 100000, 0, std::string(8, '\0'))},
        BrokenCase{"DdsOddBitCount", DdsFile(DdsMasks(kRgb, 12, 0xF00, 0xF0, 0xF, 0), 1, 1, 0, std::string(2, '\0'))},
        BrokenCase{"PngCutShort", testing_support::PngFile(TestImage::Solid(8, 8, 0xFF00FF00u), 4).substr(0, 40)},
        BrokenCase{"PngCutInImageData", Cut(testing_support::PngFile(Noise(16), 4), 200)},
        BrokenCase{"PngBadImageData", PngWithBadImageData()},
        BrokenCase{"PngSideBeyondTheLimit", testing_support::PngFile(TestImage::Solid(9000, 1, 0), 1)},
        BrokenCase{"TgaSideBeyondTheLimit", TgaHeader(9000, 1)},
        BrokenCase{"TgaAreaBeyondTheLimit", TgaHeader(4097, 4097)},
        BrokenCase{"TgaCutShort", Cut(testing_support::TgaFile(Sample(), 32), 1)},
        BrokenCase{"TgaRleCutShort", Cut(testing_support::TgaFile(Sample(), 32, true, true), 1)},
        BrokenCase{"TgaUnknownType", WithByte(testing_support::TgaFile(Sample(), 32), 2, 4)},
        BrokenCase{"TgaMapWithoutEntries", WithByte(testing_support::TgaColourMappedFile(Sample()), 5, 0)},
        BrokenCase{"BmpCutShort", Cut(testing_support::BmpFile(Sample()), 4)},
        BrokenCase{"BmpRunLengthEncoded", WithWord(testing_support::BmpFile(Sample(), 8), 30, 1)},
        BrokenCase{"BmpSideBeyondTheLimit", WithWord(testing_support::BmpFile(Sample()), 18, 9000)},
        BrokenCase{"BmpPaletteTooLarge", WithWord(testing_support::BmpFile(Sample(), 8), 46, 1000)},
        BrokenCase{"BmpUnknownHeader", WithWord(testing_support::BmpFile(Sample()), 14, 41)},
        BrokenCase{"JpegCutInItsHeaders", testing_support::JpegFile(TestImage::Solid(8, 8, 0), 90).substr(0, 120)},
        BrokenCase{"JpegEmptyFrame", JpegSized(0, 8)},
        BrokenCase{"JpegSideBeyondTheLimit", JpegSized(9000, 8)},
        BrokenCase{"JpegOverfullHuffmanTable", JpegWithOverfullHuffmanTable()},
        BrokenCase{"JpegOverfullTableBehindAFilledStuffing", JpegWithOverfullTableBehindAFilledStuffing()}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

}  // namespace
