// The sample level's terrain drawn by the terrain pass on the real renderer, seen from straight
// above: textured, with the blended layers between grass, sand and rock, and in wireframe.

#include <gtest/gtest.h>

#include <cmath>

#include "core/CMatrix.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/scene/Landscape.h"
#include "engine/scene/TerrainPass.h"
#include "engine/scene/vokLevel.h"
#include "support/AppHarness.h"
#include "support/Perspective.h"
#include "support/ReferenceImage.h"
#include "TerrainTestSupport.h"

namespace {

using terrain_tests::CellListSource;
using terrain_tests::HeldValue;
using testing_support::AppHarness;
using testing_support::AppHarnessOptions;

constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;

// The level's lighting; the sun far out along its azimuth and ascension.
void LightFromLevel(const vokLevel& level, CellListSource& source) {
  source.ambient = level.m_lsColor;
  source.diffuse = level.m_lsDiffuse;
  source.textureFactor = level.m_lsTFactor;
  const float azimuth = level.m_sunAzimuth * kRadiansPerDegree, ascension = level.m_sunAscention * kRadiansPerDegree;
  source.sun = CVector(std::cos(ascension) * std::cos(azimuth), std::cos(ascension) * std::sin(azimuth),
                       std::sin(ascension)) *
               10000.0f;
}

class TerrainShot : public ::testing::Test {
 protected:
  void SetUp() override {
    AppHarnessOptions options;
    options.width = 400;
    options.height = 300;
    options.dataParts = {"if", "cursors", "maps"};
    m_app = std::make_unique<AppHarness>(options);
    ASSERT_TRUE(m_app->Started());
    LevelCamera camera;
    ASSERT_EQ(m_level.LoadLevel("data\\maps\\greenvale.ssl", camera), 1);
    m_land = std::make_unique<Landscape>(m_app->GetRenderer());
    m_land->SetLevel(&m_level);
    ASSERT_EQ(m_land->LoadMaps(), 1);
    LightFromLevel(m_level, m_source);
    m_pass = std::make_unique<TerrainPass>(*m_land, m_source);
  }
  void TearDown() override {
    m_pass.reset();
    m_land.reset();
    m_app.reset();
  }

  // Straight down from height units above (x, y), north up.
  testing_support::TestImage DrawFromAbove(float x, float y, float height) {
    IRenderer& renderer = *m_app->GetRenderer();
    return m_app->DrawScene(
        [&] {
          renderer.MatSetProj(testing_support::Perspective(0.8f, 4.0f / 3.0f, 10.0f, 5000.0f));
          CMatrix view;
          view.LookAt(CVector(x, y, height), CVector(x, y, 0.0f), CVector(0.0f, 1.0f, 0.0f));
          renderer.MatSet(view);
          renderer.PushCull(rend::CULL_NONE);
          renderer.PushZFunc(rend::CMP_LESSEQUAL);
          renderer.PushFog(false);
          m_pass->DrawTerrain(false, true);
          renderer.PopFog();
          renderer.PopZFunc();
          renderer.PopCull();
        },
        0xFF000000u);
  }

  std::unique_ptr<AppHarness> m_app;
  vokLevel m_level;
  std::unique_ptr<Landscape> m_land;
  CellListSource m_source;
  std::unique_ptr<TerrainPass> m_pass;
};

TEST_F(TerrainShot, TheSampleLevelFromAboveTexturedWithBlendedLayers) {
  // The whole level of 2,560 units.
  const testing_support::TestImage image = DrawFromAbove(1280.0f, 1280.0f, 3800.0f);
  ASSERT_EQ(image.width, 400u);
  reference_images::ExpectMatchesReference(image, "engine/scene/greenvale_from_above", 12, {}, 400);
}

TEST_F(TerrainShot, TheSampleLevelFromAboveInWireframe) {
  HeldValue wire(g_Kernel->GetEngineCfg().m_lsWireFrame, 1);
  // About 5 by 4 tiles at the foot of the ridge's rocks west of the pass, so that the strips'
  // triangles show.
  const testing_support::TestImage image = DrawFromAbove(680.0f, 1400.0f, 450.0f);
  ASSERT_EQ(image.width, 400u);
  reference_images::ExpectMatchesReference(image, "engine/scene/greenvale_wireframe", 12, {}, 600);
}

}  // namespace
