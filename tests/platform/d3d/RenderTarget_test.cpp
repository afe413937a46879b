// Drawing into texture levels and depth surfaces of the device's own, and back.

#include <cstring>
#include <string>

#include "LayerFixture.h"
#include "platform/d3d/Surface.h"
#include "platform/d3d/Texture.h"

namespace layer_test {
namespace {

// Smaller than the 64 by 64 back buffer, so that a viewport or a pixel position left over from the
// other target shows up.
constexpr uint32_t kTextureSize = 16;

struct TexturedVertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};

// Holds a one-level texture, the surface of that level and the device's back buffer, so that a
// test can switch drawing between the two surfaces. A test that releases one of the three members
// must set it to null, or TearDown releases it a second time.
class RenderTarget : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    ASSERT_EQ(m_device->CreateTexture(kTextureSize, kTextureSize, 1, d3d::USAGE_RENDERTARGET, d3d::FMT_A8R8G8B8,
                                      d3d::POOL_DEFAULT, &m_texture),
              d3d::OK);
    ASSERT_EQ(d3d::Surface::OfTextureLevel(*m_texture, 0, &m_level), d3d::OK);
    ASSERT_EQ(m_device->GetRenderTarget(0, &m_backBuffer), d3d::OK);
  }
  void TearDown() override {
    if (m_level) m_level->Release();
    if (m_backBuffer) m_backBuffer->Release();
    if (m_texture) m_texture->Release();
    // The surfaces and the texture come from the device, so they go before the base class releases
    // it.
    LayerTest::TearDown();
  }
  // Red with a green left half, drawn into the texture.
  void DrawIntoTexture() {
    ASSERT_EQ(m_device->SetRenderTarget(0, m_level), d3d::OK);
    ASSERT_EQ(m_device->Clear(d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, kRed, 1.0f, 0), d3d::OK);
    // Covers x from 0 to 8 over the full height; texels 8 to 15 of each row keep the red of the
    // clear.
    Rect(0, 0, kTextureSize / 2, kTextureSize, kGreen);
  }
  // The texture stretched over the whole back buffer.
  void DrawTextureOnScreen() {
    m_device->SetTexture(0, m_texture);
    const float s = kSize;
    Draw(d3d::FVF_XYZRHW | d3d::FVF_DIFFUSE | d3d::FVF_TEX1,
         std::vector<TexturedVertex>{{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                     {s, 0, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                     {0, s, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                                     {s, 0, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                     {s, s, 0.5f, 1, 0xFFFFFFFF, 1, 1},
                                     {0, s, 0.5f, 1, 0xFFFFFFFF, 0, 1}});
    m_device->SetTexture(0, nullptr);
  }
  uint32_t Texel(uint32_t x, uint32_t y) {
    int pitch = 0;
    void* bits = nullptr;
    EXPECT_EQ(m_texture->LockRect(0, &pitch, &bits, d3d::LOCK_READONLY), d3d::OK);
    // The pitch counts bytes and the pointer counts 4-byte texels, hence the division: with a
    // pitch of 64, texel (2, 1) is at index 64 / 4 + 2 = 18.
    const uint32_t texel = static_cast<const uint32_t*>(bits)[y * static_cast<uint32_t>(pitch) / 4 + x];
    m_texture->UnlockRect(0);
    return texel;
  }

  d3d::Texture* m_texture = nullptr;
  d3d::Surface* m_level = nullptr;
  d3d::Surface* m_backBuffer = nullptr;
};

TEST_F(RenderTarget, ATextureDrawnIntoShowsOnScreenTheRightWayUp) {
  DrawIntoTexture();
  ASSERT_EQ(m_device->SetRenderTarget(0, m_backBuffer), d3d::OK);
  m_device->Clear(d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, kBlue, 1.0f, 0);
  // Blue here shows that the earlier drawing went to the texture alone, so the green and red
  // checked below can only come from drawing the texture.
  EXPECT_TRUE(ColorNear(Pixel(5, 5), kBlue));
  DrawTextureOnScreen();
  EXPECT_TRUE(ColorNear(Pixel(5, 5), kGreen));
  EXPECT_TRUE(ColorNear(Pixel(5, kSize - 5), kGreen));
  EXPECT_TRUE(ColorNear(Pixel(kSize - 5, 5), kRed));
}

TEST_F(RenderTarget, ALockReadsWhatWasDrawn) {
  DrawIntoTexture();
  EXPECT_TRUE(ColorNear(Texel(0, 0), kGreen));
  EXPECT_TRUE(ColorNear(Texel(kTextureSize - 1, kTextureSize - 1), kRed));
  // Draws again after a lock has already read the texture. Texel (15, 0) was red until now, so a
  // copy kept from the earlier lock would fail the next check.
  Rect(kTextureSize / 2, 0, kTextureSize, 1, kBlue);
  EXPECT_TRUE(ColorNear(Texel(kTextureSize - 1, 0), kBlue));
}

TEST_F(RenderTarget, ANewTargetTakesTheViewportToItsWholeArea) {
  ASSERT_EQ(m_device->SetRenderTarget(0, m_level), d3d::OK);
  d3d::Viewport viewport;
  m_device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, kTextureSize);
  EXPECT_EQ(viewport.Height, kTextureSize);
  // One texel wider than the target, so the viewport reaches outside it and must be refused.
  EXPECT_NE(m_device->SetViewport(d3d::Viewport{0, 0, kTextureSize + 1, kTextureSize, 0.0f, 1.0f}), d3d::OK);
  ASSERT_EQ(m_device->SetRenderTarget(0, m_backBuffer), d3d::OK);
  m_device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, kSize);
}

TEST_F(RenderTarget, TheTargetInForceComesBackFromGetRenderTarget) {
  ASSERT_EQ(m_device->SetRenderTarget(0, m_level), d3d::OK);
  d3d::Surface* current = nullptr;
  ASSERT_EQ(m_device->GetRenderTarget(0, &current), d3d::OK);
  EXPECT_EQ(current, m_level);
  // GetRenderTarget hands out a reference of its own, which has to be given back.
  current->Release();
}

TEST_F(RenderTarget, AReleasedTargetGivesDrawingBackToTheBackBuffer) {
  DrawIntoTexture();
  // The level is released while it is still the render target. The clear that follows must land in
  // the back buffer, which Pixel reads.
  m_level->Release();
  m_level = nullptr;
  m_device->Clear(d3d::CLEAR_TARGET, kBlue, 1.0f, 0);
  EXPECT_TRUE(ColorNear(Pixel(kSize - 1, kSize - 1), kBlue));
}

struct RefusedTargetCase {
  const char* name;
  uint32_t usage;
  d3d::Format format;
};

class RefusedTargets : public LayerTest, public ::testing::WithParamInterface<RefusedTargetCase> {};

// Creating the texture and getting its level succeed in every case; the refusal is expected from
// SetRenderTarget, as ERR_INVALIDCALL.
TEST_P(RefusedTargets, AreNotDrawnInto) {
  d3d::Texture* texture = nullptr;
  ASSERT_EQ(m_device->CreateTexture(16, 16, 1, GetParam().usage, GetParam().format, d3d::POOL_MANAGED, &texture),
            d3d::OK);
  d3d::Surface* level = nullptr;
  ASSERT_EQ(d3d::Surface::OfTextureLevel(*texture, 0, &level), d3d::OK);
  EXPECT_EQ(m_device->SetRenderTarget(0, level), d3d::ERR_INVALIDCALL);
  level->Release();
  texture->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTargets,
    ::testing::Values(RefusedTargetCase{"NoRenderTargetUsage", 0, d3d::FMT_A8R8G8B8},
                      RefusedTargetCase{"GreyLevels", d3d::USAGE_RENDERTARGET, d3d::FMT_L8},
                      RefusedTargetCase{"CompressedBlocks", d3d::USAGE_RENDERTARGET, d3d::FMT_DXT1},
                      RefusedTargetCase{"OneBitAlpha", d3d::USAGE_RENDERTARGET, d3d::FMT_A1R5G5B5},
                      RefusedTargetCase{"FourBitAlpha", d3d::USAGE_RENDERTARGET, d3d::FMT_A4R4G4B4},
                      RefusedTargetCase{"SixteenBitColour", d3d::USAGE_RENDERTARGET, d3d::FMT_R5G6B5}),
    [](const ::testing::TestParamInfo<RefusedTargetCase>& info) { return std::string(info.param.name); });

TEST_F(RenderTarget, ADepthSurfaceOfItsOwnKeepsTheNearerSurface) {
  d3d::Surface* depth = nullptr;
  ASSERT_EQ(m_device->CreateDepthStencilSurface(kTextureSize, kTextureSize, d3d::FMT_D16, 0, 0, 1, &depth), d3d::OK);
  ASSERT_EQ(m_device->SetRenderTarget(0, m_level), d3d::OK);
  ASSERT_EQ(m_device->SetDepthStencilSurface(depth), d3d::OK);
  ASSERT_EQ(m_device->Clear(d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, kRed, 1.0f, 0), d3d::OK);
  // The nearer triangle is drawn first, so the farther blue one can only lose through the depth
  // test, not through drawing order. Texel (2, 2) lies inside both, as x + y stays below 16.
  Draw(kTransformedFvf,
       std::vector<TransformedVertex>{{0, 0, 0.2f, 1, kGreen}, {16, 0, 0.2f, 1, kGreen}, {0, 16, 0.2f, 1, kGreen}});
  Draw(kTransformedFvf,
       std::vector<TransformedVertex>{{0, 0, 0.8f, 1, kBlue}, {16, 0, 0.8f, 1, kBlue}, {0, 16, 0.8f, 1, kBlue}});
  EXPECT_TRUE(ColorNear(Texel(2, 2), kGreen));
  d3d::Surface* current = nullptr;
  ASSERT_EQ(m_device->GetDepthStencilSurface(&current), d3d::OK);
  EXPECT_EQ(current, depth);
  current->Release();
  depth->Release();
}

// A bias finer than the steps of a 16-bit buffer still lifts a coplanar surface by one.
TEST_F(RenderTarget, ABiasBelowOneStepOfTheDepthBufferStillLiftsBySome) {
  d3d::Surface* depth = nullptr;
  ASSERT_EQ(m_device->CreateDepthStencilSurface(kTextureSize, kTextureSize, d3d::FMT_D16, 0, 0, 1, &depth), d3d::OK);
  ASSERT_EQ(m_device->SetRenderTarget(0, m_level), d3d::OK);
  ASSERT_EQ(m_device->SetDepthStencilSurface(depth), d3d::OK);
  ASSERT_EQ(m_device->Clear(d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, kBlue, 1.0f, 0), d3d::OK);
  // With a strict comparison a second triangle at the same depth is rejected, so green can only
  // win if the bias moves it nearer.
  m_device->SetRenderState(d3d::RS_ZFUNC, d3d::CMP_LESS);
  // A depth a quarter of a step above a whole step, so that rounding cannot decide.
  const float z = 16384.25f / 65535.0f;
  auto triangle = [&](uint32_t color) {
    // The legs are twice the side of the target, so the long edge, x + y = 32, passes outside and
    // the whole target is covered.
    Draw(kTransformedFvf, std::vector<TransformedVertex>{
                              {0, 0, z, 1, color}, {kTextureSize * 2, 0, z, 1, color}, {0, kTextureSize * 2, z, 1, color}});
  };
  triangle(kRed);
  // This is 2^-24, about 0.004 of a 16-bit step. Added to 16384.25 steps it leaves 16384.246,
  // which still rounds to 16384, so plain addition would leave both triangles at the same stored
  // depth.
  const float bias = -1.0f / 16777216.0f;
  uint32_t bits = 0;
  // Render states are 32-bit integers, and this one carries the bit pattern of a float; a numeric
  // conversion would turn the bias into 0.
  std::memcpy(&bits, &bias, sizeof bits);
  m_device->SetRenderState(d3d::RS_DEPTHBIAS, bits);
  triangle(kGreen);
  EXPECT_TRUE(ColorNear(Texel(4, 4), kGreen));
  m_device->SetRenderState(d3d::RS_DEPTHBIAS, 0);
  depth->Release();
}

TEST_F(RenderTarget, WithoutADepthBufferDepthCannotBeCleared) {
  // Keeps a reference to the automatic depth surface, so that it can be put back after the device
  // has gone without one.
  d3d::Surface* saved = nullptr;
  ASSERT_EQ(m_device->GetDepthStencilSurface(&saved), d3d::OK);
  ASSERT_EQ(m_device->SetDepthStencilSurface(nullptr), d3d::OK);
  d3d::Surface* none = nullptr;
  EXPECT_EQ(m_device->GetDepthStencilSurface(&none), d3d::ERR_NOTFOUND);
  EXPECT_EQ(m_device->Clear(d3d::CLEAR_ZBUFFER, 0, 1.0f, 0), d3d::ERR_INVALIDCALL);
  ASSERT_EQ(m_device->SetDepthStencilSurface(saved), d3d::OK);
  // The same clear succeeds once the surface is back, which pins the earlier failure on the
  // missing depth buffer.
  EXPECT_EQ(m_device->Clear(d3d::CLEAR_ZBUFFER, 0, 1.0f, 0), d3d::OK);
  saved->Release();
}

TEST_F(RenderTarget, DepthSurfacesMustBeGivenUpBeforeAReset) {
  d3d::Surface* depth = nullptr;
  ASSERT_EQ(m_device->CreateDepthStencilSurface(32, 32, d3d::FMT_D24S8, 0, 0, 1, &depth), d3d::OK);
  // Everything else the fixture holds is released first, the vertex buffer included, so that the
  // new depth surface is the one thing left to make Reset fail. The null pointers keep TearDown
  // from releasing again.
  m_level->Release();
  m_level = nullptr;
  m_backBuffer->Release();
  m_backBuffer = nullptr;
  m_texture->Release();
  m_texture = nullptr;
  m_vb->Release();
  m_vb = nullptr;
  EXPECT_EQ(m_device->Reset(m_params), d3d::ERR_INVALIDCALL);
  depth->Release();
  EXPECT_EQ(m_device->Reset(m_params), d3d::OK);
}

}  // namespace
}  // namespace layer_test
