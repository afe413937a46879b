// The sample level of data/maps loads through the engine's file system: its level file, maps,
// tiles and tile set, with the water, camera box and blended layers it was made with.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "engine/scene/Landscape.h"
#include "engine/scene/vokLevel.h"
#include "support/EngineTest.h"
#include "support/FakeRenderer.h"

namespace {

using testing_support::LogCapture;

// The game's root is the working folder: the sample data is found from there by its own names.
class SampleLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(VISKORD_SOURCE_DIR);
    m_fileSystem = Kernel::Instance()->GetFileSystem();
    m_fileSystem->Clear();
    m_fileSystem->AddDirectory("data", "*.*");
  }
  void TearDown() override {
    m_fileSystem->Clear();
    std::filesystem::current_path(m_previous);
  }

  std::filesystem::path m_previous;
  FileSystem* m_fileSystem = nullptr;
};

TEST_F(SampleLevel, GreenvaleLoadsWithItsWaterCameraBoxAndBlendedLayers) {
  LogCapture log;
  vokLevel level;
  LevelCamera camera;
  ASSERT_EQ(level.LoadLevel("data\\maps\\greenvale.ssl", camera), 1);
  EXPECT_STREQ(level.m_levelName.c_str(), "Greenvale");
  EXPECT_EQ(level.m_levelSize, 4);
  EXPECT_FLOAT_EQ(camera.z, 520.0f);

  FakeRenderer renderer;
  Landscape land(&renderer);
  land.SetLevel(&level);
  ASSERT_EQ(land.LoadMaps(), 1);
  EXPECT_TRUE(log.Contains("Landscape textures used at this level: 3"));
  EXPECT_EQ(land.m_landTypes.size(), 3u);
  EXPECT_EQ(land.m_alphaSets.size(), 2u);
  EXPECT_NEAR(level.m_waterLevel, 24.0f, 1e-3f);

  bool water = false;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) water = water || land.CellHasWater(x, y);
  }
  EXPECT_TRUE(water);

  int blended = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) blended += land.GetTile(x, y)->layerCount > 1;
  }
  EXPECT_GT(blended, 0);

  // The watch hill's top tile (12, 12) holds the camera above its summit.
  const float x = 12 * 80 + 40, y = 12 * 80 + 40;
  EXPECT_GT(land.GetHeight(x, y, -1, false), land.HeightFieldAt(x, y) + 30.0f);
  EXPECT_FLOAT_EQ(land.GetHeight(x, y, -1, true), land.HeightFieldAt(x, y));
  for (rend::TexHandle texture : land.m_tileTextures) EXPECT_GE(texture, 0);
}

}  // namespace
