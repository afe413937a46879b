#pragma once
// Reading and writing pixels of the device formats as 0xAARRGGBB words. Channels narrower
// than 8 bits are widened by repeating their top bits; formats without alpha read as opaque;
// grey reads as equal red, green and blue; an alpha-only format reads as black.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/d3d/D3dTypes.h"
#include "platform/d3dx/Image.h"

namespace d3dx {

// The formats this layer converts: the 32-, 24- and 16-bit colour layouts, L8, A8, A8L8
// and the three DXT formats.
bool IsConvertible(d3d::Format format);
bool IsBlockCompressed(d3d::Format format);
// A format the device layer makes textures of that keeps what the given one holds: itself
// when possible, the 32-bit layout otherwise.
d3d::Format TextureFormatFor(d3d::Format format);
bool HasAlpha(d3d::Format format);

// Bytes from one row to the next with rows packed; for DXT formats a row of 4 x 4 blocks.
uint32_t PackedPitch(d3d::Format format, uint32_t width);
// Rows of pixels, or of blocks.
uint32_t RowCount(d3d::Format format, uint32_t height);
size_t LevelSize(d3d::Format format, uint32_t width, uint32_t height);

// A width x height rectangle whose first row starts at bits. For DXT formats the rectangle
// is a whole level (or starts on a block corner).
ArgbImage DecodePixels(d3d::Format format, const uint8_t* bits, int pitch, uint32_t width, uint32_t height);
void EncodePixels(d3d::Format format, const ArgbImage& image, uint8_t* bits, int pitch);
// The whole image as one level of the format, rows packed.
std::vector<uint8_t> EncodeLevel(d3d::Format format, const ArgbImage& image);

}  // namespace d3dx
