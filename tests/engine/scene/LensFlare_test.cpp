// Lens flares on the recording renderer, whose projection puts a point at its own x and y
// (depth z) on a 1024 x 768 viewport: which sprites are drawn where and how bright, the sun
// disc, and how the visibility follows what hides the sun.

#include "engine/scene/LensFlare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "SceneTestSupport.h"
#include "StubTraceScene.h"
#include "engine/app/Vertex2D.h"
#include "engine/scene/FlareTextures.h"
#include "engine/scene/GridSceneContext.h"
#include "engine/scene/Landscape.h"
#include "engine/scene/LineTracer.h"
#include "engine/scene/NodeStaticModel.h"
#include "engine/scene/SceneGraph.h"
#include "engine/scene/vokLevel.h"
#include "support/FakeScreen.h"

namespace {

using scene_tests::SceneTest;

constexpr float kCentreX = 512.0f;
constexpr float kCentreY = 384.0f;

struct Quad {
  ScreenVertex v[4];
  float CentreX() const { return (v[0].x + v[1].x + v[2].x + v[3].x) * 0.25f; }
  float CentreY() const { return (v[0].y + v[1].y + v[2].y + v[3].y) * 0.25f; }
  float HalfWidth() const { return (v[3].x - v[0].x) * 0.5f; }
};

class LensFlareTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    m_fogOff.emplace();
    // After the scene's classes are registered: the application registers every class it knows.
    m_screen.emplace();
    SetSceneContext(&m_context);
    m_grid.SetLevelSize(8);
    m_land.SetLevel(&m_level);
    m_land.AllocateMaps(8);
    LoadFlareTextures(m_screen->fake);
    // The eye at (20, 20, 100): rays through screen point (x, y) run along (x, y, 0).
    m_screen->fake.MatSet(CMatrix::Translation(-20.0f, -20.0f, -100.0f));
  }
  void TearDown() override {
    ReleaseFlareTextures(m_screen->fake);
    m_grid.Clear();
    SetSceneContext(nullptr);
    m_screen.reset();
    m_fogOff.reset();
    SceneTest::TearDown();
  }

  int Draw(int32_t kind, const CVector& sun, uint32_t now, float size = 1.0f, bool traced = false) {
    m_screen->fake.ClearVbWrites();
    m_screen->fake.ClearCalls();
    FlareFrame frame{m_screen->fake, m_screen->app, traced ? &m_tracer : nullptr, now};
    return m_flare.Draw(kind, sun, size, 1.0f, frame);
  }
  std::vector<Quad> Quads() const {
    std::vector<Quad> quads;
    for (const FakeRenderer::VbWrite& write : m_screen->fake.VbWrites()) {
      if (write.bytes.size() != sizeof(Quad)) continue;
      Quad quad;
      std::memcpy(&quad, write.bytes.data(), sizeof(Quad));
      quads.push_back(quad);
    }
    return quads;
  }
  // A model 60 wide and 200 high on the ray of screen direction angle 35.8 degrees, 1000 units
  // from the eye: it hides two of the four rays traced around the sun at the screen centre.
  void AddBlocker() {
    Server(SERVER_STATIC_MODELS).m_boxes[0] = BBox{CVector(-30, -30, 0), CVector(30, 30, 200)};
    auto* model = Add<NodeStaticModel>(&m_grid.Root(), "blocker");
    model->m_item = 0;
    model->m_origin = CVector(831, 605, 0);
    model->MarkTransformDirty(NODE_DIRTY_ORIGIN);
    m_grid.Root().UpdateTransform(true, false);
    m_grid.Add(model);
  }

  std::optional<scene_tests::FogOfWarOff> m_fogOff;
  std::optional<testing_support::FakeScreen> m_screen;
  SceneGraph m_grid;
  GridSceneContext m_context{m_grid};
  vokLevel m_level;
  Landscape m_land;
  scene_tests::StubTraceScene m_scene{m_grid, &m_land};
  LineTracer m_tracer{m_scene};
  LensFlare m_flare;
};

TEST_F(LensFlareTest, SunAtTheCentreDrawsGlowSixFullFlaresOnTheCentreAndTheFlash) {
  EXPECT_EQ(Draw(14, CVector(kCentreX, kCentreY, 100), 1000), 16);
  EXPECT_FLOAT_EQ(m_flare.m_visibility, 1.0f);
  const std::vector<Quad> quads = Quads();
  ASSERT_EQ(quads.size(), 8u);
  EXPECT_EQ(quads[0].v[0].colour, 0xFF3F7F7Fu);
  EXPECT_FLOAT_EQ(quads[0].HalfWidth(), 4 * 192.0f);
  const uint32_t colours[6] = {0xFF969696u, 0xFFC8C8FAu, 0xFFFA8C32u, 0xFF8CC832u, 0xFFFA8C32u, 0xFFFA8C32u};
  const float halves[6] = {1.0f, 0.5f, 0.7f, 2.0f, 0.5f, 0.3f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(quads[1 + i].v[0].colour, colours[i]) << i;
    EXPECT_FLOAT_EQ(quads[1 + i].CentreX(), kCentreX) << i;
    EXPECT_FLOAT_EQ(quads[1 + i].CentreY(), kCentreY) << i;
    EXPECT_NEAR(quads[1 + i].HalfWidth(), 192.0f * halves[i], 1e-3f) << i;
  }
  // The flash is at most half white and covers the screen.
  EXPECT_EQ(quads[7].v[0].colour, 0xFF7F7F7Fu);
  EXPECT_FLOAT_EQ(quads[7].v[3].x, 1024.0f);
  EXPECT_EQ(m_screen->fake.StackDepth("Blend"), 0);
  EXPECT_EQ(m_screen->fake.StackDepth("ZbState"), 0);
}

