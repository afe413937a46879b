// The tiles file, the tile set and the texture layers of the tiles, on a level of one scene
// cell (4 x 4 tiles) written to a temporary folder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Landscape.h"
#include "support/EngineTest.h"
#include "support/FakeRenderer.h"

namespace {

using testing_support::LogCapture;
using testing_support::TempDir;

// Writes a tiles file, and in some tests a TileInfo.xml beside it, then has a Landscape on a
// recording renderer read them and checks the state it is left in. A single read loads both files,
// so the XML has to be on disk before the read. The landscape lives through the whole test, so a
// second read also shows what is carried over and what starts afresh. The layer tests skip the
// files, put texture numbers straight into the tiles and compute the layers from those.
constexpr int kTiles = 16;

class Tiles : public ::testing::Test {
 protected:
  void SetUp() override { m_land.AllocateMaps(1); }

  // The tiles file: the folder token, the unused token, then one "name rotation" per entry.
  int Read(const std::string& folder, const std::vector<std::string>& entries) {
    std::string text = folder + "\nunused\n";
    for (const std::string& entry : entries) text += entry + "\n";
    m_dir.Write("tiles.txt", text);
    // Gives 1 on success and 0 on failure. The tile set is looked up in the folder that the text
    // names, not next to the path passed here.
    return m_land.ReadTiles(CStr(m_dir.File("tiles.txt").c_str()));
  }
  // Every tile the same texture, but for the given replacements by index.
  static std::vector<std::string> Entries(const std::string& name, std::vector<std::pair<int, std::string>> others = {}) {
    std::vector<std::string> entries(kTiles, name + " 0");
    // Indices run row by row, x + 4 * y, so 5 is tile (1, 1). They must stay below 16, as nothing
    // checks them here.
    for (const auto& [index, entry] : others) entries[static_cast<size_t>(index)] = entry;
    return entries;
  }
  std::string Folder() const { return m_dir.Path() + "\\"; }
  std::string Full(const std::string& name) const { return Folder() + name; }
  // Names are keyed by full path. at() throws for a texture that was not loaded, where operator[]
  // would add an entry.
  int TextureOf(const std::string& name) const { return m_land.m_textureNames.at(Full(name)); }

  TempDir m_dir;
  FakeRenderer m_renderer;
  // Declared after the renderer so that it is destroyed first: its destructor releases its buffers
  // through that renderer.
  Landscape m_land{&m_renderer};
};

// Both ends of the range are allowed values: -3 becomes 0, 7 becomes 4 and 2 stays.
TEST_F(Tiles, RotationsAreClampedToZeroToFour) {
  ASSERT_EQ(Read(m_dir.Path(), Entries("grass.png", {{0, "grass.png -3"}, {1, "grass.png 7"}, {2, "grass.png 2"}})), 1);
  EXPECT_EQ(m_land.GetTile(0, 0)->rotation, 0);
  EXPECT_EQ(m_land.GetTile(1, 0)->rotation, 4);
  EXPECT_EQ(m_land.GetTile(2, 0)->rotation, 2);
}

// Each batch holds as many entries as tile layers draw its texture: a file of sixteen names
// makes sixteen small batches.
TEST_F(Tiles, EachNameGetsABatchOfTheTileLayersThatUseIt) {
  std::vector<std::string> entries;
  for (int k = 0; k < kTiles; ++k) entries.push_back("t" + std::to_string(k) + ".png 0");
  ASSERT_EQ(Read(m_dir.Path(), entries), 1);
  ASSERT_EQ(m_land.m_textureBatches.size(), static_cast<size_t>(kTiles));
  size_t layers = 0;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) layers += static_cast<size_t>(m_land.GetTile(x, y)->layerCount);
  }
  size_t entriesMade = 0;
  for (const TextureBatch& batch : m_land.m_textureBatches) {
    // A tile blends its own texture with those of the next column, the next row and the diagonal
    // between them. One texture therefore reaches at most four tiles: that of (1, 1) reaches (0,
    // 0), (1, 0), (0, 1) and (1, 1).
    EXPECT_LE(batch.entries.size(), 4u);
    entriesMade += batch.entries.size();
  }
  // Equal totals mean that no layer is left out of the batches and none is entered twice.
  EXPECT_EQ(entriesMade, layers);
}

