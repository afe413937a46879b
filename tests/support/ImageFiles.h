#pragma once
// Image files made by the tests themselves, in memory: TGA, BMP, PNG, JPEG and DDS of given
// pixels, so that decoders and the renderer read files nobody else made.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// Pixels as 0xAARRGGBB, rows packed, top row first.
struct TestImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> pixels;

  static TestImage Solid(uint32_t width, uint32_t height, uint32_t argb);
  // 1-pixel squares of a and b, a at the top left.
  static TestImage Checker(uint32_t width, uint32_t height, uint32_t a, uint32_t b);
  uint32_t At(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// True colour of 16 (5:5:5), 24 or 32 bits, or 8-bit grey (red); topFirst picks the row
// order the header declares, rle run-length encodes the pixels.
std::string TgaFile(const TestImage& image, int bits, bool topFirst = true, bool rle = false);
// 8-bit indices into a map of 32-bit entries, one per colour of the image (at most 256).
std::string TgaColourMappedFile(const TestImage& image);
// 24 or 32 bits (with alpha), 16 (5:5:5) or an 8-bit palette of the image's colours (at most
// 256, alpha left out); rows padded to 4 bytes, bottom row first unless topFirst.
std::string BmpFile(const TestImage& image, int bits = 24, bool topFirst = false);
// channels 1 (grey from red), 2 (grey and alpha), 3 or 4. bitDepth 8 or 16 (each byte
// repeated), or for grey 1, 2 or 4 (the top bits of red); interlaced writes Adam7.
std::string PngFile(const TestImage& image, int channels, int bitDepth = 8, bool interlaced = false);
// 8-bit palette of the image's colours (at most 256), with a tRNS chunk when one of them
// is not opaque.
std::string PalettePngFile(const TestImage& image);

enum class JpegKind {
  Colour,
  Grey,         // red as grey
  Progressive,  // colour, in several scans
  Cmyk,         // inverted, with the Adobe marker, as Photoshop writes it
};
std::string JpegFile(const TestImage& image, int quality, JpegKind kind = JpegKind::Colour);

// The pixel format record of a DDS header.
struct DdsPixelFormat {
  uint32_t flags = 0;
  uint32_t fourCC = 0;
  uint32_t bits = 0;
  uint32_t masks[4] = {};  // red, green, blue, alpha
};
DdsPixelFormat DdsFourCC(const char* code);
// flags: 0x40 colour, 0x20000 luminance, 0x2 alpha only; 0x1 is added when alpha is non-zero.
DdsPixelFormat DdsMasks(uint32_t flags, uint32_t bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);
// mipCount 0 writes no count; caps2 0x200 marks a cube map.
std::string DdsFile(const DdsPixelFormat& format, uint32_t width, uint32_t height, uint32_t mipCount,
                    const std::string& data, uint32_t caps2 = 0);
// One 4 x 4 block of a single colour: DXT1 (opaque), DXT3 or DXT5 ("DXT1", ...).
std::string DxtSolidBlock(const char* code, uint32_t argb);

}  // namespace testing_support
