// The sun of the sample level with its flares, drawn on the real renderer: the camera stands
// in Greenvale and looks up past the sun, which the level puts at azimuth 130 and elevation
// 48 degrees. The four occlusion rays are traced over the level's own terrain. Only the sky's
// colour is drawn beneath: the flares are what this picture checks.

#include <gtest/gtest.h>

#include <cmath>

#include "StubTraceScene.h"
#include "core/CMatrix.h"
#include "engine/app/vokApplication.h"
#include "engine/scene/FlareTextures.h"
#include "engine/scene/Landscape.h"
#include "engine/scene/LensFlare.h"
#include "engine/scene/LineTracer.h"
#include "engine/scene/SceneClasses.h"
#include "engine/scene/SceneGraph.h"
#include "engine/scene/vokLevel.h"
#include "support/AppHarness.h"
#include "support/Perspective.h"
#include "support/ReferenceImage.h"

namespace {

using testing_support::AppHarness;
using testing_support::AppHarnessOptions;

constexpr float kDegrees = 0.017453292f;

// The sun as the world places it: 20000 units away in the level's direction.
CVector SunPosition(const vokLevel& level) {
  const float e = level.m_sunAscention * kDegrees;
  const float a = level.m_sunAzimuth * kDegrees;
  return CVector(20000.0f * std::cos(e) * std::cos(a), 20000.0f * std::cos(e) * std::sin(a), 20000.0f * std::sin(e));
}

CVector Direction(float azimuthDegrees, float elevationDegrees) {
  const float e = elevationDegrees * kDegrees;
  const float a = azimuthDegrees * kDegrees;
  return CVector(std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e));
}

TEST(LensFlareShotTest, GreenvaleSunThrowsItsFlaresAcrossTheView) {
  RegisterSceneClasses();
  AppHarnessOptions options;
  options.width = 400;
  options.height = 300;
  options.dataParts = {"fx", "maps"};
  AppHarness app(options);
  ASSERT_TRUE(app.Started());
  IRenderer& renderer = *app.GetRenderer();

  vokLevel level;
  LevelCamera camera;
  ASSERT_EQ(level.LoadLevel("data\\maps\\greenvale.ssl", camera), 1);
  Landscape land(&renderer);
  land.SetLevel(&level);
  ASSERT_EQ(land.LoadMaps(), 1);
  SceneGraph grid;
  grid.SetLevelSize(level.m_levelSize);
  scene_tests::StubTraceScene scene(grid, &land);
  LineTracer tracer(scene);
  LoadFlareTextures(renderer);

  const CVector sun = SunPosition(level);
  LensFlare flare;
  flare.Reset();
  int disc = 0;
  int flares = 0;
  const testing_support::TestImage image = app.DrawScene(
      [&] {
        renderer.MatSetProj(testing_support::Perspective(0.9f, 4.0f / 3.0f, 1.0f, 30000.0f));
        const CVector eye(1100.0f, 300.0f, 160.0f);
        CMatrix view;
        view.LookAt(eye, eye + Direction(118.0f, 36.0f), CVector(0.0f, 0.0f, 1.0f));
        renderer.MatSet(view);
        FlareFrame frame{renderer, app, &tracer, 1000};
        disc = flare.Draw(FLARE_KIND_DISC, sun, 1.0f, 1.0f, frame);
        flares = flare.Draw(FLARE_KIND_FLARES | FLARE_OCCLUSION | FLARE_GLOW_AND_FLASH, sun, 1.0f, 1.0f, frame);
      },
      0xFF6A9AD0u);
  ReleaseFlareTextures(renderer);
  EXPECT_EQ(disc, 2);
  EXPECT_EQ(flares, 16);
  EXPECT_FLOAT_EQ(flare.m_visibility, 1.0f);
  reference_images::ExpectMatchesReference(image, "engine/scene/greenvale_sun_flares", 12, {}, 300);
}

}  // namespace