TEST_F(Tiles, TheFolderEndsWithOneBackslash) {
  ASSERT_EQ(Read(m_dir.Path(), Entries("grass.png")), 1);
  EXPECT_EQ(std::string(m_land.m_tilesDirectory.c_str()), Folder());
  ASSERT_EQ(Read(Folder(), Entries("grass.png")), 1);
  EXPECT_EQ(std::string(m_land.m_tilesDirectory.c_str()), Folder());
  // No tile set is written here, so there are no masks to load and the last texture added is the
  // tile's own.
  EXPECT_EQ(m_renderer.CallsNamed("AddTexture").back().args, Full("grass.png") + ",2");
}

TEST_F(Tiles, AnEmptyFileNamesTheRootAndEndsEarly) {
  LogCapture log;
  // Whitespace holds no token, so the text runs out at the folder name, before any tile entry.
  m_dir.Write("tiles.txt", "  \n\t ");
  EXPECT_EQ(m_land.ReadTiles(CStr(m_dir.File("tiles.txt").c_str())), 0);
  EXPECT_STREQ(m_land.m_tilesDirectory.c_str(), "");
  EXPECT_TRUE(log.Contains("ReadTiles: premature stream eof or error"));
}

TEST_F(Tiles, AShortOrMissingFileFails) {
  LogCapture log;
  std::vector<std::string> entries = Entries("grass.png");
  // Fifteen entries for sixteen tiles: a short list is an error and is not filled up with
  // defaults.
  entries.pop_back();
  EXPECT_EQ(Read(m_dir.Path(), entries), 0);
  EXPECT_TRUE(log.Contains("ReadTiles: premature stream eof or error"));
  EXPECT_EQ(m_land.ReadTiles(CStr(m_dir.File("none.txt").c_str())), 0);
  EXPECT_TRUE(log.Contains("cannot open tiles file " + m_dir.File("none.txt")));
}

TEST_F(Tiles, LogsTheTexturesOfTheLatestFileOnly) {
  LogCapture log;
  ASSERT_EQ(Read(m_dir.Path(), Entries("grass.png", {{3, "rock.png 0"}, {5, "sand.png 1"}})), 1);
  EXPECT_TRUE(log.Contains("Landscape textures used at this level: 3"));
  ASSERT_EQ(Read(m_dir.Path(), Entries("grass.png", {{3, "rock.png 0"}})), 1);
  EXPECT_TRUE(log.Contains("Landscape textures used at this level: 2"));
  // Two, not three or five: the second read starts both lists again and sand.png is gone.
  EXPECT_EQ(m_land.m_tileTextures.size(), 2u);
  EXPECT_EQ(m_land.m_textureBatches.size(), 2u);
}

// The odd entries are deliberate cases: mask1 occurs twice in one set, grass has no priority, sand
// names an unknown alpha set, and the priorities 12 and -1 belong to types that do not reach the
// loaded list.
const char* const kTileSet = R"(<TileSetName>
  <AlphaSets>
    <Set name="soft"><mask1 name="soft1.png"/><mask2 name="soft2.png"/><mask1 name="soft1b.png"/></Set>
    <Set name="hard"><mask3 name="hard3.png"/></Set>
  </AlphaSets>
  <LandTypes>
    <type name="rock" priority="1" passmask="4" alphaset="hard"><tile file="rock.png"/></type>
    <type name="grass" alphaset="soft"><tile file="grass.png"/><tile file="meadow.png"/></type>
    <type name="far" priority="12"><tile file="grass.png"/></type>
    <type name="below" priority="-1"><tile file="grass.png"/></type>
    <type name="sand" priority="1" alphaset="nosuchset"><tile file="sand.png"/></type>
  </LandTypes>
</TileSetName>)";

