#pragma once
// Scaling images and building mip chains with the layer's filters.

#include <cstdint>

#include "platform/d3dx/Image.h"

namespace d3dx {

// DEFAULT, or a low byte from FILTER_NONE to FILTER_BOX.
bool IsValidFilter(uint32_t filter);

// The image at width x height. FILTER_NONE does not scale: the image is cut, or padded with
// transparent black, at its right and bottom; POINT takes the nearest pixel; LINEAR and
// TRIANGLE weigh neighbours with a tent, BOX averages the pixels each target pixel covers.
ArgbImage Resample(const ArgbImage& source, uint32_t width, uint32_t height, uint32_t filter);

// The level below this one in a mip chain: half the size, at least 1 by 1.
ArgbImage NextMipLevel(const ArgbImage& level, uint32_t filter);

// Levels of a full chain from width x height down to 1 by 1.
uint32_t FullChainLength(uint32_t width, uint32_t height);

}  // namespace d3dx
