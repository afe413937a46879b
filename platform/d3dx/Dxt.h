#pragma once
// The 4 x 4 blocks of the three compressed formats the device layer uploads as S3TC: DXT1
// (colour, with one transparent code), DXT3 (explicit 4-bit alpha) and DXT5 (interpolated
// alpha). Colour ends are fitted along the main axis of the pixels and refined by least
// squares; a single colour takes the mix of ends that lands nearest to it.

#include <cstdint>

#include "platform/d3d/D3dTypes.h"

namespace d3dx {

// Bytes per block: 8 for DXT1, 16 for DXT3 and DXT5.
uint32_t DxtBlockBytes(d3d::Format format);

// pixels: 16 words 0xAARRGGBB, row by row.
void DecodeDxtBlock(d3d::Format format, const uint8_t* block, uint32_t pixels[16]);
// DXT1 keeps colour only: every pixel comes back opaque.
void EncodeDxtBlock(d3d::Format format, const uint32_t pixels[16], uint8_t* block);

}  // namespace d3dx