TEST_F(Tiles, TileSetOrdersLandTypesByPriorityAndLoadsOnlyUsedTiles) {
  m_dir.Write("TileInfo.xml", kTileSet);
  ASSERT_EQ(Read(m_dir.Path(), Entries("grass.png", {{3, "rock.png 0"}, {5, "sand.png 1"}})), 1);
  ASSERT_EQ(m_land.m_landTypes.size(), 3u);
  // Grass, without a priority, sorts ahead of the two types with priority 1. Rock and sand tie and
  // keep their order in the XML.
  EXPECT_STREQ(m_land.m_landTypes[0].name.c_str(), "grass");
  EXPECT_STREQ(m_land.m_landTypes[1].name.c_str(), "rock");
  EXPECT_STREQ(m_land.m_landTypes[2].name.c_str(), "sand");
  EXPECT_EQ(m_land.m_landTypes[1].passMask, 4);
  // An index into m_alphaSets: "hard" is the second set. A name that matches no set, like that of
  // sand, gives 0.
  EXPECT_EQ(m_land.m_landTypes[1].alphaSet, 1);
  EXPECT_EQ(m_land.m_landTypes[2].alphaSet, 0);
  // meadow.png is in the tile set but on no tile: neither loaded nor listed.
  EXPECT_EQ(m_land.m_landTypes[0].tiles.size(), 1u);
  EXPECT_EQ(m_land.m_textureNames.count(Full("meadow.png")), 0u);
  EXPECT_EQ(m_land.m_textureLandTypes.at(TextureOf("rock.png")), 1);

  ASSERT_EQ(m_land.m_alphaSets.size(), 2u);
  // Element maskN fills masks[N - 1], and a repeated element adds a variant instead of replacing
  // the first.
  EXPECT_EQ(m_land.m_alphaSets[0].masks[0].size(), 2u);
  EXPECT_EQ(m_land.m_alphaSets[0].masks[1].size(), 1u);
  EXPECT_EQ(m_land.m_alphaSets[1].masks[2].size(), 1u);
  const FakeRenderer::Texture* mask = m_renderer.FindTexture(m_land.m_alphaSets[0].masks[0][0]);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->name, Full("soft1.png"));
  EXPECT_EQ(mask->params.at(rend::TP_ADDRESS_U), 3u);
  // The bias is handed over as the bits of a float: 0xBF800000 is -1.0f.
  EXPECT_EQ(mask->params.at(rend::TP_MIP_LOD_BIAS), 0xBF800000u);
}

TEST_F(Tiles, ATileSetWithoutItsElementsIsEmpty) {
  // All three texts are well-formed XML, so the read succeeds: a bare root, a root of another
  // name, and a root with empty land types and no alpha sets.
  for (const char* text : {"<TileSetName/>", "<Other><AlphaSets/></Other>", "<TileSetName><LandTypes/></TileSetName>"}) {
    m_dir.Write("TileInfo.xml", text);
    ASSERT_EQ(Read(m_dir.Path(), Entries("grass.png")), 1) << text;
    EXPECT_TRUE(m_land.m_landTypes.empty()) << text;
    EXPECT_TRUE(m_land.m_alphaSets.empty()) << text;
  }
}

TEST_F(Tiles, AMissingOrBrokenTileSetKeepsTheTilesTextures) {
  LogCapture log;
  ASSERT_EQ(Read(m_dir.Path(), Entries("grass.png")), 1);
  EXPECT_TRUE(log.Contains("TileSet: cannot open resources " + Folder() + "TileInfo.xml"));
  // The unclosed elements make the parser fail, a different path from the missing file above.
  // Either way the read still returns 1.
  m_dir.Write("TileInfo.xml", "<TileSetName><LandTypes>");
  ASSERT_EQ(Read(m_dir.Path(), Entries("grass.png")), 1);
  EXPECT_TRUE(log.Contains("TileSet: cannot parse resources ("));
  EXPECT_EQ(m_land.m_tileTextures.size(), 1u);
}

