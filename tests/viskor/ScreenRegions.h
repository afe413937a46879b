#pragma once
// Rectangles of a screenshot and what the picture tests measure in them: how much of one is
// lit, and how much of it differs between two screenshots of the same view.

#include <cstdint>

#include "support/ImageFiles.h"

namespace viskor_tests {

// A rectangle of the screen, in pixels of the screenshot.
struct ScreenRect {
  uint32_t x, y, w, h;
};

inline int Area(const ScreenRect& r) { return static_cast<int>(r.w * r.h); }

// Pixels of the rectangle brighter than a dark grey.
int LitPixels(const testing_support::TestImage& image, const ScreenRect& r);
// Pixels of the rectangle whose brightness differs by more than 40 between the two.
int DifferingPixels(const testing_support::TestImage& a, const testing_support::TestImage& b, const ScreenRect& r);

}  // namespace viskor_tests
