// Point sprites: squares of the point size that show the whole texture, its first row at the
// top, as particles and halos are drawn.

#include <vector>

#include "TextureFixture.h"

namespace renderer_test {
namespace {

constexpr int kSide = 8;
constexpr float kSpriteSize = 32.0f;

class RendererPointSprites : public TextureTest {
 protected:
  // Red, green, blue and white quarters: top left, top right, bottom left, bottom right.
  rend::TexHandle QuarteredTexture() {
    const rend::TexHandle texture = m_renderer->AddDynamicTexture(kSide, kSide, kPlain);
    std::vector<uint32_t> texels(kSide * kSide);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const bool right = x >= kSide / 2, bottom = y >= kSide / 2;
        texels[static_cast<size_t>(y * kSide + x)] = bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
      }
    }
    EXPECT_EQ(m_renderer->UploadTexImage(texture, kSide, kSide, reinterpret_cast<unsigned char*>(texels.data()),
                                         rend::TDF_ARGB, 0),
              1);
    m_renderer->SetTextureParameter(texture, rend::TP_FILTER, 1);
    m_renderer->SetTextureParameter(texture, rend::TP_ADDRESS_U, 3);
    m_renderer->SetTextureParameter(texture, rend::TP_ADDRESS_V, 3);
    return texture;
  }
  void DrawPoint(float x, float y) {
    rend::VbHandle vb = m_renderer->AddVb(rend::VT_TRANSFORMED, 1, 0);
    ASSERT_GE(vb, 0);
    auto* vertex = static_cast<TransformedVertex*>(m_renderer->LockVb(vb, 0, 0, 0));
    ASSERT_NE(vertex, nullptr);
    *vertex = TransformedVertex{x, y, 0.5f, 1.0f, kWhite, 0.0f, 0.0f};
    m_renderer->UnlockVb(vb);
    m_renderer->SetToStream0(vb);
    EXPECT_EQ(m_renderer->DrawPrimitive(rend::PT_POINTLIST, 0, 1), 1);
    m_renderer->ReleaseVb(vb);
  }
};

TEST_F(RendererPointSprites, ShowTheWholeTextureTheRightWayUp) {
  ASSERT_TRUE(MakeDevice());
  const rend::TexHandle texture = QuarteredTexture();
  ASSERT_GE(texture, 0);
  ClearTo(kBlack);
  ASSERT_EQ(m_renderer->SetTexture(0, texture, 0.0), 1);
  m_renderer->PushPointSpriteEnable(1);
  m_renderer->PushPointSizeMax(kSpriteSize);
  m_renderer->PushPointSize(kSpriteSize);
  DrawPoint(kSize / 2, kSize / 2);
  // The sprite covers pixels 16 to 47 each way; these are the middles of its quarters.
  const int nearSide = kSize / 2 - 8, farSide = kSize / 2 + 8;
  EXPECT_TRUE(ColorNear(Pixel(nearSide, nearSide), kRed));
  EXPECT_TRUE(ColorNear(Pixel(farSide, nearSide), kGreen));
  EXPECT_TRUE(ColorNear(Pixel(nearSide, farSide), kBlue));
  EXPECT_TRUE(ColorNear(Pixel(farSide, farSide), kWhite));
  EXPECT_TRUE(ColorNear(Pixel(4, 4), kBlack));
}

}  // namespace
}  // namespace renderer_test
