// The fixed-function set-ups of the world's water and ground-shadow passes, checked on the
// pixels they produce: a three-coordinate vertex set divided by its third coordinate, casters
// flattened along the sun by a model-view with a w column into one channel of a texture, and
// that texture's dot product with the texture factor multiplied into the ground.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "TextureFixture.h"
#include "support/Perspective.h"

namespace renderer_test {
namespace {

constexpr unsigned kPassTarget = 0;
// Blend modes: one, one; destination colour, zero.
constexpr auto kBlendAdd = static_cast<rend::BlendMode>(15);
constexpr auto kBlendMultiply = static_cast<rend::BlendMode>(91);

struct WaterVertex {  // rend::VT_PCT3T
  float x, y, z;
  uint32_t color;
  float s, t, r;
  float u, v;
};

using RendererWorldPasses = TextureTest;

// The water's lookup: set 0 holds (s, t, r), padded with w = 1, goes through the texture
// matrix (which adds 1 to r here) and is divided by r per pixel. Across the screen s runs
// 0 .. 3 and r 1 .. 3 (0 .. 2 before the matrix): a fraction f of the way, s / r = 3 f / (1 + 2 f).
TEST_F(RendererWorldPasses, WaterDividesItsThreeCoordinateSetByTheThird) {
  ASSERT_TRUE(MakeDevice());
  ClearTo(Argb(255, 0, 0, 0));
  m_renderer->SetTexture(0, AddColourBands(*m_renderer), 0.0);
  CMatrix addToR;
  addToR.m[14] = 1.0f;
  m_renderer->TgEnableSetMatrixSt(0, addToR, true);
  m_renderer->TgSetTcSource(0, rend::TC_INDEX, 0);
  m_renderer->TgSetTransformMode(0, rend::TG_PROJECTED3);
  const uint32_t w = kWhite;
  DrawVertices<WaterVertex>(rend::VT_PCT3T, rend::PT_TRIANGLESTRIP,
                    {{-1, 1, 0.5f, w, 0, 0, 0, 0, 0},
                     {-1, -1, 0.5f, w, 0, 0, 0, 0, 0},
                     {1, 1, 0.5f, w, 3, 0, 2, 0, 0},
                     {1, -1, 0.5f, w, 3, 0, 2, 0, 0}},
                    2);
  // f = 0.148: s / r = 0.34; f = 0.305: 0.57. Without the division the second would be white,
  // with a division per vertex instead of per pixel it would be green.
  EXPECT_TRUE(ColorNear(Pixel(9, kSize / 2), kGreen));
  EXPECT_TRUE(ColorNear(Pixel(19, kSize / 2), kBlue));
  EXPECT_TRUE(ColorNear(Pixel(kSize - 2, kSize / 2), kWhite));
  m_renderer->TgDisable(0);
}

// Lighting on with every light off and the ambient colour of the block's channel; the
// model-view carries the flattening matrix for a sun along (1, 0, 1): every point moves along the
// sun onto the ground, so a wall standing in the plane x = 0 from z = 0 to 100 (invisible from
// above) casts a 100-unit shadow towards -x.
TEST_F(RendererWorldPasses, CastersAreFlattenedAlongTheSunIntoTheirChannel) {
  ASSERT_TRUE(MakeDevice());
  const rend::TexHandle shadow = m_renderer->AddDynamicTexture(32, 32, kPassTarget);
  ASSERT_GE(shadow, 0);
  ASSERT_EQ(m_renderer->RenderToTexStart(shadow, false), 1);
  m_renderer->ClearViewport(rend::CLEAR_TARGET, 0);
  m_renderer->PushLighting(true);
  for (int i = 0; i < m_renderer->GetMaxLights(); ++i) m_renderer->LightEnable(i, 0);
  m_renderer->PushBlend(kBlendAdd);
  m_renderer->PushAmbient();
  // The block of one cell around (160, 160), seen from 5000 straight down.
  const float e = 320.0f, mx = 160.0f, my = 160.0f;
  CMatrix ortho;
  ortho.m[0] = ortho.m[5] = 2.0f / e;
  ortho.m[10] = 0.0001f;
  ortho.m[14] = -0.0001f;
  m_renderer->MatSetProj(ortho);
  CMatrix view;
  view.m[5] = -1.0f;
  view.m[10] = -1.0f;
  view.m[12] = -mx;
  view.m[13] = my;
  view.m[14] = 5000.0f;
  m_renderer->MatSet(view);
  m_renderer->SetAmbient(0x000000FFu, false);
  rend::Material material;
  material.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
  m_renderer->MaterialSet(material);
  // Sun s = (2, 0, 2), ground Z = 0: rows (s.z, 0, 0, 0), (0, s.z, 0, 0), (-s.x, -s.y, 0, 0),
  // (Z s.x, Z s.y, Z s.z, s.z); every point comes out with w = 2.
  CMatrix flatten;
  flatten.m[0] = flatten.m[5] = flatten.m[15] = 2.0f;
  flatten.m[8] = -2.0f;
  flatten.m[10] = 0.0f;
  m_renderer->MatPush(flatten);
  const uint32_t c = Argb(255, 255, 255, 255);
  DrawVertices<LitVertex>(rend::VT_PNC, rend::PT_TRIANGLESTRIP,
                  {{mx, my - 40, 0, 1, 0, 0, c},
                   {mx, my + 40, 0, 1, 0, 0, c},
                   {mx, my - 40, 100, 1, 0, 0, c},
                   {mx, my + 40, 100, 1, 0, 0, c}},
                  2);
  m_renderer->MatPop(false);
  m_renderer->SetAlphaTest(0);
  m_renderer->PopAmbient();
  m_renderer->PopBlend();
  m_renderer->PopLighting();
  m_renderer->RenderToTexFinish();

  const std::vector<uint32_t> texels = Texels(shadow);
  ASSERT_EQ(texels.size(), 32u * 32u);
  // Ten units a texel; x = 160 is the left edge of column 16, x = 60 of column 6.
  auto at = [&](int column, int row) { return texels[static_cast<size_t>(row * 32 + column)] & 0x00FFFFFFu; };
  for (int row : {13, 16, 19}) {
    EXPECT_EQ(at(5, row), 0u) << row;
    EXPECT_EQ(at(6, row), 0x0000FFu) << row;
    EXPECT_EQ(at(15, row), 0x0000FFu) << row;
    EXPECT_EQ(at(16, row), 0u) << row;
  }
  // 40 units either side of y = 160: rows 12 to 19.
  EXPECT_EQ(at(10, 11), 0u);
  EXPECT_EQ(at(10, 12), 0x0000FFu);
  EXPECT_EQ(at(10, 19), 0x0000FFu);
  EXPECT_EQ(at(10, 20), 0u);
}

// The reflection pass draws into a texture through the mirror in the water plane and culls
// clockwise instead of counter-clockwise: the mirror turns the screen winding of every
// triangle, and a texture target must not turn it back.
TEST_F(RendererWorldPasses, TheMirroredSceneInATextureKeepsItsFrontFaces) {
  ASSERT_TRUE(MakeDevice());
  const rend::TexHandle reflection = m_renderer->AddDynamicTexture(32, 32, kPassTarget);
  ASSERT_GE(reflection, 0);
  // A clockwise triangle over the top left corner, mirrored top to bottom.
  const std::vector<ColoredVertex> frontFace = {{-1, 1, 0.5f, kRed}, {1, 1, 0.5f, kRed}, {-1, -1, 0.5f, kRed}};
  CMatrix mirror;
  mirror.m[5] = -1.0f;
  for (rend::Cull cull : {rend::CULL_CW, rend::CULL_CCW}) {
    SCOPED_TRACE(cull == rend::CULL_CW ? "clockwise culled" : "counter-clockwise culled");
    ASSERT_EQ(m_renderer->RenderToTexStart(reflection, true), 1);
    m_renderer->ClearViewport(rend::CLEAR_TARGET, kBlue);
    m_renderer->ClearViewport(rend::CLEAR_ZBUFFER, 0xFFFFFFFFu);
    m_renderer->MatPush(mirror);
    m_renderer->PushCull(cull);
    DrawColored(frontFace);
    m_renderer->PopCull();
    m_renderer->MatPop(false);
    m_renderer->RenderToTexFinish();
    const std::vector<uint32_t> texels = Texels(reflection);
    ASSERT_EQ(texels.size(), 32u * 32u);
    // The mirrored triangle covers the bottom left corner.
    EXPECT_TRUE(ColorNear(texels[2], kBlue));
    EXPECT_TRUE(ColorNear(texels[29 * 32 + 2], cull == rend::CULL_CW ? kRed : kBlue));
  }
}

// The depth guard writes depth without colour: what lies behind it is hidden, the picture
// under it stays.
TEST_F(RendererWorldPasses, TheDepthGuardHidesWhatLiesBehindItWithoutShowing) {
  ASSERT_TRUE(MakeDevice());
  ClearTo(kBlue);
  m_renderer->SetColorWriteMask(0, false);
  m_renderer->PushZbState(rend::ZB_ON);
  DrawRect(0, 0, 32, 64, kRed, 0.3f);
  m_renderer->SetColorWriteMask(15, false);
  DrawRect(0, 0, 64, 64, kGreen, 0.6f);
  m_renderer->PopZbState();
  EXPECT_TRUE(ColorNear(Pixel(16, 32), kBlue));
  EXPECT_TRUE(ColorNear(Pixel(48, 32), kGreen));
}

struct DarkenCase {
  const char* name;
  uint32_t fade;      // g: 0 at full strength, rising with the distance
  uint32_t shadowed;  // grey 200 under the shadow becomes this
};

class RendererGroundShadow : public RendererWorldPasses, public ::testing::WithParamInterface<DarkenCase> {};

// The ground under a block: stage 0 takes the dot product of the shadow texture (blue where a
// caster fell) with the factor (0x80, 0x80, 0xA0), 4 x 0.5 x 0.1275 = 0.247 under a shadow and
// below 0 elsewhere; stage 1, without a texture, adds the fade colour to its complement; the
// blender multiplies the ground by that. The texture is laid on through world x and y while
// the camera looks down from above.
TEST_P(RendererGroundShadow, MultipliesTheGroundByTheComplementOfTheDotProduct) {
  ASSERT_TRUE(MakeDevice());
  const rend::TexHandle shadow = m_renderer->AddDynamicTexture(32, 32, kPassTarget);
  ASSERT_EQ(m_renderer->RenderToTexStart(shadow, false), 1);
  m_renderer->ClearViewport(rend::CLEAR_TARGET, 0);
  m_renderer->PushBlend(kBlendAdd);
  DrawRect(0, 0, 16, 32, 0x000000FFu);  // the left half of the block
  m_renderer->PopBlend();
  m_renderer->RenderToTexFinish();

  const float e = 320.0f, mx = 160.0f, my = 160.0f;
  m_renderer->MatSetProj(testing_support::Perspective(1.5707964f, 1.0f, 10.0f, 10000.0f));
  CMatrix view;
  view.LookAt(CVector(mx, my, 160), CVector(mx, my, 0), CVector(0, -1, 0));
  m_renderer->MatSet(view);
  ClearTo(Argb(255, 200, 200, 200));

  m_renderer->PushZbState(rend::ZB_READONLY);
  m_renderer->PushZFunc(rend::CMP_LESSEQUAL);
  m_renderer->PushBlend(kBlendMultiply);
  m_renderer->SetTexture(0, shadow, 0.0);
  m_renderer->SetTexture(1, rend::INVALID_HANDLE, 0.0);
  m_renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_DOT3_TFACTOR);
  m_renderer->SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  m_renderer->SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TS_ADD_DIFFUSE_INVCURRENT);
  m_renderer->SetStageState(1, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  m_renderer->SetTFactor(0xFF8080A0u, false);
  m_renderer->TgEnableSetLinearSt(0, 1.0f / e, 1.0f / e, mx, my, 0.0f, false, 0, 0, 1.0f, 1.0f);
  const uint32_t colour = 0xFF000000u + GetParam().fade * 0x010101u;
  const float lo = mx - e / 2, hi = mx + e / 2;
  DrawColored({{lo, lo, 0, colour}, {hi, lo, 0, colour}, {lo, hi, 0, colour},
               {hi, lo, 0, colour}, {hi, hi, 0, colour}, {lo, hi, 0, colour}});
  m_renderer->TgDisable(0);
  m_renderer->PopBlend();
  m_renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_TEXTURE);
  m_renderer->SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TS_DISABLE);
  m_renderer->SetStageState(1, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  m_renderer->PopZFunc();
  m_renderer->PopZbState();

  // The camera's view is 320 units wide at the ground: the left half of the screen is x < 160.
  const uint32_t s = GetParam().shadowed;
  EXPECT_TRUE(ColorNear(Pixel(16, kSize / 2), Argb(255, s, s, s), 3));
  EXPECT_TRUE(ColorNear(Pixel(48, kSize / 2), Argb(255, 200, 200, 200), 3));
}

INSTANTIATE_TEST_SUITE_P(Cases, RendererGroundShadow,
                         ::testing::Values(DarkenCase{"FullStrength", 0, 151}, DarkenCase{"Fading", 32, 176},
                                           DarkenCase{"FadedOut", 255, 200}),
                         [](const ::testing::TestParamInfo<DarkenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace renderer_test
