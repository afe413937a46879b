#include "platform/d3dx/Resample.h"

#include <stb/stb_image_resize.h>

#include <algorithm>

#include "platform/d3dx/D3dxTypes.h"

namespace d3dx {

namespace {

uint32_t FilterKind(uint32_t filter) { return filter == DEFAULT ? FILTER_TRIANGLE : (filter & 0xFF); }

ArgbImage CutOrPad(const ArgbImage& source, uint32_t width, uint32_t height) {
  ArgbImage out(width, height);
  const uint32_t w = std::min(width, source.width), h = std::min(height, source.height);
  for (uint32_t y = 0; y < h; ++y) {
    std::copy_n(source.pixels.begin() + static_cast<ptrdiff_t>(size_t{y} * source.width), w,
                out.pixels.begin() + static_cast<ptrdiff_t>(size_t{y} * width));
  }
  return out;
}

// The source pixel whose area holds the target pixel's centre.
uint32_t Nearest(uint32_t target, uint32_t targetSize, uint32_t sourceSize) {
  return static_cast<uint32_t>((uint64_t{target} * 2 + 1) * sourceSize / (uint64_t{targetSize} * 2));
}

ArgbImage Point(const ArgbImage& source, uint32_t width, uint32_t height) {
  ArgbImage out(width, height);
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t sy = Nearest(y, height, source.height);
    for (uint32_t x = 0; x < width; ++x) out.At(x, y) = source.At(Nearest(x, width, source.width), sy);
  }
  return out;
}

// The four channels are filtered apart from each other, alpha included: the images are not
// premultiplied.
ArgbImage Filtered(const ArgbImage& source, uint32_t width, uint32_t height, stbir_filter filter) {
  ArgbImage out(width, height);
  const auto* in = reinterpret_cast<const unsigned char*>(source.pixels.data());
  auto* dest = reinterpret_cast<unsigned char*>(out.pixels.data());
  const int ok = stbir_resize_uint8_generic(
      in, static_cast<int>(source.width), static_cast<int>(source.height), static_cast<int>(source.width * 4), dest,
      static_cast<int>(width), static_cast<int>(height), static_cast<int>(width * 4), 4, STBIR_ALPHA_CHANNEL_NONE, 0,
      STBIR_EDGE_CLAMP, filter, STBIR_COLORSPACE_LINEAR, nullptr);
  return ok ? out : Point(source, width, height);
}

}  // namespace

bool IsValidFilter(uint32_t filter) {
  const uint32_t kind = FilterKind(filter);
  return kind >= FILTER_NONE && kind <= FILTER_BOX;
}

ArgbImage Resample(const ArgbImage& source, uint32_t width, uint32_t height, uint32_t filter) {
  if (width == 0 || height == 0 || source.width == 0 || source.height == 0) return ArgbImage(width, height);
  if (width == source.width && height == source.height) return source;
  switch (FilterKind(filter)) {
    case FILTER_NONE:
      return CutOrPad(source, width, height);
    case FILTER_POINT:
      return Point(source, width, height);
    case FILTER_BOX:
      return Filtered(source, width, height, STBIR_FILTER_BOX);
    default:
      return Filtered(source, width, height, STBIR_FILTER_TRIANGLE);
  }
}

ArgbImage NextMipLevel(const ArgbImage& level, uint32_t filter) {
  return Resample(level, std::max(level.width / 2, 1u), std::max(level.height / 2, 1u), filter);
}

uint32_t FullChainLength(uint32_t width, uint32_t height) {
  uint32_t levels = 1;
  for (uint32_t size = std::max(width, height); size > 1; size /= 2) ++levels;
  return levels;
}

}  // namespace d3dx
