#pragma once
// The vocabulary of the texture helper layer: the request values and filters with the
// published numbers of the helper library the renderer was written for, and the records it
// fills in. Results are the device layer's (d3d::Result); bad image data is
// d3d::ERR_INVALIDDATA.

#include <cstdint>

#include "platform/d3d/D3dTypes.h"

namespace d3dx {

// As a size or level count: take it from the image, sizes rounded up to powers of two.
constexpr uint32_t DEFAULT = 0xFFFFFFFFu;
// As a size: the image's own size, not rounded.
constexpr uint32_t DEFAULT_NONPOW2 = 0xFFFFFFFEu;

// The low byte of a filter value chooses the filter; the bits above it (mirroring,
// dithering) are accepted and have no effect here. DEFAULT means TRIANGLE.
enum Filter : uint32_t {
  FILTER_NONE = 1,  // no scaling: the image is cut or padded with transparent black
  FILTER_POINT = 2,
  FILTER_LINEAR = 3,
  FILTER_TRIANGLE = 4,
  FILTER_BOX = 5,
};

enum ImageFileFormat : uint32_t { IFF_BMP = 0, IFF_JPG = 1, IFF_TGA = 2, IFF_PNG = 3, IFF_DDS = 4 };

// What an image file holds. format is the layout its pixels keep when a texture is asked for
// FMT_UNKNOWN: the file's own one where the device layer has it (DXT blocks, 16-bit and grey
// layouts), otherwise the 32-bit layout with or without alpha.
struct ImageInfo {
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t MipLevels = 0;
  d3d::Format format = d3d::FMT_UNKNOWN;
  ImageFileFormat fileFormat = IFF_BMP;
};

// Pixels from left to right - 1 and top to bottom - 1.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

}  // namespace d3dx
