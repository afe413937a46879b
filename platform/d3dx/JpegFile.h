#pragma once
// JPEG files through libjpeg-turbo, baseline or progressive. Grey files stay grey (L8);
// colour ones, CMYK and YCCK included, become 32-bit without alpha. Warnings about damaged
// data leave the decoder going on with what it has; errors refuse the file.

#include <cstddef>
#include <cstdint>

#include "platform/d3dx/D3dxTypes.h"
#include "platform/d3dx/Image.h"

namespace d3dx {

d3d::Result ReadJpeg(const uint8_t* data, size_t size, bool headerOnly, LevelImage& image, ImageInfo& info);

}  // namespace d3dx
