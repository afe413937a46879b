#pragma once
// The device draws into an off-screen colour and depth buffer of its own. Rows are stored
// top row first, as the interface the renderer was written for lays out its surfaces, so a
// read-back, a screenshot or a render-to-texture copy comes out the right way up; presenting
// turns the image over into the window's framebuffer.

#include <cstdint>

#include "platform/d3d/D3dTypes.h"

namespace d3d {

class BackBuffer {
 public:
  BackBuffer() = default;
  ~BackBuffer();
  BackBuffer(const BackBuffer&) = delete;
  BackBuffer& operator=(const BackBuffer&) = delete;

  static bool IsColorFormat(Format format);
  // Textures and surfaces drawn into take 32-bit formats only, as many Direct3D 9 devices
  // did: a 16-bit target would keep at most one bit of alpha, and the water, the ground
  // shadows and the clouds blend with the alpha they draw there.
  static bool IsRenderTargetFormat(Format format) { return format == FMT_A8R8G8B8 || format == FMT_X8R8G8B8; }
  static bool IsDepthFormat(Format format);
  static bool HasStencil(Format format) { return format == FMT_D24S8 || format == FMT_D15S1 || format == FMT_D24X4S4; }
  static int DepthBits(Format format);
  // The OpenGL storage of a depth format; 0 for other formats.
  static unsigned GlDepthFormat(Format format);

  // depth FMT_UNKNOWN: no depth buffer. Leaves the buffer bound for drawing.
  bool Create(uint32_t width, uint32_t height, Format color, Format depth);
  void Destroy();
  // width x height pixels as 0xAARRGGBB, top row first; alpha 255 for formats without it.
  void ReadPixels(uint32_t* argb) const;
  // Scales the image into the window's framebuffer, turned the right way up there, and
  // binds the back buffer again. source: a framebuffer of the same size to present instead
  // (a toned copy); 0 for the back buffer.
  void PresentTo(int windowWidth, int windowHeight, unsigned source = 0) const;

  uint32_t Width() const { return m_width; }
  uint32_t Height() const { return m_height; }
  Format ColorFormat() const { return m_color; }
  Format DepthFormat() const { return m_depth; }
  // For attaching the buffers to a framebuffer of the caller's, with other buffers.
  unsigned Framebuffer() const { return m_framebuffer; }
  unsigned ColorRenderbuffer() const { return m_colorBuffer; }
  unsigned DepthRenderbuffer() const { return m_depthBuffer; }

 private:
  unsigned m_framebuffer = 0;
  unsigned m_colorBuffer = 0;
  unsigned m_depthBuffer = 0;
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  Format m_color = FMT_UNKNOWN;
  Format m_depth = FMT_UNKNOWN;
};

}  // namespace d3d
