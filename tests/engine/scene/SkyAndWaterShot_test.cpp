// The cloud animator and the water pass on the real renderer: what the cross-fade and the
// composition leave in their textures, and a picture of a water patch.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/scene/CloudAnimator.h"
#include "engine/scene/Landscape.h"
#include "engine/scene/SkyBox.h"
#include "engine/scene/WaterPass.h"
#include "engine/scene/vokLevel.h"
#include "support/AppHarness.h"
#include "support/Perspective.h"
#include "support/ReferenceImage.h"

namespace {

using testing_support::AppHarness;
using testing_support::AppHarnessOptions;

AppHarnessOptions SmallWindow() {
  AppHarnessOptions options;
  options.width = 320;
  options.height = 240;
  options.dataParts = {"if"};
  return options;
}

std::vector<uint32_t> Texels(IRenderer& renderer, rend::TexHandle texture) {
  int width = 0, height = 0;
  renderer.GetDims(texture, width, height);
  std::vector<uint32_t> texels(static_cast<size_t>(width) * static_cast<size_t>(height));
  EXPECT_EQ(renderer.DownloadTexImageRgba8888(texels.data(), texture), 1);
  return texels;
}

int Blue(uint32_t argb) { return static_cast<int>(argb & 0xFF); }

// Pixel centres lie on whole texel coordinates: a quad of the texture's size samples each
// pixel between four texels, those up and to the left wrapping round.
double Filtered(int32_t seed, int x, int y) {
  double sum = 0.0;
  for (int dy : {-1, 0}) {
    for (int dx : {-1, 0}) {
      const int tx = (x + dx + 64) % 64, ty = (y + dy + 64) % 64;
      sum += CloudAnimator::NoiseTexel(seed * 131 + ty * 57 + tx);
    }
  }
  return sum / 4.0;
}

class CloudAnimatorShot : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(app.Started()); }
  void TearDown() override { clouds.Release(); }
  // Init, then the steps, inside one scene.
  void Run(const std::function<void()>& steps) {
    app.DrawScene([&] {
      clouds.Init();
      steps();
    });
  }

  AppHarness app{SmallWindow()};
  IRenderer* renderer = app.GetRenderer();
  CloudAnimator clouds{&app};
};

// After two refills of every octave both noise textures of octave 0 hold known noise: the one
// fading out was drawn at 7000 ms, the one fading in at 14000 ms. Halfway through the period
// the target holds B x 128 / 255 + A x 127 / 255.
TEST_F(CloudAnimatorShot, TheOctaveTargetHoldsTheCrossFadeOfItsTwoNoises) {
  Run([&] {
    for (int32_t dt : {7000, 0, 7000, 0, 3500, 0}) clouds.Update(dt);
  });
  ASSERT_EQ(clouds.GetRunningTime(), 17500);
  const std::vector<uint32_t> target = Texels(*renderer, clouds.GetOctaveTarget(0));
  ASSERT_EQ(target.size(), 64u * 64u);
  int worst = 0;
  for (int y = 0; y < 64; y += 7) {
    for (int x = 0; x < 64; x += 5) {
      const double b = Filtered(7000, x, y);
      const double a = Filtered(14000, x, y);
      const int expected = static_cast<int>((b * 128 + a * 127) / 255 + 0.5);
      const uint32_t texel = target[static_cast<size_t>(y * 64 + x)];
      worst = std::max(worst, std::abs(Blue(texel) - expected));
      EXPECT_EQ((texel >> 16) & 0xFF, texel & 0xFF);
    }
  }
  EXPECT_LE(worst, 2);
}

// With the octaves at 0.6, 0.4 and 0.8 and quads of colour g = 190 / 255: C2 = 0.596,
// C1 = g 0.4 (1 + C2) = 0.476, C0 = g 0.6 (1 + C1) = 0.659, that is 168.
TEST_F(CloudAnimatorShot, CompositionMultipliesEachOctaveIntoTheFinerOnes) {
  Run([&] {
    clouds.Update(16);
    const uint32_t greys[CloudAnimator::kOctaves] = {0xFF999999u, 0xFF666666u, 0xFFCCCCCCu};
    for (int k = 0; k < CloudAnimator::kOctaves; ++k) {
      ASSERT_EQ(renderer->RenderToTexStart(clouds.GetOctaveTarget(k), false), 1);
      renderer->ClearViewport(rend::CLEAR_TARGET, greys[k]);
      renderer->RenderToTexFinish();
    }
    clouds.Compose();
  });
  const std::vector<uint32_t> cloud = Texels(*renderer, clouds.GetCloudTexture());
  ASSERT_EQ(cloud.size(), 256u * 256u);
  for (size_t i : {size_t{0}, size_t{256 * 128 + 77}, cloud.size() - 1}) EXPECT_NEAR(Blue(cloud[i]), 168, 3) << i;
}

