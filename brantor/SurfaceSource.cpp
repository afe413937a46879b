/*
 * Read fills the description, then picks the pixel reference by the kind of surface, so Ref is
 * meant for use only after Read succeeded.
 */
#include "brantor/SurfaceSource.h"

#include "platform/d3d/Device.h"
#include "platform/d3d/Surface.h"

d3d::Result SurfaceSource::Read(d3d::Device& device, d3d::Surface& surface) {
  d3d::Result result = surface.GetDesc(&m_desc);
  if (d3d::Failed(result)) return result;
  const d3d::SurfaceDesc& desc = m_desc;
  switch (surface.GetKind()) {
    case d3d::Surface::Kind::TextureLevel:
      m_ref = d3dx::SurfaceRef::Level(*surface.GetTexture(), surface.GetLevel());
      return d3d::OK;
    case d3d::Surface::Kind::BackBufferColor:
      m_argb.assign(static_cast<size_t>(desc.Width) * desc.Height, 0);
      result = device.ReadBackBuffer(m_argb.data());
      // The reference points into m_argb and lasts only until the next Read or the end of this
      // object.
      m_ref = d3dx::SurfaceRef::Memory(d3d::FMT_A8R8G8B8, desc.Width, desc.Height, static_cast<int>(desc.Width * 4),
                                       m_argb.data());
      return result;
    default:
      return d3d::ERR_INVALIDCALL;
  }
}
