// The render data the landscape keeps for the terrain pass beyond its tables: the wireframe
// switch, the batches, the mask texture, the alpha set of each tile texture, and the refusal of
// alpha sets the mask atlas has no cells for.

#include <gtest/gtest.h>

#include <string>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/scene/Landscape.h"
#include "support/EngineTest.h"
#include "support/FakeRenderer.h"
#include "TerrainTestSupport.h"

namespace {

using terrain_tests::HeldValue;
using testing_support::LogCapture;
using testing_support::TempDir;

// Any nonzero value counts as on and goes to 0, so two toggles do not restore an unusual start: 5
// goes to 0 and then to 1. The text of the variable has to follow its number.
TEST(LandscapeRender, ToggleWireFrameSwitchesBetweenZeroAndOne) {
  CVar& wire = g_Kernel->GetEngineCfg().m_lsWireFrame;
  const struct {
    int from, once, twice;
  } cases[] = {{0, 1, 0}, {1, 0, 1}, {5, 0, 1}, {-2, 0, 1}};
  for (const auto& c : cases) {
    HeldValue held(wire, c.from);
    Landscape::ToggleWireFrame();
    EXPECT_EQ(wire.GetInt(), c.once) << c.from;
    EXPECT_STREQ(wire.GetText(), std::to_string(c.once).c_str());
    Landscape::ToggleWireFrame();
    EXPECT_EQ(wire.GetInt(), c.twice) << c.from;
  }
}

// Values from 1 to 32 pass unchanged. 33 and 1000 are cut to 32, and 0 and -4 are raised to 1, so
// a draw holds at least one tile.
TEST(LandscapeRender, TilesPerDrawIsClampCellsHeldToTheStrips) {
  const int cases[][2] = {{2, 2}, {32, 32}, {33, 32}, {1000, 32}, {1, 1}, {0, 1}, {-4, 1}};
  for (const auto& c : cases) {
    HeldValue held(g_Kernel->GetEngineCfg().m_clampCells, c[0]);
    EXPECT_EQ(Landscape::TilesPerDraw(), c[1]) << c[0];
  }
}

TEST(LandscapeRender, BatchesAreMadeEmptyWithRoomForTheTileLayersOfTheirTexture) {
  Landscape land;
  land.m_tiles.assign(4, LandscapeTile{});
  // Tiles 2 and 3 keep zero layers and must add no room to a batch.
  for (LandscapeTile& tile : land.m_tiles) tile.layerCount = 0;
  land.m_tiles[0].layerCount = 2;
  land.m_tiles[0].layerTextures[0] = 0;
  land.m_tiles[0].layerTextures[1] = 2;
  land.m_tiles[1].layerTextures[0] = 2;
  land.m_tiles[1].layerCount = 1;
  land.CreateTextureBatches(3);
  ASSERT_EQ(land.m_textureBatches.size(), 3u);
  // Texture 0 is used by tile 0 alone, texture 1 by no tile, and texture 2 by tiles 0 and 1. The
  // entries are sized in advance, while count, which tells how many are filled, starts at 0.
  const size_t sizes[] = {1, 0, 2};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(land.m_textureBatches[i].entries.size(), sizes[i]) << i;
    EXPECT_EQ(land.m_textureBatches[i].count, 0);
  }
  // A negative texture count is taken as none and also drops the batches made before.
  land.CreateTextureBatches(-1);
  EXPECT_TRUE(land.m_textureBatches.empty());
}

// A tile set of ten alpha sets "s0" ... "s9", each with one mask, and two land types.
std::string TileSetOfTenAlphaSets() {
  std::string text = "<TileSetName><AlphaSets>";
  for (int s = 0; s < 10; ++s) {
    text += "<Set name=\"s" + std::to_string(s) + "\"><mask1 name=\"m" + std::to_string(s) + ".png\"/></Set>";
  }
  // The two land types are chosen around the limit of seven sets: s3 is kept, while s9 is refused
  // and forces the fallback.
  text += "</AlphaSets><LandTypes>"
          "<type name=\"grass\" priority=\"0\" alphaset=\"s3\"><tile file=\"grass.png\"/></type>"
          "<type name=\"lava\" priority=\"1\" alphaset=\"s9\"><tile file=\"lava.png\"/></type>"
          "</LandTypes></TileSetName>";
  return text;
}

