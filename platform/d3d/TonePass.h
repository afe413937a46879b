#pragma once
// The gamma ramp where the display has none to take it (a window, or a driver without gamma
// ramps): each presented image is read back, every channel mapped through the ramp, and the
// toned copy goes to the window instead of the back buffer. The back buffer itself, and so
// every read-back and screenshot, stays as drawn, as with a display ramp.

#include <cstdint>
#include <vector>

#include "platform/d3d/D3dTypes.h"

namespace d3d {

class BackBuffer;

class TonePass {
 public:
  TonePass() = default;
  ~TonePass();
  TonePass(const TonePass&) = delete;
  TonePass& operator=(const TonePass&) = delete;

  // The ramp to tone with, each entry taken to eight bits; a ramp within one step of the
  // identity everywhere (the neutral setting's is one step dark at the top) turns the pass off.
  void SetRamp(const GammaRamp& ramp);
  void Disable() { m_active = false; }
  bool IsActive() const { return m_active; }
  // Maps count pixels (0xAARRGGBB) through the ramp; alpha is kept.
  void Tone(uint32_t* argb, std::size_t count) const;
  // The toned copy of the back buffer in a framebuffer of the pass's own, to present from.
  unsigned TonedCopy(const BackBuffer& source);
  // The OpenGL objects go; the ramp stays.
  void Release();

 private:
  bool m_active = false;
  uint8_t m_table[3][256] = {};
  std::vector<uint32_t> m_pixels;
  unsigned m_framebuffer = 0;
  unsigned m_texture = 0;
  uint32_t m_width = 0;
  uint32_t m_height = 0;
};

}  // namespace d3d
