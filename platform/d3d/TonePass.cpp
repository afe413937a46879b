/*
 * Gamma is applied on the CPU: SetRamp reduces the 16-bit ramp to three byte tables, and TonedCopy
 * reads the back buffer into m_pixels, runs Tone over it and uploads the result to a texture
 * attached to the pass's own framebuffer. Texture and framebuffer are kept between calls while the
 * size holds. Release and the destructor delete OpenGL objects, so the context must be current
 * when they run.
 */
#include "platform/d3d/TonePass.h"

#include <cstdlib>

#include "platform/d3d/BackBuffer.h"
#include "platform/d3d/GlCommon.h"

namespace d3d {

TonePass::~TonePass() { Release(); }

void TonePass::SetRamp(const GammaRamp& ramp) {
  const uint16_t* channels[3] = {ramp.red, ramp.green, ramp.blue};
  bool identity = true;
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 256; ++i) {
      // 257 is 65535 / 255 and the 128 rounds to nearest: 65535 gives 255, 32768 gives 128.
      m_table[c][i] = static_cast<uint8_t>((channels[c][i] + 128u) / 257u);
      identity = identity && std::abs(m_table[c][i] - i) <= 1;
    }
  }
  m_active = !identity;
}

void TonePass::Tone(uint32_t* argb, std::size_t count) const {
  for (std::size_t i = 0; i < count; ++i) {
    const uint32_t p = argb[i];
    argb[i] = (p & 0xFF000000u) | (static_cast<uint32_t>(m_table[0][(p >> 16) & 0xFFu]) << 16) |
              (static_cast<uint32_t>(m_table[1][(p >> 8) & 0xFFu]) << 8) | m_table[2][p & 0xFFu];
  }
}

unsigned TonePass::TonedCopy(const BackBuffer& source) {
  const uint32_t width = source.Width();
  const uint32_t height = source.Height();
  // Release zeroes the framebuffer and the sizes, so the next call after it builds both objects
  // again.
  if (width != m_width || height != m_height || !m_framebuffer) {
    Release();
    glGenTextures(1, &m_texture);
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    m_width = width;
    m_height = height;
  }
  m_pixels.resize(static_cast<std::size_t>(width) * height);
  source.ReadPixels(m_pixels.data());
  Tone(m_pixels.data(), m_pixels.size());
  // Uploads bind on a unit of their own, so the stages' bindings stay as the device set them.
  glActiveTexture(GL_TEXTURE7);
  glBindTexture(GL_TEXTURE_2D, m_texture);
  // Unpack state is global to the context; a row length left by another upload would skew these
  // tightly packed rows.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA,
                  GL_UNSIGNED_INT_8_8_8_8_REV, m_pixels.data());
  return m_framebuffer;
}

void TonePass::Release() {
  if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
  if (m_texture) glDeleteTextures(1, &m_texture);
  // Zeroed names make a second Release harmless.
  m_framebuffer = m_texture = 0;
  m_width = m_height = 0;
}

}  // namespace d3d
