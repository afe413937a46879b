// Drawing through the plug-in, checked on the pixels read back from the back buffer.

#include <cstring>
#include <string>

#include "RendererFixture.h"

namespace renderer_test {
namespace {

using RendererDraw = RendererTest;

// The viewport covers columns 16 to 47 and rows 8 to 23. The checks take its first and last pixel
// and a neighbour just outside each of the four edges.
TEST_F(RendererDraw, ClearCoversTheViewportOnly) {
  ASSERT_TRUE(MakeDevice());
  ClearTo(kBlue);
  ASSERT_EQ(m_renderer->SetViewport(rend::Viewport{16, 8, 32, 16, 0.0f, 1.0f}), 1);
  ClearTo(kRed);
  EXPECT_TRUE(ColorNear(Pixel(16, 8), kRed));
  EXPECT_TRUE(ColorNear(Pixel(47, 23), kRed));
  EXPECT_TRUE(ColorNear(Pixel(15, 8), kBlue));
  EXPECT_TRUE(ColorNear(Pixel(16, 7), kBlue));
  EXPECT_TRUE(ColorNear(Pixel(48, 23), kBlue));
  EXPECT_TRUE(ColorNear(Pixel(47, 24), kBlue));
}

// The right and bottom edges are exclusive: 8 to 24 fills columns 8 to 23, and 4 to 12 fills rows
// 4 to 11.
TEST_F(RendererDraw, TransformedVerticesAreScreenPixelsFromTheTopLeft) {
  ASSERT_TRUE(MakeDevice());
  ClearTo(kBlue);
  DrawRect(8, 4, 24, 12, kGreen);
  EXPECT_TRUE(ColorNear(Pixel(8, 4), kGreen));
  EXPECT_TRUE(ColorNear(Pixel(23, 11), kGreen));
  EXPECT_TRUE(ColorNear(Pixel(7, 4), kBlue));
  EXPECT_TRUE(ColorNear(Pixel(8, 3), kBlue));
  EXPECT_TRUE(ColorNear(Pixel(24, 11), kBlue));
  EXPECT_TRUE(ColorNear(Pixel(23, 12), kBlue));
}

}  // namespace
}  // namespace renderer_test

