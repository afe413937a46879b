#pragma once
// Copies between surfaces with format conversion and scaling, as the renderer's texture
// copies, read-backs and back-buffer copies need them. A surface is a level of a texture or
// pixels in memory in a device format; either may be the source or the target, and a level
// may be copied onto itself.

#include <cstdint>

#include "platform/d3d/D3dTypes.h"
#include "platform/d3dx/D3dxTypes.h"

namespace d3d {
class Texture;
}

namespace d3dx {

class SurfaceRef {
 public:
  static SurfaceRef Level(d3d::Texture& texture, uint32_t level);
  // Rows pitch bytes apart, the first at bits.
  static SurfaceRef Memory(d3d::Format format, uint32_t width, uint32_t height, int pitch, void* bits);

  d3d::Texture* texture = nullptr;
  uint32_t level = 0;
  d3d::Format format = d3d::FMT_UNKNOWN;
  uint32_t width = 0;
  uint32_t height = 0;
  int pitch = 0;
  void* bits = nullptr;
};

// The source rectangle scaled into the target rectangle with the filter (null rectangles
// are whole surfaces). ERR_INVALIDCALL for rectangles outside their surfaces, formats the
// layer cannot convert, a bad filter or a level that cannot be locked.
d3d::Result LoadSurfaceFromSurface(const SurfaceRef& dest, const Rect* destRect, const SurfaceRef& source,
                                   const Rect* sourceRect, uint32_t filter);

}  // namespace d3dx
