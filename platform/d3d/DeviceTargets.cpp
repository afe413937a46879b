// Where the device draws: the back buffer's buffers, or a texture level with a depth buffer
// of its own, joined in a framebuffer of the device's.

#include "platform/d3d/Device.h"
#include "platform/d3d/GlCommon.h"
#include "platform/d3d/PipelineState.h"
#include "platform/d3d/Surface.h"
#include "platform/d3d/Texture.h"

namespace d3d {

namespace {

// A texture level can be drawn into only when it was created with render target usage and its
// format is one the back buffer code accepts for a target. A surface that cannot describe itself
// is refused.
bool IsDrawableLevel(const Surface& surface) {
  SurfaceDesc desc;
  if (Failed(surface.GetDesc(&desc))) return false;
  return (desc.Usage & USAGE_RENDERTARGET) != 0 && BackBuffer::IsRenderTargetFormat(desc.format);
}

}  // namespace

Result Device::GetRenderTarget(uint32_t index, Surface** surface) {
  if (!surface) return ERR_INVALIDCALL;
  *surface = nullptr;
  if (index != 0) return ERR_NOTFOUND;
  // A null m_renderTarget stands for the back buffer's colour, which has no stored Surface, so
  // each call makes a new one: two calls give two different pointers for the same target.
  if (!m_renderTarget) {
    *surface = new Surface(*this, Surface::Kind::BackBufferColor);
    return OK;
  }
  m_renderTarget->AddRef();
  *surface = m_renderTarget;
  return OK;
}

Result Device::SetRenderTarget(uint32_t index, Surface* surface) {
  if (index != 0 || !surface) return ERR_INVALIDCALL;
  switch (surface->GetKind()) {
    case Surface::Kind::BackBufferColor:
      m_renderTarget = nullptr;
      break;
    case Surface::Kind::TextureLevel:
      // Refusals return before anything is assigned, so the target in force stays bound with its
      // viewport.
      if (!IsDrawableLevel(*surface)) return ERR_INVALIDCALL;
      m_renderTarget = surface;
      break;
    default:
      return ERR_INVALIDCALL;
  }
  BindTarget();
  // The size is read through m_renderTarget, so this has to follow the assignment: a level of 256
  // by 128 gets the viewport 0, 0, 256, 128 with depths 0 to 1.
  return SetViewport(Viewport{0, 0, TargetWidth(), TargetHeight(), 0.0f, 1.0f});
}

Result Device::GetDepthStencilSurface(Surface** surface) {
  if (!surface) return ERR_INVALIDCALL;
  *surface = nullptr;
  switch (m_depthBinding) {
    case DepthBinding::BackBuffer:
      if (m_backBuffer.DepthFormat() == FMT_UNKNOWN) return ERR_NOTFOUND;
      *surface = new Surface(*this, Surface::Kind::BackBufferDepth);
      return OK;
    case DepthBinding::Own:
      m_depthSurface->AddRef();
      *surface = m_depthSurface;
      return OK;
    case DepthBinding::None:
      break;
  }
  return ERR_NOTFOUND;
}

// Binding and pointer change together: m_depthSurface is set when the binding is Own, and the
// other methods then use it without a check. Null turns depth off and does not bring back the back
// buffer's.
Result Device::SetDepthStencilSurface(Surface* surface) {
  if (!surface) {
    m_depthBinding = DepthBinding::None;
    m_depthSurface = nullptr;
  } else if (surface->GetKind() == Surface::Kind::BackBufferDepth) {
    m_depthBinding = DepthBinding::BackBuffer;
    m_depthSurface = nullptr;
  } else if (surface->GetKind() == Surface::Kind::DepthStencil) {
    m_depthBinding = DepthBinding::Own;
    m_depthSurface = surface;
  } else {
    return ERR_INVALIDCALL;
  }
  DepthChanged();
  return OK;
}

Result Device::CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format, uint32_t, uint32_t, int,
                                         Surface** surface) {
  if (!surface) return ERR_INVALIDCALL;
  *surface = nullptr;
  if (width == 0 || height == 0 || width > m_caps.MaxTextureWidth || height > m_caps.MaxTextureHeight ||
      !BackBuffer::IsDepthFormat(format)) {
    return ERR_INVALIDCALL;
  }
  // A test can ask for failures: with the count at 2, the next two calls that pass the argument
  // checks run out of video memory and the third succeeds.
  if (Testing().failSurfaceCreations > 0) {
    --Testing().failSurfaceCreations;
    return ERR_OUTOFVIDEOMEMORY;
  }
  *surface = new Surface(*this, width, height, format);
  return OK;
}

