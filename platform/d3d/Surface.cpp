/*
 * Creates surfaces and describes each one from wherever its size is held: the device for the back
 * buffer's two buffers, the texture for a level, the surface's own fields for a separate
 * depth-stencil buffer. The kind fixed at construction decides which fields are filled in and
 * which branch GetDesc takes.
 */
#include "platform/d3d/Surface.h"

#include "platform/d3d/BackBuffer.h"
#include "platform/d3d/Device.h"
#include "platform/d3d/GlCommon.h"
#include "platform/d3d/Texture.h"

namespace d3d {

Result Surface::OfTextureLevel(Texture& texture, uint32_t level, Surface** surface) {
  if (!surface) return ERR_INVALIDCALL;
  *surface = nullptr;
  // The private constructor stores the level unchecked, so it is tested here: a texture with 3
  // levels accepts 0 to 2.
  if (level >= texture.GetLevelCount()) return ERR_INVALIDCALL;
  *surface = new Surface(texture, level);
  return OK;
}

Surface::Surface(Device& device, Kind kind) : Resource(device, POOL_DEFAULT), m_kind(kind) {}

Surface::Surface(Device& device, uint32_t width, uint32_t height, Format format)
    : Resource(device, POOL_DEFAULT), m_kind(Kind::DepthStencil), m_width(width), m_height(height), m_format(format) {
  glGenRenderbuffers(1, &m_renderbuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, BackBuffer::GlDepthFormat(format), static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height));
}

Surface::Surface(Texture& texture, uint32_t level)
    : Resource(texture.GetDevice(), texture.GetPool()),
      m_kind(Kind::TextureLevel),
      m_texture(&texture),
      m_level(level) {
  texture.AddRef();
}

Surface::~Surface() {
  // Both members keep their zero defaults in kinds that don't use them, hence the two tests.
  if (m_renderbuffer) glDeleteRenderbuffers(1, &m_renderbuffer);
  if (m_texture) m_texture->Release();
}

Result Surface::GetDesc(SurfaceDesc* desc) const {
  if (!desc) return ERR_INVALIDCALL;
  switch (m_kind) {
    case Kind::BackBufferColor:
      return m_device.GetBackBufferDesc(desc);
    case Kind::BackBufferDepth:
      return m_device.GetDepthStencilDesc(desc);
    case Kind::TextureLevel: {
      const Result result = m_texture->GetLevelDesc(m_level, desc);
      // GetLevelDesc has just written RTYPE_TEXTURE here, which is wrong for a surface.
      desc->Type = RTYPE_SURFACE;
      return result;
    }
    case Kind::DepthStencil:
      *desc = SurfaceDesc{m_format, RTYPE_SURFACE, USAGE_DEPTHSTENCIL, POOL_DEFAULT, m_width, m_height};
      return OK;
  }
  return ERR_INVALIDCALL;
}

}  // namespace d3d
