// Texture coordinates generated from camera-space positions, normals and reflection vectors,
// through texture matrices, read off a texture of four colour bands: s in [0, 0.25) red, then
// green, blue, and white from 0.75 on (clamped).

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "RendererFixture.h"

namespace renderer_test {
namespace {

// Probes a quarter of the way in from each side: clip-space x (or y) of about -0.62 and 0.62.
constexpr int kNear = 12;
constexpr int kFar = 52;

struct PctVertex {  // rend::VT_PCT
  float x, y, z;
  uint32_t color;
  float u, v;
};
struct PntVertex {  // rend::VT_PNT
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};

// s = 0.5 + 0.5 x of the coordinates the matrix takes.
CMatrix HalfX() {
  CMatrix m;
  m.m[0] = 0.5f;
  m.m[12] = 0.5f;
  return m;
}

class RendererTexGen : public RendererTest {
 protected:
  bool MakeDeviceWithBands() {
    if (!MakeDevice()) return false;
    m_bands = AddColourBands(*m_renderer);
    ClearTo(Argb(255, 0, 0, 0));
    return true;
  }

  template <typename Vertex>
  void Draw(rend::VertexType type, const std::vector<Vertex>& vertices) {
    DrawVertices(type, rend::PT_TRIANGLELIST, vertices, static_cast<unsigned>(vertices.size() / 3));
  }

  // The whole screen at depth 0.5, u running from 1 at the left to 0 at the right.
  void DrawScreen(int stage = 0) {
    m_renderer->SetTexture(stage, m_bands, 0.0);
    const uint32_t w = kWhite;
    Draw<PctVertex>(rend::VT_PCT, {{-1, 1, 0.5f, w, 1, 0},
                                   {1, 1, 0.5f, w, 0, 0},
                                   {-1, -1, 0.5f, w, 1, 1},
                                   {1, 1, 0.5f, w, 0, 0},
                                   {1, -1, 0.5f, w, 0, 1},
                                   {-1, -1, 0.5f, w, 1, 1}});
  }

  // Left half facing right of the viewer, right half facing left of it.
  void DrawTurnedHalves() {
    m_renderer->SetTexture(0, m_bands, 0.0);
    auto half = [](float x0, float x1, float nx, float nz) {
      return std::vector<PntVertex>{{x0, 1, 0.5f, nx, 0, nz, 0, 0},  {x1, 1, 0.5f, nx, 0, nz, 0, 0},
                                    {x0, -1, 0.5f, nx, 0, nz, 0, 0}, {x1, 1, 0.5f, nx, 0, nz, 0, 0},
                                    {x1, -1, 0.5f, nx, 0, nz, 0, 0}, {x0, -1, 0.5f, nx, 0, nz, 0, 0}};
    };
    Draw(rend::VT_PNT, half(-1, 0, 0.6f, -0.8f));
    Draw(rend::VT_PNT, half(0, 1, -0.28f, -0.96f));
  }

  void ExpectAcross(uint32_t left, uint32_t right) {
    EXPECT_TRUE(ColorNear(Pixel(kNear, kSize / 2), left));
    EXPECT_TRUE(ColorNear(Pixel(kFar, kSize / 2), right));
  }

