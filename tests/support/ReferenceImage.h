#pragma once
// Comparison of a rendered image with a reference PNG kept under tests/data/.
//
// To make or renew the references, run the test program with VISKORD_WRITE_REFERENCES=1 in
// the environment: each comparison then writes the image it got over its reference instead
// of comparing (look at the new files before committing them). A failed comparison leaves
// the image it got as "<name>.actual.png" in the test's working folder.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/ImageFiles.h"

namespace reference_images {

// A rectangle of pixels that a comparison skips (a blinking cursor, say).
struct PixelRect {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t w = 0;
  uint32_t h = 0;
};

testing_support::TestImage Crop(const testing_support::TestImage& image, uint32_t x, uint32_t y, uint32_t w,
                                uint32_t h);

// Every pixel outside the skipped rectangles must match the reference within tolerance on
// each of red, green and blue, except at most allowedOutliers of them (edges of filtered
// texels the rasteriser may round differently); alpha is not compared. The name may hold
// folders below tests/data/ ("engine/ui/skin_panes").
void ExpectMatchesReference(const testing_support::TestImage& image, const std::string& name, int tolerance,
                            const std::vector<PixelRect>& skipped = {}, size_t allowedOutliers = 0);

}  // namespace reference_images
