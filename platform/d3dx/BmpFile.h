#pragma once
// Our reader of Windows bitmap files: 1-, 4- and 8-bit palettes, 16-bit (5:5:5 or bit
// fields), 24-bit and 32-bit (plain or bit fields), rows from the bottom or from the top,
// under any of the info headers from the OS/2 one to version 5. Run-length encoded and
// embedded JPEG or PNG bitmaps are refused. 32-bit files keep their alpha, unless every
// pixel's is 0, which older writers leave there; the rest become 32-bit without alpha.

#include <cstddef>
#include <cstdint>

#include "platform/d3dx/D3dxTypes.h"
#include "platform/d3dx/Image.h"

namespace d3dx {

d3d::Result ReadBmp(const uint8_t* data, size_t size, bool headerOnly, LevelImage& image, ImageInfo& info);

}  // namespace d3dx