namespace renderer_test {
namespace {

// In clip space with the identity transforms a fresh device has: the top-left half of the
// screen, wound clockwise as seen, and the same corners wound the other way.
const std::vector<ColoredVertex> kTopLeftClockwise = {
    {-1, 1, 0.5f, kRed}, {1, 1, 0.5f, kRed}, {-1, -1, 0.5f, kRed}};
// Swapping the last two corners reverses the winding but covers the same pixels, so the culling
// test differs in winding alone.
const std::vector<ColoredVertex> kTopLeftCounterClockwise = {
    {-1, 1, 0.5f, kRed}, {-1, -1, 0.5f, kRed}, {1, 1, 0.5f, kRed}};

// The normals point along -z, so a directional light shining along +z strikes the triangle at full
// strength.
std::vector<LitVertex> LitTopLeft(uint32_t color) {
  return {{-1, 1, 0.5f, 0, 0, -1, color}, {1, 1, 0.5f, 0, 0, -1, color}, {-1, -1, 0.5f, 0, 0, -1, color}};
}

TEST_F(RendererDraw, UnlitTriangleFromAStaticBuffer) {
  ASSERT_TRUE(MakeDevice());
  ClearTo(kBlue);
  DrawColored(kTopLeftClockwise);
  EXPECT_TRUE(ColorNear(Pixel(4, 4), kRed));
  EXPECT_TRUE(ColorNear(Pixel(60, 60), kBlue));
}

// The vertex colour acts as the diffuse colour of the surface and is multiplied by the light's:
// 128 x 1.0 = 128, 128 x 0.5 = 64, 128 x 0.25 = 32.
TEST_F(RendererDraw, LitTriangleTakesTheLightsColour) {
  ASSERT_TRUE(MakeDevice());
  ClearTo(kBlue);
  rend::LightSource light;
  light.type = rend::LIGHT_DIRECTIONAL;
  light.diffuse = rend::ColorValue{1.0f, 0.5f, 0.25f, 1.0f};
  light.direction = CVector(0, 0, 1);
  m_renderer->LightSet(0, light);
  m_renderer->LightEnable(0, 1);
  m_renderer->PushLighting(true);
  DrawLit(LitTopLeft(Argb(255, 128, 128, 128)));
  EXPECT_TRUE(ColorNear(Pixel(4, 4), Argb(255, 128, 64, 32)));
  // The light itself stays enabled; popping the lighting switch alone must bring the vertex colour
  // through unchanged.
  m_renderer->PopLighting();
  ClearTo(kBlue);
  DrawLit(LitTopLeft(Argb(255, 128, 128, 128)));
  EXPECT_TRUE(ColorNear(Pixel(4, 4), Argb(255, 128, 128, 128)));
}

struct RangeCase {
  const char* name;
  float range;
  bool lit;
};

class RendererLightRange : public RendererTest, public ::testing::WithParamInterface<RangeCase> {};

// The vertices lie 2.06 units from the light.
TEST_P(RendererLightRange, LightsReachOnlyTheirRange) {
  ASSERT_TRUE(MakeDevice());
  ClearTo(kBlue);
  rend::LightSource light;
  light.type = rend::LIGHT_POINT;
  light.diffuse = rend::ColorValue{1, 1, 1, 1};
  light.position = CVector(0, 0, -1);
  light.range = GetParam().range;
  light.attenuation0 = 1.0f;
  m_renderer->LightSet(0, light);
  m_renderer->LightEnable(0, 1);
  m_renderer->PushLighting(true);
  DrawLit(LitTopLeft(kWhite));
  // All three vertices see the light at the same angle, with a cosine of 1.5 / 2.06 = 0.73, which
  // leaves about 185 of 255 on a white surface. The limit of 150 stays well below that.
  const uint32_t red = (Pixel(4, 4) >> 16) & 0xFF;
  if (GetParam().lit) {
    EXPECT_GT(red, 150u);
  } else {
    EXPECT_LT(red, 5u);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RendererLightRange,
                         ::testing::Values(RangeCase{"OutOfRange", 1.5f, false}, RangeCase{"InRange", 2.5f, true}),
                         [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST_F(RendererDraw, StreamingBufferHandsOutConsecutiveRanges) {
  ASSERT_TRUE(MakeDevice());
  ClearTo(kBlue);
  rend::VbHandle vb = m_renderer->AddVb(rend::VT_PC, 64, 0x200);
  ASSERT_GE(vb, 0);
  const std::vector<ColoredVertex> triangles[2] = {
      kTopLeftClockwise, {{1, -1, 0.5f, kGreen}, {-1, -1, 0.5f, kGreen}, {1, 1, 0.5f, kGreen}}};
  // Neither expectation accepts -1, so a lock that leaves these unset fails the test.
  int starts[2] = {-1, -1};
  int restarted[2] = {-1, -1};
  for (int i = 0; i < 2; ++i) {
    // The lock asks for room for three vertices and writes the index of the first to starts[i].
    // The first lock reports a restart at 0; the second carries on at 3.
    void* data = m_renderer->LockVbStreaming(vb, 3, starts[i], &restarted[i]);
    ASSERT_NE(data, nullptr);
    std::memcpy(data, triangles[i].data(), 3 * sizeof(ColoredVertex));
    m_renderer->UnlockVb(vb);
  }
  EXPECT_EQ(starts[0], 0);
  EXPECT_EQ(restarted[0], 1);
  EXPECT_EQ(starts[1], 3);
  EXPECT_EQ(restarted[1], 0);
  m_renderer->SetToStream0(vb);
  // Drawing waits until both ranges are written, so the test also fails if the second lock
  // discards the first triangle.
  for (int start : starts) EXPECT_EQ(m_renderer->DrawPrimitive(rend::PT_TRIANGLELIST, static_cast<unsigned>(start), 1), 1);
  EXPECT_TRUE(ColorNear(Pixel(4, 4), kRed));
  EXPECT_TRUE(ColorNear(Pixel(60, 60), kGreen));
  m_renderer->ReleaseVb(vb);
}

TEST_F(RendererDraw, IndexedDrawCountsFromTheBaseVertex) {
  ASSERT_TRUE(MakeDevice());
  ClearTo(kBlue);
  // Vertices 0 and 1 are there to be skipped. With a base of 2 the indices pick vertices 2, 3, 4
  // and 4, 3, 5, the green square. Without the base the first triangle would be 0, 1, 2 and cover
  // pixel (2, 1), which must stay blue.
  const ColoredVertex vertices[6] = {{-1, 1, 0.5f, kRed},     {1, 1, 0.5f, kRed},      {-0.5f, 0.5f, 0.5f, kGreen},
                                     {0.5f, 0.5f, 0.5f, kGreen}, {-0.5f, -0.5f, 0.5f, kGreen}, {0.5f, -0.5f, 0.5f, kGreen}};
  const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
  rend::VbHandle vb = m_renderer->AddVb(rend::VT_PC, 6, 0);
  rend::IbHandle ib = m_renderer->AddIb(6, false);
  ASSERT_GE(vb, 0);
  ASSERT_GE(ib, 0);
  std::memcpy(m_renderer->LockVb(vb, 0, 0, 0), vertices, sizeof vertices);
  m_renderer->UnlockVb(vb);
  std::memcpy(m_renderer->LockIb(ib, 0, 0, 0), indices, sizeof indices);
  m_renderer->UnlockIb(ib);
  m_renderer->SetToStream0(vb);
  m_renderer->SetIndices(ib, 2);
  m_renderer->StatsNewFrame();
  EXPECT_EQ(m_renderer->DrawIndexedPrimitive(rend::PT_TRIANGLELIST, 0, 4, 0, 2), 1);
  EXPECT_EQ(m_renderer->StatsGetPolycount(), 2);
  EXPECT_TRUE(ColorNear(Pixel(32, 32), kGreen));
  EXPECT_TRUE(ColorNear(Pixel(2, 1), kBlue));
  m_renderer->ReleaseVb(vb);
  m_renderer->ReleaseIb(ib);
}

// Alpha 128 lets 127/255 of the white through, so green and blue end at 127 while red stays 255.
// After the pop the same colour replaces the target. The alpha read back is expected to be 255
// although 128 was drawn.
TEST_F(RendererDraw, AlphaBlendingMixesWithTheTarget) {
  ASSERT_TRUE(MakeDevice());
  ClearTo(kWhite);
  m_renderer->PushBlend(rend::BM_ALPHA);
  DrawRect(0, 0, 32, 32, Argb(128, 255, 0, 0));
  m_renderer->PopBlend();
  DrawRect(32, 32, 64, 64, Argb(128, 255, 0, 0));
  EXPECT_TRUE(ColorNear(Pixel(16, 16), Argb(255, 255, 127, 127), 3));
  EXPECT_TRUE(ColorNear(Pixel(48, 48), Argb(255, 255, 0, 0), 3));
}

// Alpha 127 fails against a reference of 128 and 128 itself passes, so the comparison is
// greater-or-equal. A reference of 0 lets even alpha 0 through.
TEST_F(RendererDraw, AlphaTestDropsPixelsBelowTheReference) {
  ASSERT_TRUE(MakeDevice());
  ClearTo(kBlue);
  m_renderer->SetAlphaTest(128);
  DrawRect(0, 0, 16, 16, Argb(127, 0, 255, 0));
  DrawRect(16, 0, 32, 16, Argb(128, 0, 255, 0));
  m_renderer->SetAlphaTest(0);
  DrawRect(32, 0, 48, 16, Argb(0, 0, 255, 0));
  EXPECT_TRUE(ColorNear(Pixel(8, 8), kBlue));
  EXPECT_TRUE(ColorNear(Pixel(24, 8), Argb(255, 0, 255, 0)));
  EXPECT_TRUE(ColorNear(Pixel(40, 8), Argb(255, 0, 255, 0)));
}

// With identity transforms the triangle lies at 0.5, halfway between fog start and end, so red and
// blue mix equally. The rectangle has the same z but uses transformed vertices, which must stay
// free of this fog.
TEST_F(RendererDraw, LinearFogBlendsTowardsTheFogColour) {
  ASSERT_TRUE(MakeDevice());
  ClearTo(kWhite);
  m_renderer->PushFog(true);
  m_renderer->PushFogMode(rend::FOG_LINEAR);
  m_renderer->PushFogStart(0.0f);
  m_renderer->PushFogEnd(1.0f);
  m_renderer->PushFogColor(kBlue);
  DrawColored(kTopLeftClockwise);
  DrawRect(48, 48, 64, 64, kRed);
  EXPECT_TRUE(ColorNear(Pixel(4, 4), Argb(255, 127, 0, 128), 3));
  EXPECT_TRUE(ColorNear(Pixel(56, 56), kRed));
}

struct CullCase {
  const char* name;
  rend::Cull cull;
  bool clockwiseShown;
  bool counterClockwiseShown;
};

class RendererCull : public RendererTest, public ::testing::WithParamInterface<CullCase> {};

TEST_P(RendererCull, HidesTheNamedWinding) {
  ASSERT_TRUE(MakeDevice());
  m_renderer->PushCull(GetParam().cull);
  for (bool clockwise : {true, false}) {
    // The triangle of the previous round covers the same pixels and would pass for a drawn one if
    // it were not wiped.
    ClearTo(kBlue);
    DrawColored(clockwise ? kTopLeftClockwise : kTopLeftCounterClockwise);
    const bool shown = ColorNear(Pixel(4, 4), kRed);
    EXPECT_EQ(shown, clockwise ? GetParam().clockwiseShown : GetParam().counterClockwiseShown)
        << (clockwise ? "clockwise" : "counter-clockwise");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RendererCull,
                         ::testing::Values(CullCase{"None", rend::CULL_NONE, true, true},
                                           CullCase{"CounterClockwise", rend::CULL_CCW, true, false},
                                           CullCase{"Clockwise", rend::CULL_CW, false, true}),
                         [](const ::testing::TestParamInfo<CullCase>& info) { return std::string(info.param.name); });

// All three rectangles have depth 0.5 and CMP_LESS rejects equal depth, so the unbiased green one
// on the left loses to the red. The right one wins by its bias alone.
TEST_F(RendererDraw, DepthBiasDrawsACoplanarSurfaceInFront) {
  ASSERT_TRUE(MakeDevice());
  ClearTo(kBlue);
  m_renderer->PushZFunc(rend::CMP_LESS);
  DrawRect(0, 0, 32, 32, kRed);
  DrawRect(0, 0, 16, 32, kGreen);
  m_renderer->PushZBias(1);
  DrawRect(16, 0, 32, 32, kGreen);
  EXPECT_TRUE(ColorNear(Pixel(8, 8), kRed));
  EXPECT_TRUE(ColorNear(Pixel(24, 8), kGreen));
}

// The game's camera: a 90-degree view along +z from 10 to 32000 units, where a step of a
// 24-bit depth buffer is far less than a unit near the eye and about a fortieth of one at
// 2000 units.
CMatrix GameProjection() {
  constexpr float kNear = 10.0f, kFar = 32000.0f;
  CMatrix p = CMatrix::Scaling(1.0f, 1.0f, kFar / (kFar - kNear));
  // This copies the eye's z into w, so the depth after division is m[10] + m[14] / z: 1.0003 -
  // 10.003 / 10 = 0 at the near plane, and 1 at 32000.
  p.m[11] = 1.0f;
  p.m[14] = -kNear * kFar / (kFar - kNear);
  p.m[15] = 0.0f;
  return p;
}

// A square facing the eye at distance z, from -half to half across.
std::vector<ColoredVertex> Square(float half, float z, uint32_t color) {
  return {{-half, half, z, color},  {half, half, z, color},  {-half, -half, z, color},
          {half, half, z, color},   {half, -half, z, color}, {-half, -half, z, color}};
}

struct DecalCase {
  const char* name;
  float distance;
  float behind;  // how far the decal lies behind the ground
  int zbias;
  bool shown;
};

class RendererDecal : public RendererTest, public ::testing::WithParamInterface<DecalCase> {};

// A depth bias lifts a decal off the ground it lies on by a few steps of the depth buffer, at
// any distance, and never through ground that lies in front of it.
TEST_P(RendererDecal, WinsOnlyOverTheGroundItLiesOn) {
  const DecalCase& c = GetParam();
  ASSERT_TRUE(MakeDevice());
  ClearTo(kBlue);
  m_renderer->MatIdentity();
  m_renderer->MatSetProj(GameProjection());
  m_renderer->PushZFunc(rend::CMP_LESS);
  // At distance d a 90-degree view is 2d wide, so the ground fills the screen. The decal is half
  // as wide, which leaves pixel (2, 2) to the ground.
  DrawColored(Square(c.distance, c.distance, kRed));
  m_renderer->PushZBias(c.zbias);
  DrawColored(Square(c.distance / 2, c.distance + c.behind, kGreen));
  m_renderer->PopZBias();
  EXPECT_TRUE(ColorNear(Pixel(kSize / 2, kSize / 2), c.shown ? kGreen : kRed));
  EXPECT_TRUE(ColorNear(Pixel(2, 2), kRed));
}

// At 2000 units a gap of half a unit is about 21 steps of a 24-bit depth buffer: 10 x 0.5 / (2000
// x 2000) = 1.25e-6, against 6e-8 per step. Even a bias of 8 must lift the decal by less than
// that.
INSTANTIATE_TEST_SUITE_P(Cases, RendererDecal,
                         ::testing::Values(DecalCase{"NearOnTheGround", 50.0f, 0.0f, 1, true},
                                           DecalCase{"NearBehindTheGround", 50.0f, 0.5f, 1, false},
                                           DecalCase{"FarOnTheGround", 2000.0f, 0.0f, 1, true},
                                           DecalCase{"FarBehindTheGround", 2000.0f, 0.5f, 1, false},
                                           DecalCase{"FarOnTheGroundConfiguredBias", 2000.0f, 0.0f, 8, true},
                                           DecalCase{"FarBehindTheGroundConfiguredBias", 2000.0f, 0.5f, 8, false}),
                         [](const ::testing::TestParamInfo<DecalCase>& info) { return std::string(info.param.name); });

// The setting changes after the device is made and must still take effect. DrawRect expects the
// draw call to return 1 even so; just the polygon count and the pixels show that nothing was
// drawn.
TEST_F(RendererDraw, RenderToNullDrawsNothingAndCountsNothing) {
  ASSERT_TRUE(MakeDevice());
  ClearTo(kBlue);
  m_renderer->StatsNewFrame();
  Config().m_vidRenderToNull.SetInt(1);
  DrawRect(0, 0, 64, 64, kRed);
  EXPECT_EQ(m_renderer->StatsGetPolycount(), 0);
  EXPECT_TRUE(ColorNear(Pixel(32, 32), kBlue));
}

// A second BeginScene is refused with 0 but leaves the open scene as it was, so the EndScene after
// it still succeeds.
TEST_F(RendererDraw, SceneAndPresentReportTheirState) {
  ASSERT_TRUE(MakeDevice());
  EXPECT_EQ(m_renderer->InScene(), 0);
  EXPECT_EQ(m_renderer->BeginScene(), 1);
  EXPECT_EQ(m_renderer->InScene(), 1);
  EXPECT_EQ(m_renderer->BeginScene(), 0);
  EXPECT_EQ(m_renderer->EndScene(), 1);
  EXPECT_EQ(m_renderer->InScene(), 0);
  EXPECT_EQ(m_renderer->PresentScene(), 1);
}

}  // namespace
}  // namespace renderer_test
