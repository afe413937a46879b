// The sample level of data/maps loads through the engine's file system: its level file, maps,
// tiles and tile set, with the water, camera box and blended layers it was made with; its
// terrain blends each land type through the mask cells of its own alpha set.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "engine/scene/Landscape.h"
#include "engine/scene/TerrainPass.h"
#include "engine/scene/vokLevel.h"
#include "support/EngineTest.h"
#include "support/FakeRenderer.h"
#include "support/SampleRoot.h"
#include "TerrainTestSupport.h"

namespace {

using testing_support::LogCapture;

using SampleLevel = testing_support::SampleRootTest;

TEST_F(SampleLevel, GreenvaleLoadsWithItsWaterCameraBoxAndBlendedLayers) {
  LogCapture log;
  vokLevel level;
  LevelCamera camera;
  ASSERT_EQ(level.LoadLevel("data\\maps\\greenvale.ssl", camera), 1);
  EXPECT_STREQ(level.m_levelName.c_str(), "Greenvale");
  EXPECT_EQ(level.m_levelSize, 8);
  EXPECT_FLOAT_EQ(camera.z, 240.0f);

  FakeRenderer renderer;
  Landscape land(&renderer);
  land.SetLevel(&level);
  ASSERT_EQ(land.LoadMaps(), 1);
  EXPECT_TRUE(log.Contains("Landscape textures used at this level: 3"));
  EXPECT_EQ(land.m_landTypes.size(), 3u);
  EXPECT_EQ(land.m_alphaSets.size(), 2u);
  EXPECT_NEAR(level.m_waterLevel, 24.0f, 1e-3f);

  bool water = false;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) water = water || land.CellHasWater(x, y);
  }
  EXPECT_TRUE(water);

  int blended = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) blended += land.GetTile(x, y)->layerCount > 1;
  }
  EXPECT_GT(blended, 0);

  // The watch hill's top tile (16, 16) holds the camera above its summit.
  const float x = 16 * 80 + 40, y = 16 * 80 + 40;
  EXPECT_GT(land.GetHeight(x, y, -1, false), land.HeightFieldAt(x, y) + 30.0f);
  EXPECT_FLOAT_EQ(land.GetHeight(x, y, -1, true), land.HeightFieldAt(x, y));
  for (rend::TexHandle texture : land.m_tileTextures) EXPECT_GE(texture, 0);
}

TEST_F(SampleLevel, TerrainMaskedLayersReadTheAtlasCellsOfTheirLandTypesAlphaSet) {
  vokLevel level;
  LevelCamera camera;
  ASSERT_EQ(level.LoadLevel("data\\maps\\greenvale.ssl", camera), 1);
  FakeRenderer renderer;
  Landscape land(&renderer);
  land.SetLevel(&level);
  ASSERT_EQ(land.LoadMaps(), 1);
  terrain_tests::CellListSource source;
  TerrainPass pass(land, source);
  renderer.ClearCalls();
  pass.DrawTerrain(false, true);

  // The mask atlas is bound on stage 0 for the whole pass.
  EXPECT_EQ(renderer.CallsNamed("SetTexture")[0].args, "0," + std::to_string(land.FirstMaskTexture()) + ",-1");
  const FakeRenderer::Texture* mask = renderer.FindTexture(land.FirstMaskTexture());
  ASSERT_NE(mask, nullptr);
  EXPECT_NE(mask->name.find("masks.tga"), std::string::npos);
  // Rock blends with the ragged set (1), sand with the soft one (0).
  const struct {
    const char* tile;
    int alphaSet;
  } cases[] = {{"rock.tga", 1}, {"sand.tga", 0}};
  for (const auto& c : cases) {
    const int texture = land.m_textureNames.at(std::string("data\\maps\\greenvale\\tiles\\") + c.tile);
    int masked = 0;
    for (const terrain_tests::Draw& draw : terrain_tests::Draws(renderer)) {
      if (draw.texture1 != land.m_tileTextures[static_cast<size_t>(texture)]) continue;
      const TerrainVertex v = draw.Vertices<TerrainVertex>()[0];
      // The full layers read the tile texture's corners (quarters), the masked ones an atlas
      // cell inside its margins.
      if (std::fabs(v.u0 * 4.0f - std::round(v.u0 * 4.0f)) < 1e-4f) continue;
      ++masked;
      const int cell = static_cast<int>(v.u0 / 0.125f) + 8 * static_cast<int>(v.v0 / 0.25f);
      EXPECT_EQ((cell - 1) / 4, c.alphaSet) << c.tile << " cell " << cell;
    }
    EXPECT_GT(masked, 0) << c.tile;
  }
}

}  // namespace
