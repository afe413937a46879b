#pragma once
// Texture tests: image files written into a folder of the test's own and added by their
// absolute path, drawing a texture over the whole back buffer, and reading texels back.

#include <cstdint>
#include <string>
#include <vector>

#include "RendererFixture.h"
#include "support/EngineTest.h"
#include "support/ImageFiles.h"

namespace renderer_test {

class TextureTest : public RendererTest {
 protected:
  void SetUp() override;

  // Writes the file and returns its absolute path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // A solid TGA of 4 x 4 pixels.
  std::string WriteSolid(const std::string& name, uint32_t argb) const;
  // Stage 0 shows the texture (at the phase time) over the whole back buffer, one texel per
  // pixel for a texture of the back buffer's size; a texture coordinate of u (and v) at the
  // right (and bottom) edge.
  void DrawTexture(rend::TexHandle texture, double time = 0.0, float u = 1.0f, float v = 1.0f);
  uint32_t DrawnColor(rend::TexHandle texture, double time = 0.0) {
    DrawTexture(texture, time);
    return Pixel(kSize / 2, kSize / 2);
  }
  // Level 0 as 0xAARRGGBB words at the texture's size.
  std::vector<uint32_t> Texels(rend::TexHandle texture);
  void SetClock(uint32_t ms) const;

  testing_support::TempDir m_dir;
  rend::VbHandle m_quad = rend::INVALID_HANDLE;
};

}  // namespace renderer_test
