#pragma once
// Image files held in memory: JPEG through libjpeg-turbo, PNG through libpng, and BMP, TGA
// and DDS through our own readers. Everything is checked against the bytes given; a file
// that does not decode is ERR_INVALIDDATA with its reason in LastImageError.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/d3d/D3dTypes.h"
#include "platform/d3dx/D3dxTypes.h"
#include "platform/d3dx/Image.h"

namespace d3dx {

// Images larger than this are refused, so that a header cannot ask for gigabytes.
constexpr uint32_t kMaxImageSide = 8192;
constexpr uint64_t kMaxImagePixels = uint64_t{4096} * 4096;

d3d::Result ReadImageInfo(const void* data, size_t size, ImageInfo& info);
// The file's levels in info.format (only DDS files hold more than one).
d3d::Result DecodeImageFile(const void* data, size_t size, LevelImage& image, ImageInfo& info);

// Why the last failed read on this thread failed; empty before any failure.
const char* LastImageError();
// Records a reason; the readers call it on failure.
d3d::Result ImageError(const std::string& reason);

// What every reader shares: headerOnly fills info without reading pixels.
using ImageReader = d3d::Result (*)(const uint8_t* data, size_t size, bool headerOnly, LevelImage& image,
                                    ImageInfo& info);

// Whether a width x height image is within the limits above, and not empty.
bool ImageSizeFits(uint64_t width, uint64_t height);
// The same as a result, the reason naming the kind of file ("TGA").
d3d::Result CheckImageSize(const char* kind, uint64_t width, uint64_t height);

}  // namespace d3dx
