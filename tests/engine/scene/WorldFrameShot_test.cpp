// The world's whole frame on the real renderer: the sample level from its own camera with the
// sky, backdrop, fog, terrain, the village and its ground shadows, and the pond with its
// reflection; the lake with the reflection of the sky alone, the village at the shortest view
// distance without fog, and the frame with the clouds after five seconds of game time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/scene/Cinematic.h"
#include "engine/scene/NodeStaticModel.h"
#include "engine/scene/SkyBox.h"
#include "engine/scene/World.h"
#include "engine/scene/FrozenClock.h"
#include "engine/scene/SampleWorldTest.h"
#include "engine/scene/TerrainTestSupport.h"
#include "support/AppHarness.h"
#include "support/ReferenceImage.h"

namespace {

using scene_tests::FrozenClock;
using terrain_tests::HeldValue;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr uint32_t kFrameMs = 40;
// The pixels a reference comparison lets differ, and ten times as many: what a switched
// feature changes at least.
constexpr size_t kAllowedOutliers = 320;
constexpr int kFeatureChangesAtLeast = 10 * static_cast<int>(kAllowedOutliers);

// The picture of a frame and what the world saw in it.
struct PlainShot {
  testing_support::TestImage image;
  bool waterVisible = false;
  int32_t visibleModels = 0;
};

class WorldFrameShot : public scene_tests::SampleWorldTest {
 protected:
  WorldFrameShot() : SampleWorldTest(kWidth, kHeight) {}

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

  // The camera at the eye, looking at the target.
  void LookAt(const CVector& eye, const CVector& target) {
    m_camera.SetPosition(eye);
    const CVector angles = CCinematic::LookAtAngles(eye, target);
    m_camera.yaw = angles.x;
    m_camera.pitch = angles.y;
    m_camera.roll = 0.0f;
  }

  // The frame from the level's camera with every feature as the sample's configuration sets
  // it, drawn once for all the checks that look at it.
  const PlainShot& PlainFrame() {
    static PlainShot plain;
    if (plain.image.pixels.empty()) {
      plain.image = Shoot();
      plain.waterVisible = m_world.IsWaterVisible();
      plain.visibleModels = m_world.GetSceneGraph().GetVisibleCount(SceneGraph::LayerOf(NodeStaticModel()));
    }
    return plain;
  }

};

// The pixels of the frame that differ from the plain frame by more than the reference
// tolerance in a channel: what a switched feature changed.
int ChangedPixels(const testing_support::TestImage& plain, const testing_support::TestImage& image) {
  if (plain.pixels.size() != image.pixels.size()) return -1;
  int changed = 0;
  for (size_t i = 0; i < plain.pixels.size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = static_cast<int>((plain.pixels[i] >> shift) & 0xFF);
      const int b = static_cast<int>((image.pixels[i] >> shift) & 0xFF);
      if (std::abs(a - b) > 12) {
        ++changed;
        break;
      }
    }
  }
  return changed;
}

TEST_F(WorldFrameShot, TheSampleLevelFromItsCamera) {
  const PlainShot& plain = PlainFrame();
  EXPECT_TRUE(plain.waterVisible);
  EXPECT_GT(plain.visibleModels, 10);
  reference_images::ExpectMatchesReference(plain.image, "engine/scene/greenvale_frame", 12, {}, kAllowedOutliers);
}

// The static models' shadows darken the ground beside them: the frame without them is
// lighter there and nowhere darker.
TEST_F(WorldFrameShot, TheVillageCastsItsShadowsOnTheGround) {
  const testing_support::TestImage& shaded = PlainFrame().image;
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

// Each switched feature is drawn where it shows: its frame differs from the same frame with
// the feature on in far more pixels than a reference comparison lets pass, so that its
// picture test fails when the switch does nothing.

// Seen from the south shore, low over the lake: the reflection shows the far shore, the hills
// and the village; water method 0 mirrors the sky alone.
TEST_F(WorldFrameShot, WaterMethodZeroReflectsTheSkyAlone) {
  LookAt(CVector(880.0f, 580.0f, 70.0f), CVector(900.0f, 1000.0f, 24.0f));
  const testing_support::TestImage reflected = Shoot();
  HeldValue method(g_Kernel->GetEngineCfg().m_lsWaterMethod, 0);
  const testing_support::TestImage image = Shoot();
  const int changed = ChangedPixels(reflected, image);
  std::printf("pixels the reflection of the shore makes: %d\n", changed);
  EXPECT_GT(changed, kFeatureChangesAtLeast);
  reference_images::ExpectMatchesReference(image, "engine/scene/greenvale_frame_water0", 12, {}, kAllowedOutliers);
}

// At the shortest view distance the fog is thick over the village: without it the village
// stands clear.
TEST_F(WorldFrameShot, WithoutFogTheDistanceIsClear) {
  HeldValue nearest(g_Kernel->GetEngineCfg().m_lsViewDistanceDivider, 0);
  const testing_support::TestImage fogged = Shoot();
  HeldValue fog(g_Kernel->GetEngineCfg().m_vidEnableFog, 0);
  const testing_support::TestImage image = Shoot();
  const int changed = ChangedPixels(fogged, image);
  std::printf("pixels the fog covers: %d\n", changed);
  EXPECT_GT(changed, kFeatureChangesAtLeast);
  reference_images::ExpectMatchesReference(image, "engine/scene/greenvale_frame_nofog", 12, {}, kAllowedOutliers);
}

// Five seconds of game time in frames of a second: the clouds have drawn fresh noise into
// their finest octave and faded the others on.
TEST_F(WorldFrameShot, CloudsAfterFiveSeconds) {
  const testing_support::TestImage image = Shoot({1000, 1000, 1000, 1000, 1000});
  EXPECT_EQ(m_world.GetSky()->GetClouds()->GetRunningTime(), 5000);
  reference_images::ExpectMatchesReference(image, "engine/scene/greenvale_frame_clouds5s", 12, {}, kAllowedOutliers);
}

}  // namespace
