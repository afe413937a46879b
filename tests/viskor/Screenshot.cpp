/*
 * Decodes an uncompressed TGA file into top-first ARGB pixels and counts pixels in rectangles of
 * such images. The image gets its size only after the header and length checks pass, so every
 * early return hands back an empty one.
 */
#include "viskor/Screenshot.h"

#include <cstddef>
#include <cstdlib>

#include "support/EngineTest.h"

namespace viskor_tests {

namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr unsigned char kTrueColour = 2;
constexpr unsigned char kTopRowFirst = 0x20;

}  // namespace

testing_support::TestImage ReadScreenshot(const std::string& path) {
  const std::string bytes = testing_support::ReadFile(path);
  testing_support::TestImage image;
  if (bytes.size() < kHeaderSize) return image;
  auto u8 = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // Sizes are stored low byte first: bytes 0x20 and 0x03 give 32 + 768 = 800.
  const uint32_t width = u8(12) | (u8(13) << 8);
  const uint32_t height = u8(14) | (u8(15) << 8);
  const std::size_t bytesPerPixel = u8(16) / 8;
  // Byte 0 is the length of an optional block between the header and the pixels, which is skipped.
  const std::size_t start = kHeaderSize + u8(0);
  const std::size_t size = static_cast<std::size_t>(width) * height * bytesPerPixel;
  if (u8(2) != kTrueColour || (bytesPerPixel != 3 && bytesPerPixel != 4) || bytes.size() < start + size) return image;
  const bool topFirst = (u8(17) & kTopRowFirst) != 0;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    // Files stored bottom row first are flipped: with height 600, output row 0 reads file row 599.
    const uint32_t row = topFirst ? y : height - 1 - y;
    for (uint32_t x = 0; x < width; ++x) {
      const std::size_t at = start + (static_cast<std::size_t>(row) * width + x) * bytesPerPixel;
      // The file holds blue, green, red; a fourth byte, if present, is ignored and alpha is set to
      // opaque.
      image.pixels[static_cast<std::size_t>(y) * width + x] =
          0xFF000000u | (uint32_t{u8(at + 2)} << 16) | (uint32_t{u8(at + 1)} << 8) | u8(at);
    }
  }
  return image;
}

int LitPixels(const testing_support::TestImage& image, const ScreenRect& r) {
  int lit = 0;
  for (uint32_t y = r.y; y < r.y + r.h; ++y) {
    for (uint32_t x = r.x; x < r.x + r.w; ++x) lit += Brightness(image.At(x, y)) > 60 ? 1 : 0;
  }
  return lit;
}

int DifferingPixels(const testing_support::TestImage& a, const testing_support::TestImage& b, const ScreenRect& r) {
  int differing = 0;
  for (uint32_t y = r.y; y < r.y + r.h; ++y) {
    for (uint32_t x = r.x; x < r.x + r.w; ++x) {
      // Only the channel sums are compared, so pure red and pure blue of equal strength count as
      // the same.
      differing += std::abs(Brightness(a.At(x, y)) - Brightness(b.At(x, y))) > 40 ? 1 : 0;
    }
  }
  return differing;
}

}  // namespace viskor_tests