TEST_F(LensFlareTest, FlaresLieOnTheLineThroughTheCentreAndFadeTowardTheEdge) {
  // The sun half-way to the right edge: k = 0.5, strength 1/8.
  ASSERT_EQ(Draw(6, CVector(768, kCentreY, 100), 1000), 12);
  const std::vector<Quad> quads = Quads();
  ASSERT_EQ(quads.size(), 6u);
  EXPECT_FLOAT_EQ(quads[0].CentreX(), kCentreX + 256 * 1.2f);
  EXPECT_FLOAT_EQ(quads[3].CentreX(), kCentreX - 256 * 1.5f);
  EXPECT_EQ(quads[0].v[0].colour, 0xFF121212u);  // 150 / 8 = 18.75
}

TEST_F(LensFlareTest, SunAtACornerDrawsOnlyTheDiscAndTheGlow) {
  EXPECT_EQ(Draw(14, CVector(0, 0, 100), 1000), 2);
  EXPECT_EQ(Draw(FLARE_KIND_DISC, CVector(0, 0, 100), 1000), 2);
  // Behind the eye: nothing, and the visibility stays.
  const float visibility = m_flare.m_visibility;
  EXPECT_EQ(Draw(14, CVector(kCentreX, kCentreY, -100), 5000), 0);
  EXPECT_EQ(Draw(FLARE_KIND_DISC, CVector(kCentreX, kCentreY, 0.5f), 5000), 0);
  EXPECT_EQ(m_flare.m_visibility, visibility);
  EXPECT_EQ(m_flare.m_discOnScreen, 0);
}

TEST_F(LensFlareTest, SizeIsHeldBetweenATenthAndOne) {
  const struct {
    float size;
    float half;
  } cases[] = {{0.0f, 19.2f}, {0.5f, 96.0f}, {3.0f, 192.0f}};
  for (const auto& c : cases) {
    ASSERT_EQ(Draw(FLARE_KIND_DISC, CVector(kCentreX, kCentreY, 100), 0, c.size), 2) << c.size;
    const std::vector<Quad> quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    // At the centre the disc is not turned: corners (x - s, y - s), (x + s, y - s), ...
    EXPECT_NEAR(quads[0].v[0].x, kCentreX - c.half, 1e-3f) << c.size;
    EXPECT_NEAR(quads[0].v[1].x, kCentreX + c.half, 1e-3f) << c.size;
    EXPECT_NEAR(quads[0].v[2].y, kCentreY + c.half, 1e-3f) << c.size;
    EXPECT_EQ(m_screen->fake.BoundTexture(0), GetFlareTextures().flares[5]);
  }
}

TEST_F(LensFlareTest, TwoHiddenRaysHalveTheTargetAndTheVisibilityIsHalfwayAfter250Ms) {
  const CVector sun(kCentreX, kCentreY, 100);
  Draw(14, sun, 1000, 1.0f, true);
  EXPECT_FLOAT_EQ(m_flare.m_visibility, 1.0f);
  Draw(14, sun, 1000, 1.0f, true);  // the target is met: the time stamp moves to 1000
  EXPECT_EQ(m_flare.m_timeStamp, 1000u);
  AddBlocker();
  // The disc never traces and never changes the visibility.
  Draw(FLARE_KIND_DISC, sun, 1100, 1.0f, true);
  EXPECT_FLOAT_EQ(m_flare.m_visibility, 1.0f);
  Draw(14, sun, 1250, 1.0f, true);
  EXPECT_FLOAT_EQ(m_flare.m_visibility, 0.75f);
  EXPECT_EQ(m_flare.m_timeStamp, 1000u);
  Draw(14, sun, 1600, 1.0f, true);
  EXPECT_FLOAT_EQ(m_flare.m_visibility, 0.5f);
}

TEST_F(LensFlareTest, HiddenSunAfterLoadingDrawsOnlyTheGlow) {
  m_flare.Reset();
  // A wall across the whole view: every ray is hidden, the target 0 equals the visibility.
  Server(SERVER_STATIC_MODELS).m_boxes[0] = BBox{CVector(-5, -2000, 0), CVector(5, 2000, 200)};
  auto* wall = Add<NodeStaticModel>(&m_grid.Root(), "wall");
  wall->m_item = 0;
  wall->m_origin = CVector(600, 1000, 0);
  wall->MarkTransformDirty(NODE_DIRTY_ORIGIN);
  m_grid.Root().UpdateTransform(true, false);
  m_grid.Add(wall);
  EXPECT_EQ(Draw(14, CVector(kCentreX, kCentreY, 100), 90000, 1.0f, true), 2);
  EXPECT_EQ(m_flare.m_visibility, 0.0f);
  EXPECT_EQ(m_flare.m_timeStamp, 90000u);
}

}  // namespace
