// Drawing into textures and copying the back buffer into them.

#include <string>
#include <vector>

#include "TextureFixture.h"

namespace renderer_test {
namespace {

// AddDynamicTexture kinds: a render target in the default pool, a plain managed texture.
constexpr unsigned kRenderTarget = 0;

class RendererTargets : public TextureTest {
 protected:
  // Red with a green left half. Without a depth surface only the colour can be cleared.
  void DrawIntoTexture(int side) {
    // Colour and depth are cleared in separate calls, so a depth clear that cannot work does not
    // take the colour clear with it. For a side of 32 the green then covers x from 0 to 16 and the
    // right half stays red.
    m_renderer->ClearViewport(rend::CLEAR_TARGET, kRed);
    m_renderer->ClearViewport(rend::CLEAR_ZBUFFER, 0);
    DrawRect(0, 0, static_cast<float>(side) / 2, static_cast<float>(side), kGreen);
  }
  // The device is marked as lost and one CanRender call has to bring it back. The log line proves
  // that a reset really ran. Since surfaces still held from the default pool make a reset fail,
  // tests also use this to find out whether a pass gave everything back.
  bool ResetByLoss() {
    Control().loseDevice = 1;
    Control().lostChecks = 0;
    return m_renderer->CanRender() == 1 && Logged("Device reset ok");
  }
};

TEST_F(RendererTargets, ATextureDrawnIntoIsThenDrawnOnScreen) {
  ASSERT_TRUE(MakeDevice());
  const rend::TexHandle texture = m_renderer->AddDynamicTexture(32, 32, kRenderTarget);
  ASSERT_GE(texture, 0);
  // The back buffer is blue before the pass, so the blue corner checked after it shows that the
  // drawing went into the texture and not onto the screen.
  ClearTo(kBlue);
  ASSERT_EQ(m_renderer->RenderToTexStart(texture, true), 1);
  // The viewport follows the target: 32 wide during the pass, and the size of the back buffer
  // again once it is finished.
  EXPECT_EQ(m_renderer->GetViewport().Width, 32u);
  DrawIntoTexture(32);
  m_renderer->RenderToTexFinish();
  EXPECT_EQ(m_renderer->GetViewport().Width, static_cast<uint32_t>(kSize));
  EXPECT_TRUE(ColorNear(Pixel(kSize - 1, kSize - 1), kBlue));
  DrawTexture(texture);
  EXPECT_TRUE(ColorNear(Pixel(4, 4), kGreen));
  EXPECT_TRUE(ColorNear(Pixel(4, kSize - 4), kGreen));
  EXPECT_TRUE(ColorNear(Pixel(kSize - 4, 4), kRed));
}

// The water, the ground shadows and the clouds blend with the alpha drawn into their
// textures: it must come back with all eight bits.
TEST_F(RendererTargets, KeepTheAlphaDrawnToEightBits) {
  ASSERT_TRUE(MakeDevice());
  EXPECT_TRUE(Logged("Rt textures format: A8R8G8B8"));
  const rend::TexHandle texture = m_renderer->AddDynamicTexture(32, 32, kRenderTarget);
  ASSERT_GE(texture, 0);
  // The values are chosen to expose lost bits. Four bits of alpha would turn 0x80 into 0x88, and a
  // single bit would leave only 0 or 0xFF; both miss the tolerance of 1 used below.
  const uint32_t kAlphas[] = {0x80, 0x40, 0xC0, 0x11};
  ASSERT_EQ(m_renderer->RenderToTexStart(texture, true), 1);
  ClearTo(0);
  for (int i = 0; i < 4; ++i) {
    // Each alpha gets a strip 8 texels wide, so the four strips fill the 32 columns.
    DrawRect(static_cast<float>(i * 8), 0, static_cast<float>(i * 8 + 8), 32, Argb(kAlphas[i], 0x20, 0x60, 0xA0));
  }
  m_renderer->RenderToTexFinish();
  const std::vector<uint32_t> texels = Texels(texture);
  ASSERT_EQ(texels.size(), 32u * 32u);
  for (int i = 0; i < 4; ++i) {
    // Samples the middle row at the centre of each strip, away from its edges. Strip 1 is read at
    // column 12, index 16 * 32 + 12 = 524.
    EXPECT_TRUE(ColorNear(texels[16 * 32 + static_cast<size_t>(i * 8 + 4)], Argb(kAlphas[i], 0x20, 0x60, 0xA0), 1))
        << "alpha " << kAlphas[i];
  }
}

struct DepthStateCase {
  const char* name;
  bool keepDepthState;
  // RS_ZENABLE as the device holds it while the texture is being drawn into: still 1 when the
  // state is kept, 0 when the pass switches it off.
  uint32_t depthTestDuringPass;
};

class RendererPassDepthState : public RendererTargets, public ::testing::WithParamInterface<DepthStateCase> {};

TEST_P(RendererPassDepthState, AndTheMatricesComeBackAfterThePass) {
  ASSERT_TRUE(MakeDevice());
  const rend::TexHandle texture = m_renderer->AddDynamicTexture(32, 32, kRenderTarget);
  CMatrix view;
  // One element marks the matrix, so it can be told from the identity, whose m[12] is 0.
  view.m[12] = 3.0f;
  m_renderer->MatSet(view);
  ASSERT_EQ(m_renderer->RenderToTexStart(texture, GetParam().keepDepthState), 1);
  // The pass overwrites both matrices the opposite way round: the identity replaces the marked
  // one, and the marked one becomes the projection. If either were not restored, its m[12] would
  // show the wrong one of 3 and 0 below.
  m_renderer->MatIdentity();
  m_renderer->MatSetProj(view);
  DrawRect(0, 0, 1, 1, kRed);
  EXPECT_EQ(DeviceRenderState(d3d::RS_ZENABLE), GetParam().depthTestDuringPass);
  m_renderer->RenderToTexFinish();
  // The restored depth state reaches the device only with a draw, while the matrices are read from
  // the renderer directly.
  DrawRect(0, 0, 1, 1, kRed);
  EXPECT_EQ(DeviceRenderState(d3d::RS_ZENABLE), 1u);
  EXPECT_EQ(m_renderer->MatGet().m[12], 3.0f);
  EXPECT_EQ(m_renderer->MatGetProj().m[12], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, RendererPassDepthState,
                         ::testing::Values(DepthStateCase{"Kept", true, 1u}, DepthStateCase{"Switched", false, 0u}),
                         [](const ::testing::TestParamInfo<DepthStateCase>& info) {
                           return std::string(info.param.name);
                         });

// A creation that would fail shows whether a depth surface is made or taken from the cache.
TEST_F(RendererTargets, TexturesOfASizeClassShareADepthSurfaceUntilAReset) {
  ASSERT_TRUE(MakeDevice());
  const rend::TexHandle first = m_renderer->AddDynamicTexture(128, 128, kRenderTarget);
  const rend::TexHandle second = m_renderer->AddDynamicTexture(128, 128, kRenderTarget);
  ASSERT_EQ(m_renderer->RenderToTexStart(first, true), 1);
  m_renderer->RenderToTexFinish();
  // The first pass has already made the depth surface for this size. The failure armed here must
  // therefore not be met by the second texture, and it stays armed across the reset.
  Control().failSurfaceCreations = 1;
  ASSERT_EQ(m_renderer->RenderToTexStart(second, true), 1);
  m_renderer->RenderToTexFinish();
  EXPECT_FALSE(Logged("ERROR! RenderToTexStart:: Cannot create zsurface"));
  ASSERT_TRUE(ResetByLoss());
  // The reset dropped the shared surface, so the same call now has to make one and runs into the
  // armed failure. It still returns 1, because a pass can go on without depth.
  ASSERT_EQ(m_renderer->RenderToTexStart(second, true), 1);
  m_renderer->RenderToTexFinish();
  EXPECT_TRUE(Logged("ERROR! RenderToTexStart:: Cannot create zsurface"));
}

TEST_F(RendererTargets, ASurfaceThatCannotBeMadeLeavesThePassWithoutDepth) {
  ASSERT_TRUE(MakeDevice());
  const rend::TexHandle texture = m_renderer->AddDynamicTexture(32, 32, kRenderTarget);
  // Armed only after the texture exists, so the failure hits the depth surface and not the
  // texture.
  Control().failSurfaceCreations = 1;
  ASSERT_EQ(m_renderer->RenderToTexStart(texture, true), 1);
  EXPECT_TRUE(Logged("ERROR! RenderToTexStart:: Cannot create zsurface"));
  DrawIntoTexture(32);
  m_renderer->RenderToTexFinish();
  DrawTexture(texture);
  EXPECT_TRUE(ColorNear(Pixel(4, 4), kGreen));
}

class RendererOddSides : public RendererTargets, public ::testing::WithParamInterface<int> {};

TEST_P(RendererOddSides, AreDrawnWithoutDepth) {
  ASSERT_TRUE(MakeDevice());
  const int side = GetParam();
  const rend::TexHandle texture = m_renderer->AddDynamicTexture(side, side, kRenderTarget);
  ASSERT_GE(texture, 0);
  ASSERT_EQ(m_renderer->RenderToTexStart(texture, true), 1);
  // The message is the same for 8 as for 1024, and the start succeeds in both cases; only the
  // depth surface is left out.
  EXPECT_TRUE(Logged("ERROR! RenderToTexStart:: rt is too large: " + std::to_string(side)));
  DrawIntoTexture(side);
  m_renderer->RenderToTexFinish();
  // Inside each half, away from where the filter blends the texture's edges.
  DrawTexture(texture);
  EXPECT_TRUE(ColorNear(Pixel(kSize / 4, 4), kGreen));
  EXPECT_TRUE(ColorNear(Pixel(kSize * 3 / 4, 4), kRed));
}

INSTANTIATE_TEST_SUITE_P(Sides, RendererOddSides, ::testing::Values(8, 1024));

// The saved surfaces are of the default pool: any of them still held would make the reset fail.
TEST_F(RendererTargets, AStartThatFailsGivesBackWhatItTook) {
  ASSERT_TRUE(MakeDevice());
  const rend::TexHandle plain = m_renderer->AddDynamicTexture(32, 32, kPlain);
  ASSERT_GE(plain, 0);
  // A plain managed texture cannot be bound as a render target, so the start fails after it has
  // begun to change things. The checks below go through what it must undo: depth state, viewport
  // and saved surfaces.
  EXPECT_EQ(m_renderer->RenderToTexStart(plain, false), 0);
  EXPECT_TRUE(Logged("ERROR! RenderToTexStart:: Cannot set rt"));
  // The start was asked not to keep the depth state. This draw sends whatever the cache holds now
  // and so shows that depth testing is back on.
  DrawRect(0, 0, 1, 1, kRed);
  EXPECT_EQ(DeviceRenderState(d3d::RS_ZENABLE), 1u);
  EXPECT_EQ(m_renderer->GetViewport().Width, static_cast<uint32_t>(kSize));
  EXPECT_TRUE(ResetByLoss());
}

TEST_F(RendererTargets, NoHandleNoPass) {
  ASSERT_TRUE(MakeDevice());
  EXPECT_EQ(m_renderer->RenderToTexStart(rend::INVALID_HANDLE, true), 0);
  // Finishing when no pass was started must leave the back buffer's viewport as it is.
  m_renderer->RenderToTexFinish();
  EXPECT_EQ(m_renderer->GetViewport().Width, static_cast<uint32_t>(kSize));
}

TEST_F(RendererTargets, PassesDoNotNest) {
  ASSERT_TRUE(MakeDevice());
  const rend::TexHandle outer = m_renderer->AddDynamicTexture(32, 32, kRenderTarget);
  const rend::TexHandle inner = m_renderer->AddDynamicTexture(16, 16, kRenderTarget);
  ASSERT_EQ(m_renderer->RenderToTexStart(outer, true), 1);
  // The refused start must not disturb the running pass: the viewport stays at 32 rather than 16,
  // and a single finish returns to the back buffer.
  EXPECT_EQ(m_renderer->RenderToTexStart(inner, true), 0);
  EXPECT_EQ(m_renderer->GetViewport().Width, 32u);
  m_renderer->RenderToTexFinish();
  EXPECT_EQ(m_renderer->GetViewport().Width, static_cast<uint32_t>(kSize));
  // Fails if the refused start took surfaces and kept them.
  EXPECT_TRUE(ResetByLoss());
}

TEST_F(RendererTargets, TheBackBufferIsCopiedScaledIntoANewTexture) {
  ASSERT_TRUE(MakeDevice());
  ClearTo(kBlue);
  DrawRect(0, 0, kSize / 2, kSize, kGreen);
  const rend::TexHandle copy = m_renderer->AddTextureFromBackBuffer(16, 8);
  ASSERT_GE(copy, 0);
  int width = 0, height = 0;
  m_renderer->GetDims(copy, width, height);
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 8);
  const std::vector<uint32_t> texels = Texels(copy);
  // The colour border lies in the middle of the screen, so in a copy 16 wide it falls between
  // columns 7 and 8. The first and last rows are both read, so a copy of the wrong height would
  // show. The tolerance of 8 leaves room for the scaling filter.
  EXPECT_TRUE(ColorNear(texels[0], kGreen, 8));
  EXPECT_TRUE(ColorNear(texels[7 * 16 + 7], kGreen, 8));
  EXPECT_TRUE(ColorNear(texels[7 * 16 + 8], kBlue, 8));
  EXPECT_TRUE(ColorNear(texels[15], kBlue, 8));
}

TEST_F(RendererTargets, ACopyOfTheBackBufferNeedsATexture) {
  ASSERT_TRUE(MakeDevice());
  // A width of zero gives no texture, and the caller gets the invalid handle.
  EXPECT_EQ(m_renderer->AddTextureFromBackBuffer(0, 16), rend::INVALID_HANDLE);
}

}  // namespace
}  // namespace renderer_test
