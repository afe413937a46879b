#pragma once
// Images as the layer hands them from decoding to scaling to encoding.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/d3d/D3dTypes.h"

namespace d3dx {

// Pixels as 0xAARRGGBB words, rows packed, top row first.
struct ArgbImage {
  ArgbImage() = default;
  ArgbImage(uint32_t w, uint32_t h, uint32_t fill = 0) : width(w), height(h), pixels(size_t{w} * h, fill) {}

  uint32_t& At(uint32_t x, uint32_t y) { return pixels[size_t{y} * width + x]; }
  uint32_t At(uint32_t x, uint32_t y) const { return pixels[size_t{y} * width + x]; }

  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> pixels;
};

// A mip chain in one device format, level 0 first, each level's rows packed (see
// PackedPitch). Level n is max(width >> n, 1) by max(height >> n, 1).
struct LevelImage {
  d3d::Format format = d3d::FMT_UNKNOWN;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<std::vector<uint8_t>> levels;
};

}  // namespace d3dx
