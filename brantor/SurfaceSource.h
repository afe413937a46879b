#pragma once
// A device surface as the helper layer's copies read it: a texture level in place, the back
// buffer through a read-back into memory. Depth surfaces have no pixels to give.

#include <cstdint>
#include <vector>

#include "platform/d3d/D3dTypes.h"
#include "platform/d3dx/SurfaceCopy.h"

namespace d3d {
class Device;
class Surface;
}  // namespace d3d

class SurfaceSource {
 public:
  d3d::Result Read(d3d::Device& device, d3d::Surface& surface);
  const d3dx::SurfaceRef& Ref() const { return m_ref; }
  // The surface's own description (the back buffer's format, not that of its read-back).
  const d3d::SurfaceDesc& Desc() const { return m_desc; }

 private:
  std::vector<uint32_t> m_argb;
  d3dx::SurfaceRef m_ref;
  d3d::SurfaceDesc m_desc;
};
