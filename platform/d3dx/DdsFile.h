#pragma once
// Our reader of DirectDraw surface files: 2D textures with an optional mip chain, holding
// DXT1, DXT3 or DXT5 blocks or uncompressed pixels described by bit masks. Layouts the
// device layer has are kept as they are; other masks are widened to 32 bits. Cube maps,
// volumes, premultiplied DXT2 and DXT4 and the extended header are refused.

#include <cstddef>
#include <cstdint>

#include "platform/d3d/D3dTypes.h"
#include "platform/d3dx/D3dxTypes.h"
#include "platform/d3dx/Image.h"

namespace d3dx {

bool IsDdsFile(const void* data, size_t size);
// headerOnly fills info without reading pixels. Levels missing at the end of the file are
// left out; a file without all of level 0 is refused.
d3d::Result ReadDds(const uint8_t* data, size_t size, bool headerOnly, LevelImage& image, ImageInfo& info);

}  // namespace d3dx
