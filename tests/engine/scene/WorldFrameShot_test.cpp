// The world's whole frame on the real renderer: the sample level from its own camera with the
// sky, backdrop, fog, terrain, the village and its ground shadows, and the pond with its
// reflection; and the same frame with the reflection of the sky alone, without fog, and with
// the clouds after five seconds of game time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/scene/NodeStaticModel.h"
#include "engine/scene/SceneClasses.h"
#include "engine/scene/SkyBox.h"
#include "engine/scene/World.h"
#include "engine/scene/FrozenClock.h"
#include "engine/scene/TerrainTestSupport.h"
#include "support/AppHarness.h"
#include "support/ReferenceImage.h"

namespace {

using scene_tests::FrozenClock;
using terrain_tests::HeldValue;
using testing_support::AppHarness;
using testing_support::AppHarnessOptions;

constexpr const char* kLevel = "data\\maps\\greenvale.ssl";
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr uint32_t kFrameMs = 40;

AppHarnessOptions SmallWindow() {
  SupplySceneClasses();
  AppHarnessOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.dataParts = {"if", "cursors", "models", "maps"};
  return options;
}

class WorldFrameShot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_app.Started());
    ASSERT_EQ(m_world.Load(CStr(kLevel), m_camera, true), 1);
    m_world.Update();
  }
  void TearDown() override { m_world.Unload(); }

  // The frame as the program draws it: cleared to the fog colour, the level camera's view.
  void DrawFrame() {
    IRenderer& renderer = *m_app.GetRenderer();
    renderer.ClearViewport(static_cast<rend::ClearFlags>(rend::CLEAR_TARGET | rend::CLEAR_ZBUFFER),
                           m_world.GetLevel()->m_fogColor);
    const float farPlane = static_cast<float>(m_world.m_viewCells + 2) * SceneGraph::CELL_UNITS;
    renderer.MatSetProj(m_camera.Projection(static_cast<float>(kWidth) / kHeight, 5.0f, farPlane));
    renderer.MatSet(m_camera.ViewMatrix());
    m_world.Render();
  }

  // Frames until the nodes seen in one frame cast their shadows in the next, then the picture
  // of the last one. moves: milliseconds of game time of each frame before the last.
  testing_support::TestImage Shoot(std::initializer_list<uint32_t> moves = {kFrameMs}) {
    FrozenClock clock(*g_Kernel->GetTimer());
    return m_app.DrawScene([&] {
      DrawFrame();
      for (uint32_t ms : moves) {
        clock.Advance(ms);
        DrawFrame();
      }
    });
  }

  AppHarness m_app{SmallWindow()};
  World m_world{m_app.GetRenderer()};
  ViewCamera m_camera;
};

TEST_F(WorldFrameShot, TheSampleLevelFromItsCamera) {
  const testing_support::TestImage image = Shoot();
  EXPECT_TRUE(m_world.IsWaterVisible());
  EXPECT_GT(m_world.GetSceneGraph().GetVisibleCount(SceneGraph::LayerOf(NodeStaticModel())), 10);
  reference_images::ExpectMatchesReference(image, "engine/scene/greenvale_frame", 12, {}, 320);
}

// The static models' shadows darken the ground beside them: the frame without them is
// lighter there and nowhere darker.
TEST_F(WorldFrameShot, TheVillageCastsItsShadowsOnTheGround) {
  const testing_support::TestImage shaded = Shoot();
  testing_support::TestImage plain;
  {
    HeldValue off(g_Kernel->GetEngineCfg().m_ssShadows, 0);
    plain = Shoot();
  }
  ASSERT_EQ(shaded.pixels.size(), plain.pixels.size());
  int darker = 0, lighter = 0;
  const auto grey = [](uint32_t argb) { return ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF); };
  for (size_t i = 0; i < shaded.pixels.size(); ++i) {
    const int difference = static_cast<int>(grey(plain.pixels[i])) - static_cast<int>(grey(shaded.pixels[i]));
    darker += difference > 24;
    lighter += difference < -24;
  }
  std::printf("shadowed pixels: %d\n", darker);
  EXPECT_GT(darker, 300);
  EXPECT_LT(lighter, 20);
}

TEST_F(WorldFrameShot, WaterMethodZeroReflectsTheSkyAlone) {
  HeldValue method(g_Kernel->GetEngineCfg().m_lsWaterMethod, 0);
  reference_images::ExpectMatchesReference(Shoot(), "engine/scene/greenvale_frame_water0", 12, {}, 320);
}

TEST_F(WorldFrameShot, WithoutFogTheDistanceIsClear) {
  HeldValue fog(g_Kernel->GetEngineCfg().m_vidEnableFog, 0);
  reference_images::ExpectMatchesReference(Shoot(), "engine/scene/greenvale_frame_nofog", 12, {}, 320);
}

// Five seconds of game time in frames of a second: the clouds have drawn fresh noise into
// their finest octave and faded the others on.
TEST_F(WorldFrameShot, CloudsAfterFiveSeconds) {
  const testing_support::TestImage image = Shoot({1000, 1000, 1000, 1000, 1000});
  EXPECT_EQ(m_world.GetSky()->GetClouds()->GetRunningTime(), 5000);
  reference_images::ExpectMatchesReference(image, "engine/scene/greenvale_frame_clouds5s", 12, {}, 320);
}

}  // namespace
