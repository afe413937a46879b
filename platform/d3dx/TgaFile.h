#pragma once
// Our reader of Truevision TGA files: true colour (15, 16, 24 or 32 bits), grey (8 bits,
// or 16 with alpha) and colour-mapped images with 8- or 16-bit indices, uncompressed or
// run-length encoded, rows stored from the bottom or from the top. 16-bit colour has no
// alpha here, 32-bit colour always has it.

#include <cstddef>
#include <cstdint>

#include "platform/d3dx/D3dxTypes.h"
#include "platform/d3dx/Image.h"

namespace d3dx {

d3d::Result ReadTga(const uint8_t* data, size_t size, bool headerOnly, LevelImage& image, ImageInfo& info);

}  // namespace d3dx
