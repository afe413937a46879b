/*
 * Gives texture tests their image files, a textured quad over the whole back buffer, and the
 * texels of a texture read back. SetUp sets the engine clock to 0, so an animation timed by it
 * starts from a known moment until a test moves it with SetClock. Write and WriteSolid return the
 * path under which a file can be added as a texture. DrawTexture keeps its vertex buffer in m_quad
 * from one call to the next.
 */
#include "TextureFixture.h"

#include <cstring>

#include "core/Kernel.h"
#include "core/Timer.h"

namespace renderer_test {

void TextureTest::SetUp() {
  RendererTest::SetUp();
  SetClock(0);
}

std::string TextureTest::Write(const std::string& name, const std::string& bytes) const {
  m_dir.Write(name, bytes);
  return m_dir.File(name);
}

std::string TextureTest::WriteSolid(const std::string& name, uint32_t argb) const {
  return Write(name, testing_support::TgaFile(testing_support::TestImage::Solid(4, 4, argb), 32));
}

void TextureTest::DrawTexture(rend::TexHandle texture, double time, float u, float v) {
  // A negative handle means that no buffer exists yet; the first draw makes one for six vertices
  // and later draws refill it.
  if (m_quad < 0) m_quad = m_renderer->AddVb(rend::VT_TRANSFORMED, 6, 0);
  ASSERT_GE(m_quad, 0);
  auto* vertices = static_cast<TransformedVertex*>(m_renderer->LockVb(m_quad, 0, 0, 0));
  // A failed ASSERT leaves only this function, so DrawnColor would still go on to read a pixel.
  ASSERT_NE(vertices, nullptr);
  // Pixel centres lie on whole numbers: the half-pixel shift puts texel centres on them.
  const float lo = -0.5f, hi = kSize - 0.5f;
  const uint32_t white = Argb(255, 255, 255, 255);
  const TransformedVertex quad[6] = {{lo, lo, 0.5f, 1, white, 0, 0}, {hi, lo, 0.5f, 1, white, u, 0},
                                     {lo, hi, 0.5f, 1, white, 0, v}, {hi, lo, 0.5f, 1, white, u, 0},
                                     {hi, hi, 0.5f, 1, white, u, v}, {lo, hi, 0.5f, 1, white, 0, v}};
  std::memcpy(vertices, quad, sizeof quad);
  m_renderer->UnlockVb(m_quad);
  ClearTo(Argb(255, 0, 0, 0));
  EXPECT_EQ(m_renderer->SetTexture(0, texture, time), 1);
  m_renderer->SetToStream0(m_quad);
  EXPECT_EQ(m_renderer->DrawPrimitive(rend::PT_TRIANGLELIST, 0, 2), 1);
}

std::vector<uint32_t> TextureTest::Texels(rend::TexHandle texture) {
  int width = 0, height = 0;
  m_renderer->GetDims(texture, width, height);
  // The download gets only a pointer and no size, so the vector must already hold width times
  // height words.
  std::vector<uint32_t> texels(static_cast<size_t>(width) * static_cast<size_t>(height));
  EXPECT_EQ(m_renderer->DownloadTexImageRgba8888(texels.data(), texture), 1);
  return texels;
}

void TextureTest::SetClock(uint32_t ms) const { g_Kernel->GetTimer()->m_time = ms; }

}  // namespace renderer_test
