#pragma once
// PNG files through libpng: every colour type and bit depth, interlaced or not. 16-bit
// channels keep their high byte, palettes and low bit depths widen to 8 bits, and a tRNS
// chunk becomes an alpha channel. Grey files stay grey (L8, or A8L8 with alpha); colour
// ones become 32-bit, with alpha where the file has any.

#include <cstddef>
#include <cstdint>

#include "platform/d3dx/D3dxTypes.h"
#include "platform/d3dx/Image.h"

namespace d3dx {

d3d::Result ReadPng(const uint8_t* data, size_t size, bool headerOnly, LevelImage& image, ImageInfo& info);

}  // namespace d3dx
