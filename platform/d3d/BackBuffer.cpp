/*
 * Maps the device's formats to OpenGL storage and manages one framebuffer object with a colour and
 * an optional depth renderbuffer. Create builds and checks it, ReadPixels copies it to memory,
 * PresentTo blits it to the window, and Destroy resets the names and the size. A format lookup
 * that yields 0 means unsupported, and IsColorFormat and IsDepthFormat rest on that. Creating,
 * using and destroying the objects needs a current OpenGL context.
 */
#include "platform/d3d/BackBuffer.h"

#include <cstddef>

#include "platform/d3d/GlCommon.h"

namespace d3d {

namespace {

GLenum GlColorFormat(Format format) {
  switch (format) {
    case FMT_A8R8G8B8:
      return GL_RGBA8;
    case FMT_X8R8G8B8:
      return GL_RGB8;
    case FMT_R5G6B5:
      return GL_RGB565;
    case FMT_X1R5G5B5:
    // The X formats share storage that has a real alpha channel; ReadPixels overwrites whatever
    // was drawn there.
    case FMT_A1R5G5B5:
      return GL_RGB5_A1;
    case FMT_X4R4G4B4:
    case FMT_A4R4G4B4:
      return GL_RGBA4;
    default:
      return 0;
  }
}

bool HasAlpha(Format format) { return format == FMT_A8R8G8B8 || format == FMT_A1R5G5B5 || format == FMT_A4R4G4B4; }

}  // namespace

unsigned BackBuffer::GlDepthFormat(Format format) {
  switch (format) {
    case FMT_D16:
      return GL_DEPTH_COMPONENT16;
    case FMT_D24X8:
      return GL_DEPTH_COMPONENT24;
    case FMT_D24S8:
      return GL_DEPTH24_STENCIL8;
    case FMT_D32:
      return GL_DEPTH_COMPONENT32;
    default:
      return 0;
  }
}

BackBuffer::~BackBuffer() { Destroy(); }

bool BackBuffer::IsColorFormat(Format format) { return GlColorFormat(format) != 0; }

bool BackBuffer::IsDepthFormat(Format format) { return GlDepthFormat(format) != 0; }

int BackBuffer::DepthBits(Format format) {
  switch (format) {
    case FMT_D16:
      return 16;
    case FMT_D32:
      return 32;
    // D24X8 and D24S8 land here, as does any format not listed.
    default:
      return 24;
  }
}

bool BackBuffer::Create(uint32_t width, uint32_t height, Format color, Format depth) {
  // The old buffer goes before the arguments are checked, so a refused request loses it too.
  Destroy();
  if (!IsColorFormat(color) || (depth != FMT_UNKNOWN && !IsDepthFormat(depth)) || width == 0 || height == 0) return false;
  m_width = width;
  m_height = height;
  m_color = color;
  m_depth = depth;
  glGenFramebuffers(1, &m_framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  glGenRenderbuffers(1, &m_colorBuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, m_colorBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GlColorFormat(color), static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colorBuffer);
  if (depth != FMT_UNKNOWN) {
    glGenRenderbuffers(1, &m_depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GlDepthFormat(depth), static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    // A packed format has to be attached to both points; with depth alone, stencil tests would
    // have no buffer.
    const GLenum attachment = HasStencil(depth) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, m_depthBuffer);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
  Destroy();
  return false;
}

void BackBuffer::Destroy() {
  if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
  if (m_colorBuffer) glDeleteRenderbuffers(1, &m_colorBuffer);
  if (m_depthBuffer) glDeleteRenderbuffers(1, &m_depthBuffer);
  // Zeroed names make a second Destroy delete nothing. The two formats keep their last values.
  m_framebuffer = m_colorBuffer = m_depthBuffer = 0;
  m_width = m_height = 0;
}

void BackBuffer::ReadPixels(uint32_t* argb) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // This type puts alpha in the top byte and blue in the lowest whatever the machine's byte order,
  // which gives 0xAARRGGBB.
  glReadPixels(0, 0, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
               argb);
  if (HasAlpha(m_color)) return;
  const std::size_t count = static_cast<size_t>(m_width) * m_height;
  // 0x00102030 becomes 0xFF102030.
  for (std::size_t i = 0; i < count; ++i) argb[i] |= 0xFF000000u;
}

void BackBuffer::PresentTo(int windowWidth, int windowHeight, unsigned source) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source ? source : m_framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  const bool scaled = windowWidth != static_cast<int>(m_width) || windowHeight != static_cast<int>(m_height);
  // The destination runs from windowHeight to 0, which turns the image over. Equal sizes copy
  // pixels exactly; other sizes are filtered.
  glBlitFramebuffer(0, 0, static_cast<GLint>(m_width), static_cast<GLint>(m_height), 0, windowHeight, windowWidth, 0,
                    GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
}

}  // namespace d3d
