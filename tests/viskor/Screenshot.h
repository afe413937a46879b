#pragma once
// The screenshots the program writes (F12): uncompressed true-colour TGA files, read back as
// pixels for the tests to measure or to compare with a reference picture.

#include <cstdint>
#include <string>

#include "support/ImageFiles.h"

namespace viskor_tests {

// The screenshot's pixels as 0xFFRRGGBB, top row first, whichever row order the file
// declares; an empty image (width 0) when the file is missing, short or of another kind.
testing_support::TestImage ReadScreenshot(const std::string& path);

// Red + green + blue of a pixel, 0 to 765.
inline int Brightness(uint32_t argb) {
  return static_cast<int>(((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF));
}

// A rectangle of a screenshot, in pixels.
struct ScreenRect {
  uint32_t x, y, w, h;
};
inline int Area(const ScreenRect& r) { return static_cast<int>(r.w * r.h); }

// Pixels of the rectangle brighter than a dark grey.
int LitPixels(const testing_support::TestImage& image, const ScreenRect& r);
// Pixels of the rectangle whose brightness differs by more than 40 between the two.
int DifferingPixels(const testing_support::TestImage& a, const testing_support::TestImage& b, const ScreenRect& r);

}  // namespace viskor_tests