// Layers straight from tile textures, without a tile set (no neighbourhood is uniform).
class TileLayers : public Tiles {
 protected:
  void SetTextures(const std::vector<int>& textures) {
    // Fresh tiles, so no layers from an earlier call remain. The texture numbers need not exist in
    // a renderer.
    m_land.m_tiles.assign(kTiles, LandscapeTile{});
    for (int k = 0; k < kTiles; ++k) m_land.m_tiles[static_cast<size_t>(k)].texture = textures[static_cast<size_t>(k)];
    m_land.ComputeTileLayers();
  }
  std::vector<std::pair<int, int>> Layers(int x, int y) {
    const LandscapeTile* tile = m_land.GetTile(x, y);
    std::vector<std::pair<int, int>> layers;
    for (int i = 0; i < tile->layerCount; ++i) layers.emplace_back(tile->layerTextures[i], tile->layerMasks[i]);
    return layers;
  }
};

TEST_F(TileLayers, CornersBlendInOrderOfTexture) {
  // Mask bits name the corners: 1 the tile itself, 2 the next column, 4 the next row, 8 the
  // diagonal. Layers come in ascending texture number.
  SetTextures({5, 3, 1, 1,  //
               5, 3, 1, 1,  //
               1, 1, 1, 1,  //
               1, 1, 1, 1});
  using L = std::vector<std::pair<int, int>>;
  // Corners 5, 3, 5, 3: texture 3 on the right corners (2 | 8), 5 on the left (1 | 4).
  EXPECT_EQ(Layers(0, 0), (L{{3, 10}, {5, 5}}));
  // A texture on all four corners gets mask 0, not 15.
  EXPECT_EQ(Layers(2, 2), (L{{1, 0}}));
  // At the last column and row the clamped corners repeat the tile itself.
  EXPECT_EQ(Layers(3, 3), (L{{1, 0}}));
  // Its corners are 3, 1, 1, 1: texture 1 takes 2 + 4 + 8 = 14 and texture 3 takes 1.
  EXPECT_EQ(Layers(1, 1), (L{{1, 14}, {3, 1}}));
}

TEST_F(TileLayers, OneLandTypeAllAroundDrawsTheTilesOwnTexture) {
  // Must be set before the layers are computed. Without a shared land type, tile (1, 1) would
  // blend texture 1 with mask 9 and texture 2 with mask 6.
  for (int texture : {1, 2}) m_land.m_textureLandTypes[texture] = 0;
  SetTextures({1, 2, 1, 2,  //
               2, 1, 2, 1,  //
               1, 2, 1, 2,  //
               2, 1, 2, 1});
  using L = std::vector<std::pair<int, int>>;
  EXPECT_EQ(Layers(1, 1), (L{{1, 0}}));
  EXPECT_EQ(Layers(2, 1), (L{{2, 0}}));
}

TEST_F(Tiles, BlendsTheLandTypesOfTheCorners) {
  LogCapture log;
  m_dir.Write("TileInfo.xml", kTileSet);
  ASSERT_EQ(Read(m_dir.Path(), Entries("grass.png", {{5, "rock.png 1"}})), 1);
  const int grass = TextureOf("grass.png");
  const int rock = TextureOf("rock.png");
  const LandscapeTile* corner = m_land.GetTile(0, 0);
  ASSERT_EQ(corner->layerCount, 2);
  // Rock covers corner (1, 1) of tile (0, 0): bit 8; grass the other three.
  EXPECT_EQ(corner->layerTextures[0], std::min(grass, rock));
  // Layers are sorted by texture number, which the renderer hands out, so the test works out which
  // layer is grass instead of assuming it.
  EXPECT_EQ(corner->layerMasks[grass < rock ? 0 : 1], 7);
  EXPECT_EQ(corner->layerMasks[grass < rock ? 1 : 0], 8);
  // Far from the rock the grass lies alone.
  EXPECT_EQ(m_land.GetTile(3, 3)->layerCount, 1);
  // The tile set brings mask textures too, but this count takes in only grass and rock.
  EXPECT_TRUE(log.Contains("Unique Textures count : 2"));
}

}  // namespace
