/*
 * Compares a drawn image with a stored PNG, or overwrites that PNG when the environment asks for
 * it. ExpectMatchesReference settles the mode first, then reads the reference, requires equal
 * sizes and counts the pixels that are neither skipped nor near enough. Only when the count
 * exceeds the allowance does it save the drawn image and report a test failure.
 */
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "support/EngineTest.h"

namespace reference_images {

namespace {

using testing_support::TestImage;

// The reference pictures under tests/data/ in the source tree.
std::filesystem::path ReferencePath(const std::string& name) {
  return std::filesystem::path(VISKORD_SOURCE_DIR) / "tests" / "data" / (name + ".png");
}

// The folder the test program started in: tests that run in a temporary game folder would
// otherwise leave the picture they drew where it is deleted with the folder.
const std::filesystem::path g_startFolder = std::filesystem::current_path();

// Unset, empty and "0" mean compare; any other value, even "false", means write.
bool Writing() {
  const char* value = std::getenv("VISKORD_WRITE_REFERENCES");
  return value && *value && std::string(value) != "0";
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code error;
  // The error is not looked at here: if the folder could not be made, opening the file fails and
  // the result below is false.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Flushing before the test makes a failed write of buffered bytes count too.
  return static_cast<bool>(out.flush());
}

// The PNG as 0xFFRRGGBB pixels; an empty image when it cannot be read.
TestImage ReadPng(const std::filesystem::path& path) {
  const std::string bytes = testing_support::ReadFile(path.string());
  TestImage image;
  if (bytes.empty()) return image;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return image;
  // Asks libpng for 8-bit red, green and blue whatever the file stores, so the loop below can step
  // by three bytes per pixel.
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&png);
    return image;
  }
  image.width = png.width;
  image.height = png.height;
  image.pixels.resize(static_cast<size_t>(png.width) * png.height);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint8_t* p = rgb.data() + i * 3;
    image.pixels[i] = 0xFF000000u | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  return image;
}

bool Skipped(const std::vector<PixelRect>& skipped, uint32_t x, uint32_t y) {
  for (const PixelRect& r : skipped) {
    // The right and bottom edges are outside: x = 2 and w = 3 skip columns 2, 3 and 4. A rectangle
    // of zero width or height skips nothing.
    if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
  }
  return false;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  // Visits blue, green and red at shifts 0, 8 and 16 and stops before alpha. With tolerance 2, red
  // 0x10 matches 0x12 but not 0x13.
  for (int shift = 0; shift < 24; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

}  // namespace

TestImage Crop(const TestImage& image, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  TestImage part;
  // A part that reaches past the image is not clamped but comes back empty, which
  // ExpectMatchesReference then reports as nothing read back.
  if (x + w > image.width || y + h > image.height) return part;
  part.width = w;
  part.height = h;
  part.pixels.reserve(static_cast<size_t>(w) * h);
  for (uint32_t row = y; row < y + h; ++row) {
    for (uint32_t col = x; col < x + w; ++col) part.pixels.push_back(image.At(col, row));
  }
  return part;
}

void ExpectMatchesReference(const TestImage& image, const std::string& name, int tolerance,
                            const std::vector<PixelRect>& skipped, size_t allowedOutliers) {
  // A failed ASSERT returns from this function only; the calling test goes on unless it checks for
  // fatal failures.
  ASSERT_FALSE(image.pixels.empty()) << name << ": nothing was read back";
  const std::filesystem::path path = ReferencePath(name);
  if (Writing()) {
    ASSERT_TRUE(WriteFile(path, testing_support::PngFile(image, 3))) << "cannot write " << path.string();
    std::cout << "wrote reference " << path.string() << "\n";
    return;
  }
  const TestImage reference = ReadPng(path);
  ASSERT_FALSE(reference.pixels.empty()) << "cannot read " << path.string() << " (VISKORD_WRITE_REFERENCES=1 makes it)";
  ASSERT_EQ(reference.width, image.width) << name;
  ASSERT_EQ(reference.height, image.height) << name;
  size_t differing = 0;
  uint32_t firstX = 0;
  uint32_t firstY = 0;
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      if (Skipped(skipped, x, y) || Near(image.At(x, y), reference.At(x, y), tolerance)) continue;
      // The count rises for each differing pixel, but the position is kept only for the first in
      // row order.
      if (differing++ == 0) {
        firstX = x;
        firstY = y;
      }
    }
  }
  if (differing <= allowedOutliers) return;
  // Only the last part of the name is kept, so "engine/ui/skin_panes" is saved as
  // skin_panes.actual.png directly in the start folder.
  const std::string actual = (g_startFolder / (std::filesystem::path(name).filename().string() + ".actual.png")).string();
  WriteFile(actual, testing_support::PngFile(image, 3));
  ADD_FAILURE() << name << ": " << differing << " pixels differ from " << path.string() << " (" << allowedOutliers
                << " allowed), the first at (" << firstX << ", " << firstY << "); the image drawn is " << actual;
}

}  // namespace reference_images