void Device::BindTarget() {
  // The back buffer's own framebuffer fits only when colour and depth are both its own; a mix,
  // such as its colour without depth, goes through the device's framebuffer.
  if (!m_renderTarget && m_depthBinding == DepthBinding::BackBuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, m_backBuffer.Framebuffer());
    return;
  }
  BindTargetFramebuffer();
}

// The pipeline needs the depth bits of the format in force, so a change of the depth binding comes
// through here and not through BindTarget alone.
void Device::DepthChanged() {
  BindTarget();
  m_pipeline->SetDepthBits(BackBuffer::DepthBits(TargetDepthFormat()));
}

void Device::BindTargetFramebuffer() {
  if (!m_targetFramebuffer) glGenFramebuffers(1, &m_targetFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, m_targetFramebuffer);
  if (m_renderTarget) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_renderTarget->GetTexture()->GlName(),
                           static_cast<GLint>(m_renderTarget->GetLevel()));
  } else {
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_backBuffer.ColorRenderbuffer());
  }
  // Detaches depth and stencil first: attaching a buffer without stencil replaces the depth
  // attachment alone, and the stencil of an earlier buffer would stay attached.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  GLuint depth = 0;
  if (m_depthBinding == DepthBinding::BackBuffer) depth = m_backBuffer.DepthRenderbuffer();
  if (m_depthBinding == DepthBinding::Own) depth = m_depthSurface->GlRenderbuffer();
  if (depth == 0) return;
  const GLenum attachment =
      BackBuffer::HasStencil(TargetDepthFormat()) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depth);
}

uint32_t Device::TargetWidth() const {
  if (!m_renderTarget) return m_backBuffer.Width();
  SurfaceDesc desc;
  m_renderTarget->GetDesc(&desc);
  return desc.Width;
}

uint32_t Device::TargetHeight() const {
  if (!m_renderTarget) return m_backBuffer.Height();
  SurfaceDesc desc;
  m_renderTarget->GetDesc(&desc);
  return desc.Height;
}

Format Device::TargetDepthFormat() const {
  switch (m_depthBinding) {
    case DepthBinding::BackBuffer:
      return m_backBuffer.DepthFormat();
    case DepthBinding::Own: {
      SurfaceDesc desc;
      m_depthSurface->GetDesc(&desc);
      return desc.format;
    }
    case DepthBinding::None:
      break;
  }
  return FMT_UNKNOWN;
}

void Device::MarkTargetRendered() {
  if (m_renderTarget) m_renderTarget->GetTexture()->MarkRendered(m_renderTarget->GetLevel());
}

void Device::ForgetTarget(const Resource& resource) {
  // Pointer and binding are cleared before DepthChanged, which would otherwise ask the departing
  // surface for its renderbuffer and format. Depth then stays off until it is set again.
  if (&resource == m_depthSurface) {
    m_depthSurface = nullptr;
    m_depthBinding = DepthBinding::None;
    DepthChanged();
  }
  if (&resource == m_renderTarget) {
    m_renderTarget = nullptr;
    BindTarget();
    SetViewport(Viewport{0, 0, TargetWidth(), TargetHeight(), 0.0f, 1.0f});
  }
}

}  // namespace d3d