  rend::TexHandle m_bands = rend::INVALID_HANDLE;
};

struct SourceCase {
  const char* name;
  rend::TcSource source;
  uint32_t left;
  uint32_t right;
};

class RendererTexGenSources : public RendererTexGen, public ::testing::WithParamInterface<SourceCase> {};

// Normal n and viewing direction (0, 0, 1) give the reflection (0, 0, 1) - 2 (n.z) n: x of
// 0.96 on the left and -0.54 on the right. The normals' own x are 0.6 and -0.28; the
// positions' x about -0.62 and 0.62.
TEST_P(RendererTexGenSources, FeedTheTextureMatrix) {
  ASSERT_TRUE(MakeDeviceWithBands());
  m_renderer->TgEnableSetMatrixSt(0, HalfX(), true);
  m_renderer->TgSetTcSource(0, GetParam().source, 0);
  DrawTurnedHalves();
  ExpectAcross(GetParam().left, GetParam().right);
}

INSTANTIATE_TEST_SUITE_P(Generators, RendererTexGenSources,
                         ::testing::Values(SourceCase{"CameraPosition", rend::TC_CAMERA_POSITION, kRed, kWhite},
                                           SourceCase{"CameraNormal", rend::TC_CAMERA_NORMAL, kWhite, kGreen},
                                           SourceCase{"CameraReflection", rend::TC_CAMERA_REFLECTION, kWhite, kRed}),
                         [](const ::testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

TEST_F(RendererTexGen, OutsideCameraSpaceTheMatrixWorksOnWhatTheModelViewMapsFrom) {
  ASSERT_TRUE(MakeDeviceWithBands());
  m_renderer->MatTranslate(0.5f, 0.0f, 0.0f);
  m_renderer->TgEnableSetMatrixSt(0, HalfX(), false);
  DrawScreen();
  // At the far probe the quad's own x is about 0.12: s = 0.56.
  EXPECT_TRUE(ColorNear(Pixel(kFar, kSize / 2), kBlue));
  m_renderer->TgEnableSetMatrixSt(0, HalfX(), true);
  DrawScreen();
  EXPECT_TRUE(ColorNear(Pixel(kFar, kSize / 2), kWhite));
}

struct LinearCase {
  const char* name;
  float originX;
  float angle;
  uint32_t nearCorner;  // at the top left probe
  uint32_t farCorner;   // at the bottom right probe
};

class RendererTexGenLinear : public RendererTexGen, public ::testing::WithParamInterface<LinearCase> {};

// Half scale: s = 0.5 + 0.5 (x - origin) turned by the angle; a quarter turn reads y instead.
TEST_P(RendererTexGenLinear, ShiftsScalesAndTurnsThePlane) {
  ASSERT_TRUE(MakeDeviceWithBands());
  const LinearCase& c = GetParam();
  m_renderer->TgEnableSetLinearSt(0, 0.5f, 0.5f, c.originX, 0.0f, c.angle, true, 0, 0, 0, 0);
  DrawScreen();
  EXPECT_TRUE(ColorNear(Pixel(kNear, kNear), c.nearCorner));
  EXPECT_TRUE(ColorNear(Pixel(kFar, kFar), c.farCorner));
}

INSTANTIATE_TEST_SUITE_P(Cases, RendererTexGenLinear,
                         ::testing::Values(LinearCase{"Plain", 0.0f, 0.0f, kRed, kWhite},
                                           LinearCase{"MovedOrigin", 0.5f, 0.0f, kRed, kBlue},
                                           LinearCase{"QuarterTurn", 0.0f, std::numbers::pi_v<float> / 2, kWhite, kRed}),
                         [](const ::testing::TestParamInfo<LinearCase>& info) { return std::string(info.param.name); });

struct ModeCase {
  const char* name;
  rend::TgMode mode;
  uint32_t left;
  uint32_t right;
};

class RendererTexGenModes : public RendererTexGen, public ::testing::WithParamInterface<ModeCase> {};

// The matrix gives (x + 1, 0, 2): projected, s is (x + 1) / 2.
TEST_P(RendererTexGenModes, DivideOnlyWhenProjected) {
  ASSERT_TRUE(MakeDeviceWithBands());
  CMatrix m;
  m.m[12] = 1.0f;
  m.m[5] = 0.0f;
  m.m[10] = 0.0f;
  m.m[14] = 2.0f;
  m_renderer->TgEnableSetMatrixStr(0, m, true);
  m_renderer->TgSetTransformMode(0, GetParam().mode);
  DrawScreen();
  ExpectAcross(GetParam().left, GetParam().right);
}

INSTANTIATE_TEST_SUITE_P(Cases, RendererTexGenModes,
                         ::testing::Values(ModeCase{"Count3", rend::TG_COUNT3, kGreen, kWhite},
                                           ModeCase{"Projected3", rend::TG_PROJECTED3, kRed, kWhite}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(RendererTexGen, DisableGoesBackToTheVertexCoordinates) {
  ASSERT_TRUE(MakeDeviceWithBands());
  m_renderer->TgEnableSetMatrixSt(0, HalfX(), true);
  DrawScreen();
  ExpectAcross(kRed, kWhite);
  m_renderer->TgDisable(0);
  DrawScreen();
  ExpectAcross(kWhite, kRed);
}

TEST_F(RendererTexGen, ASecondStageCanReadTheFirstCoordinateSet) {
  ASSERT_TRUE(MakeDeviceWithBands());
  m_renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_DIFFUSE);
  m_renderer->SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TS_TEXTURE);
  m_renderer->TgSetTcSource(1, rend::TC_INDEX, 0);
  DrawScreen(1);
  ExpectAcross(kWhite, kRed);
}

}  // namespace
}  // namespace renderer_test