class LandscapeAlphaSets : public ::testing::Test {
 protected:
  void SetUp() override { m_land.AllocateMaps(1); }
  // The first line of tiles.txt names the folder that also receives TileInfo.xml, which is how
  // ReadTiles comes to the tile set. The 16 entries match the 4 x 4 tiles of the single cell
  // allocated in SetUp, the first eight grass and the rest lava.
  int Read(const std::string& tileSet) {
    m_dir.Write("TileInfo.xml", tileSet);
    std::string text = m_dir.Path() + "\nunused\n";
    for (int k = 0; k < 16; ++k) text += std::string(k < 8 ? "grass.png" : "lava.png") + " 0 ";
    m_dir.Write("tiles.txt", text);
    return m_land.ReadTiles(CStr(m_dir.File("tiles.txt").c_str()));
  }
  // Names are keyed by folder, backslash and file name. The lookup uses at(), so a texture that
  // was not registered throws instead of adding an entry.
  int TextureOf(const std::string& name) const { return m_land.m_textureNames.at(m_dir.Path() + "\\" + name); }

  TempDir m_dir;
  FakeRenderer m_renderer;
  Landscape m_land{&m_renderer};
};

// Ten sets are read and those with index 0 to 6 are kept, each refused one being logged by name.
// The read itself still succeeds.
TEST_F(LandscapeAlphaSets, SetsBeyondTheSeventhAreRefusedSoEveryShapeLiesInTheAtlas) {
  LogCapture log;
  ASSERT_EQ(Read(TileSetOfTenAlphaSets()), 1);
  ASSERT_EQ(m_land.m_alphaSets.size(), 7u);
  for (const char* set : {"s7", "s8", "s9"}) {
    EXPECT_TRUE(log.Contains(std::string("TileSet: alpha set ") + set + " refused, a tile set holds at most 7")) << set;
  }
  // Walks the corners of each shape and rotation in each kept set. Coordinates strictly between 0
  // and 1 mean that no shape reaches beyond the atlas or touches its border.
  for (size_t set = 0; set < m_land.m_alphaSets.size(); ++set) {
    for (const auto& shape : m_land.m_atlasTexCoords[set]) {
      for (const auto& rotation : shape) {
        for (const auto& row : rotation) {
          for (const auto& uv : row) {
            EXPECT_TRUE(uv[0] > 0.0f && uv[0] < 1.0f && uv[1] > 0.0f && uv[1] < 1.0f) << set;
          }
        }
      }
    }
  }
  // Their masks are never loaded.
  for (const auto& [handle, texture] : m_renderer.Textures()) {
    EXPECT_EQ(texture.name.find("m7.png"), std::string::npos);
  }
  EXPECT_EQ(m_land.FirstMaskTexture(), m_land.m_alphaSets[0].masks[0][0]);
  // The result is the index of the set in the tile set's order, so "s3" gives 3.
  EXPECT_EQ(m_land.AlphaSetOfTexture(TextureOf("grass.png")), 3);
  // A land type naming a refused set falls back to the first.
  EXPECT_EQ(m_land.AlphaSetOfTexture(TextureOf("lava.png")), 0);
  // A texture of no land type.
  EXPECT_EQ(m_land.AlphaSetOfTexture(99), 0);
}

// The handle is invalid both before a tile set is read and after reading one whose only set has no
// masks, so a nonempty set list does not imply a mask texture.
TEST_F(LandscapeAlphaSets, WithoutMasksThereIsNoMaskTexture) {
  EXPECT_EQ(m_land.FirstMaskTexture(), rend::INVALID_HANDLE);
  ASSERT_EQ(Read("<TileSetName><AlphaSets><Set name=\"bare\"/></AlphaSets></TileSetName>"), 1);
  ASSERT_EQ(m_land.m_alphaSets.size(), 1u);
  EXPECT_EQ(m_land.FirstMaskTexture(), rend::INVALID_HANDLE);
}

}  // namespace
