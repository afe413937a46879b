/*
 * Counts the pixels of a rectangle that pass a brightness threshold, in one image or between two.
 */
#include "viskor/ScreenRegions.h"

#include <cstdlib>

#include "viskor/Screenshot.h"

namespace viskor_tests {

int LitPixels(const testing_support::TestImage& image, const ScreenRect& r) {
  int lit = 0;
  for (uint32_t y = r.y; y < r.y + r.h; ++y) {
    // Brightness sums three channels, so a grey of 20 each (60) is not lit and 21 each (63) is.
    for (uint32_t x = r.x; x < r.x + r.w; ++x) lit += Brightness(image.At(x, y)) > 60 ? 1 : 0;
  }
  return lit;
}

int DifferingPixels(const testing_support::TestImage& a, const testing_support::TestImage& b, const ScreenRect& r) {
  int differing = 0;
  for (uint32_t y = r.y; y < r.y + r.h; ++y) {
    for (uint32_t x = r.x; x < r.x + r.w; ++x) {
      differing += std::abs(Brightness(a.At(x, y)) - Brightness(b.At(x, y))) > 40 ? 1 : 0;
    }
  }
  return differing;
}

}  // namespace viskor_tests