// A level of one cell with a pond of 2 x 3 tiles, seen at a slant; the reflection texture
// holds a sky that darkens towards the horizon with a red tower in it.
TEST(WaterPassShot, APondShowsTheReflectionWhereTheCameraSeesIt) {
  AppHarness app(SmallWindow());
  ASSERT_TRUE(app.Started());
  IRenderer& renderer = *app.GetRenderer();
  vokLevel level;
  Landscape land(&renderer);
  land.SetLevel(&level);
  land.AllocateMaps(1);
  for (int ty = 1; ty < 4; ++ty) {
    for (int tx = 1; tx < 3; ++tx) land.m_waterMap[static_cast<size_t>(tx + ty * 4)] = 10;
  }
  land.m_reflectionTexture = renderer.AddDynamicTexture(256, 256, 0);
  ASSERT_GE(land.m_reflectionTexture, 0);

  WaterPassInput input;
  input.renderer = &renderer;
  input.landscape = &land;
  input.forEachVisibleCell = [](const WaterPassInput::CellVisitor& visit) { visit(0, 0); };
  input.timeMs = 1250;
  const testing_support::TestImage image = app.DrawScene(
      [&] {
        ASSERT_EQ(renderer.RenderToTexStart(land.m_reflectionTexture, false), 1);
        renderer.SetTexture(0, rend::INVALID_HANDLE, -1.0);
        renderer.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_DIFFUSE);
        renderer.SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_DIFFUSE);
        renderer.PushBlend(rend::BM_OFF);
        for (int band = 0; band < 8; ++band) {
          const uint32_t level = 0xFF - static_cast<uint32_t>(band) * 0x14;
          app.DrawStripQuad(0, static_cast<float>(band * 32), 256, static_cast<float>(band * 32 + 32),
                            0xFF000000u + ((level / 2) << 16) + ((level * 3 / 4) << 8) + level);
        }
        app.DrawStripQuad(100, 40, 150, 256, 0xFFC02020u);
        renderer.PopBlend();
        renderer.RenderToTexFinish();

        renderer.MatSetProj(testing_support::Perspective(0.7853982f, 320.0f / 240.0f, 10.0f, 5000.0f));
        CMatrix view;
        view.LookAt(CVector(160, -150, 260), CVector(160, 160, 0), CVector(0, 0, 1));
        renderer.MatSet(view);
        renderer.PushCull(rend::CULL_NONE);
        renderer.PushZbState(rend::ZB_READONLY);
        renderer.PushBlend();
        renderer.SetLighting(false, false);
        renderer.PushFog(false);
        WaterPass::Draw(input);
        renderer.PopFog();
        renderer.PopBlend();
        renderer.PopZbState();
        renderer.PopCull();
      },
      0xFF5A7A3Cu);
  ASSERT_EQ(image.width, 320u);
  reference_images::ExpectMatchesReference(image, "engine/scene/water_pond", 12, {}, 200);
}

// The sample level's sky from its camera, looking up over the village: the sky turned by ten
// seconds of game time, the backdrop's hills in front of it, the clouds after a second, and
// the depth guard, which leaves the picture as it is.
TEST(SkyBoxShot, TheSampleLevelsSkyAroundItsCamera) {
  AppHarnessOptions options = SmallWindow();
  options.dataParts = {"maps"};
  AppHarness app(options);
  ASSERT_TRUE(app.Started());
  IRenderer& renderer = *app.GetRenderer();
  vokLevel level;
  LevelCamera camera;
  ASSERT_EQ(level.LoadLevel("data\\maps\\greenvale.ssl", camera), 1);
  SkyBox sky(&app);
  ASSERT_EQ(sky.Load(level), 1);
  const testing_support::TestImage image = app.DrawScene([&] {
    for (int frame = 0; frame < 50; ++frame) sky.GetClouds()->Update(20);
    renderer.MatSetProj(testing_support::Perspective(0.7853982f, 320.0f / 240.0f, 10.0f, 10000.0f));
    CMatrix view;
    view.LookAt(CVector(640, 180, 520), CVector(640, 1400, 1000), CVector(0, 0, 1));
    renderer.MatSet(view);
    renderer.PushFog(false);
    renderer.PushZbState(rend::ZB_OFF);
    sky.FillSkyBuffer(level.m_skyColor, level.m_levelSize);
    sky.DrawSky(level, 10.0);
    sky.DrawDepthGuard(13, level.m_levelSize);
    renderer.PopZbState();
    renderer.PopFog();
  });
  ASSERT_EQ(image.width, 320u);
  reference_images::ExpectMatchesReference(image, "engine/scene/sample_sky", 12, {}, 300);
}

}  // namespace
