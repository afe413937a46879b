// The terrain tile pass on the recording renderer: which layers each pass draws, the calls of
// clampCells tiles, the collected cells, the reflection's under-water tiles, the sun in the
// texture factor and the states the pass leaves.

#include "engine/scene/TerrainPass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/scene/Landscape.h"
#include "support/FakeRenderer.h"
#include "TerrainTestSupport.h"

namespace {

using terrain_tests::CellListSource;
using terrain_tests::Draw;
using terrain_tests::Draws;
using terrain_tests::HeldValue;

EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }

// A level of 2 x 2 cells (8 x 8 tiles), every tile of texture 0 in one full layer; two tile
// textures, no tile set.
class TerrainPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_land.AllocateMaps(2);
    const int m = m_land.TilesPerSide();
    m_land.m_tiles.assign(static_cast<size_t>(m * m), LandscapeTile{});
    m_land.m_tileTextures = {m_renderer.AddTexture(CStr("grass"), 2), m_renderer.AddTexture(CStr("rock"), 2)};
    m_land.CreateTextureBatches(2);
    m_land.BuildTexCoordTables();
    m_land.RebuildCellBounds();
    m_renderer.ClearCalls();
  }

  void SetLayers(int tx, int ty, std::vector<std::pair<int, int>> layers) {
    LandscapeTile& tile = *m_land.GetTile(tx, ty);
    tile.layerCount = static_cast<int32_t>(layers.size());
    for (size_t k = 0; k < layers.size(); ++k) {
      tile.layerTextures[k] = layers[k].first;
      tile.layerMasks[k] = layers[k].second;
    }
    m_land.SizeTextureBatches();
  }
  std::vector<Draw> Drawn() const { return Draws(m_renderer); }
  // The tile a drawn tile's first vertex lies on.
  static std::pair<int, int> TileOf(const Draw& draw, int tile) {
    const TerrainVertex v = draw.Vertices<TerrainVertex>()[static_cast<size_t>(tile * 25)];
    return {static_cast<int>(v.x / 80.0f), static_cast<int>(v.y / 80.0f)};
  }

  HeldValue m_clamp{Cfg().m_clampCells, 2};
  HeldValue m_shadows{Cfg().m_lsShadows, 1};
  HeldValue m_wire{Cfg().m_lsWireFrame, 0};
  FakeRenderer m_renderer;
  Landscape m_land{&m_renderer};
  CellListSource m_source;
  TerrainPass m_pass{m_land, m_source};
};

TEST_F(TerrainPassTest, AOneLayerMaskedTileIsDrawnOnlyInTheMaskedPass) {
  m_source.cells = {{0, 0}};
  SetLayers(1, 0, {{1, 5}});
  m_pass.DrawTerrain(false, false);
  const std::vector<Draw> draws = Drawn();
  // Texture 0: 15 full tiles in 8 calls; texture 1: the masked tile alone, in the masked pass.
  ASSERT_EQ(draws.size(), 9u);
  for (size_t k = 0; k < 8; ++k) EXPECT_EQ(draws[k].texture1, m_land.m_tileTextures[0]);
  const Draw& masked = draws.back();
  EXPECT_EQ(masked.texture1, m_land.m_tileTextures[1]);
  EXPECT_EQ(masked.primitives, 45u);
  EXPECT_EQ(TileOf(masked, 0), std::make_pair(1, 0));
  // Mask 5 is shape 1 (two adjacent corners) in rotation 0: the atlas cell of set 0, shape 1.
  const std::vector<TerrainVertex> vertices = masked.Vertices<TerrainVertex>();
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 5; ++i) {
      const TerrainVertex& v = vertices[static_cast<size_t>(j * 5 + i)];
      EXPECT_FLOAT_EQ(v.u0, m_land.m_atlasTexCoords[0][1][0][j][i][0]);
      EXPECT_FLOAT_EQ(v.v0, m_land.m_atlasTexCoords[0][1][0][j][i][1]);
      EXPECT_FLOAT_EQ(v.u1, m_land.m_rotatedTexCoords[0][j][i][0]);
    }
  }
  // The full pass draws opaque, the masked pass blends.
  EXPECT_EQ(m_renderer.CallsNamed("SetBlend")[0].args, "0,0");
  EXPECT_EQ(m_renderer.CallsNamed("SetBlend")[1].args, "2,0");
}

TEST_F(TerrainPassTest, TheFirstOfSeveralLayersIsDrawnFullWhateverItsMask) {
  m_source.cells = {{0, 0}};
  SetLayers(0, 0, {{1, 5}, {0, 10}});
  m_pass.DrawTerrain(false, false);
  const std::vector<Draw> draws = Drawn();
  // Texture 0: 15 full tiles in 8 calls, then its masked layer of tile (0, 0); texture 1: the
  // tile's base layer in the full pass.
  ASSERT_EQ(draws.size(), 10u);
  EXPECT_EQ(draws[8].texture1, m_land.m_tileTextures[0]);
  EXPECT_EQ(TileOf(draws[8], 0), std::make_pair(0, 0));
  EXPECT_FLOAT_EQ(draws[8].Vertices<TerrainVertex>()[0].u0, m_land.m_atlasTexCoords[0][1][2][0][0][0]);
  EXPECT_EQ(draws[9].texture1, m_land.m_tileTextures[1]);
  EXPECT_EQ(TileOf(draws[9], 0), std::make_pair(0, 0));
  EXPECT_FLOAT_EQ(draws[9].Vertices<TerrainVertex>()[0].u0, m_land.m_rotatedTexCoords[0][0][0][0]);
}

TEST_F(TerrainPassTest, BatchesAreDrawnInCallsOfClampCellsTiles) {
  // clampCells as set -> tiles per call; 0 and 100 are held to 1 and 32.
  const struct {
    int clampCells;
    std::vector<unsigned> tiles;
  } cases[] = {{2, {2, 2, 1}}, {32, {5}}, {0, {1, 1, 1, 1, 1}}, {100, {5}}, {4, {4, 1}}};
  for (const auto& c : cases) {
    HeldValue clamp(Cfg().m_clampCells, c.clampCells);
    m_renderer.ClearCalls();
    m_renderer.ClearVbWrites();
    TextureBatch& batch = m_land.m_textureBatches[0];
    for (int k = 0; k < 5; ++k) batch.entries[static_cast<size_t>(k)] = TerrainPass::PackEntry(k, 1, 0, 0);
    batch.count = 5;
    m_pass.DrawTileBatch(batch, 0xFFFFFFFFu, TerrainPass::FULL_LAYERS);
    const std::vector<Draw> draws = Drawn();
    ASSERT_EQ(draws.size(), c.tiles.size()) << c.clampCells;
    for (size_t k = 0; k < draws.size(); ++k) {
      EXPECT_EQ(draws[k].vertexCount, 25 * c.tiles[k]) << c.clampCells;
      EXPECT_EQ(draws[k].primitives, 48 * c.tiles[k] - 3) << c.clampCells;
    }
  }
}

TEST_F(TerrainPassTest, FilteredEntriesStillTakeTheirPlaceInACall) {
  TextureBatch& batch = m_land.m_textureBatches[0];
  const int masks[5] = {0, 3, 3, 15, 0};
  for (int k = 0; k < 5; ++k) batch.entries[static_cast<size_t>(k)] = TerrainPass::PackEntry(k, 0, 0, masks[k]);
  batch.count = 5;
  m_pass.DrawTileBatch(batch, 0xFFFFFFFFu, TerrainPass::FULL_LAYERS);
  // Calls over (0, 1), (2, 3), (4): the second call keeps only tile 3, a mask of 15 being full.
  std::vector<Draw> draws = Drawn();
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[1].vertexCount, 25u);
  EXPECT_EQ(TileOf(draws[1], 0), std::make_pair(3, 0));

  // The masked pass of entries that are all full locks nothing and draws nothing.
  m_renderer.ClearCalls();
  for (int k = 0; k < 5; ++k) batch.entries[static_cast<size_t>(k)] = TerrainPass::PackEntry(k, 0, 0, 0);
  m_pass.DrawTileBatch(batch, 0xFFFFFFFFu, TerrainPass::MASKED_LAYERS);
  EXPECT_EQ(m_renderer.Count("LockVbStreaming"), 0);
  EXPECT_EQ(m_renderer.Count("DrawIndexedPrimitive"), 0);
}

TEST_F(TerrainPassTest, CellsInViewGiveTheirTilesRowByRow) {
  m_source.viewCells = 7;
  // (5, 0) and (-1, 1) lie outside the level of 2 x 2 cells.
  m_source.cells = {{1, 1}, {5, 0}, {-1, 1}};
  HeldValue clamp(Cfg().m_clampCells, 32);
  m_pass.DrawTerrain(false, false);
  EXPECT_EQ(m_source.ringLimits, std::vector<int32_t>{8});
  const std::vector<Draw> draws = Drawn();
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_EQ(draws[0].vertexCount, 16u * 25u);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(TileOf(draws[0], k), std::make_pair(4 + k % 4, 4 + k / 4)) << k;
  // Vertex (i, j) of a tile lies on sample (4 tx + i, 4 ty + j).
  const TerrainVertex corner = draws[0].Vertices<TerrainVertex>()[24];
  EXPECT_FLOAT_EQ(corner.x, 20.0f * 20);
  EXPECT_FLOAT_EQ(corner.y, 20.0f * 20);
  // Batches are empty again after the pass.
  EXPECT_EQ(m_land.m_textureBatches[0].count, 0);
}

TEST_F(TerrainPassTest, TheReflectionLeavesOutTilesWhollyUnderWater) {
  const int m = m_land.TilesPerSide();
  // Water 30 units high (100 steps) on tiles (0, 0) and (1, 0); tile (0, 0) tops out just
  // below it, tile (1, 0) reaches it exactly.
  for (int tx : {0, 1}) m_land.m_waterMap[static_cast<size_t>(tx)] = 100;
  const float water = m_land.GetGridHeight(0, 0);
  EXPECT_NEAR(water, 30.0f, 1e-4f);
  m_land.m_tileBounds[0].maxHeight = water - 0.01f;
  m_land.m_tileBounds[1].maxHeight = water;
  m_source.cells = {{0, 0}};
  HeldValue clamp(Cfg().m_clampCells, 32);

  m_pass.DrawTerrain(true, false);
  std::vector<Draw> draws = Drawn();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].vertexCount, 15u * 25u);
  EXPECT_EQ(TileOf(draws[0], 0), std::make_pair(1, 0));

  // The view itself draws every tile.
  m_renderer.ClearCalls();
  m_renderer.ClearVbWrites();
  m_pass.DrawTerrain(false, false);
  draws = Drawn();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].vertexCount, 16u * 25u);
  EXPECT_EQ(m, 8);
}

TEST_F(TerrainPassTest, AllTilesWalksColumnsOfTheWholeLevel) {
  m_source.cells = {{0, 0}};
  HeldValue clamp(Cfg().m_clampCells, 32);
  m_pass.DrawTerrain(false, true);
  EXPECT_TRUE(m_source.ringLimits.empty());
  const std::vector<Draw> draws = Drawn();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].vertexCount + draws[1].vertexCount, 64u * 25u);
  // tx outer, ty inner.
  EXPECT_EQ(TileOf(draws[0], 1), std::make_pair(0, 1));
  EXPECT_EQ(TileOf(draws[0], 8), std::make_pair(1, 0));
}

TEST_F(TerrainPassTest, AFullBatchDropsFurtherTiles) {
  HeldValue clamp(Cfg().m_clampCells, 32);
  // A batch with room for one more entry: of the cell's 16 tiles only the first gets in.
  TextureBatch& batch = m_land.m_textureBatches[0];
  batch.entries.resize(20);
  batch.count = 19;
  for (int k = 0; k < batch.count; ++k) batch.entries[static_cast<size_t>(k)] = TerrainPass::PackEntry(7, 7, 0, 0);
  m_source.cells = {{0, 0}};
  m_pass.DrawTerrain(false, false);
  const std::vector<Draw> draws = Drawn();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].vertexCount, 20u * 25u);
  EXPECT_EQ(TileOf(draws[0], 18), std::make_pair(7, 7));
  EXPECT_EQ(TileOf(draws[0], 19), std::make_pair(0, 0));
  EXPECT_EQ(batch.count, 0);
}

TEST_F(TerrainPassTest, TheSunIsInTheTextureFactor) {
  const struct {
    CVector sun;
    float factor;
    uint32_t expected;
  } cases[] = {
      {CVector(0.0f, 0.0f, 5000.0f), 0.5f, 0x7F8080FFu},
      {CVector(1000.0f, 0.0f, 0.0f), 1.0f, 0xFFFF8080u},
      {CVector(0.0f, -10.0f, 0.0f), 0.0f, 0x00800180u},
      // No direction at all: every component 0, so the bytes are 128.
      {CVector(0.0f, 0.0f, 0.0f), 0.25f, 0x3F808080u},
  };
  for (const auto& c : cases) {
    m_renderer.ClearCalls();
    m_source.sun = c.sun;
    m_source.textureFactor = c.factor;
    m_pass.DrawTerrain(false, false);
    const std::vector<FakeRenderer::Call> calls = m_renderer.CallsNamed("SetTFactor");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, std::to_string(c.expected) + ",0") << c.sun.x << " " << c.sun.z;
  }
}

TEST_F(TerrainPassTest, ThePassLeavesLightingOffAndTheStagesEmpty) {
  HeldValue wire(Cfg().m_lsWireFrame, 1);
  m_source.cells = {{0, 0}};
  m_pass.DrawTerrain(false, false);
  const std::vector<FakeRenderer::Call>& calls = m_renderer.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().name + " " + calls.front().args, "SetFillMode 1,0");
  std::vector<std::string> tail;
  for (size_t k = calls.size() - 5; k < calls.size(); ++k) tail.push_back(calls[k].name + " " + calls[k].args);
  EXPECT_EQ(tail, (std::vector<std::string>{"SetTexture 0,-1,-1", "SetTexture 1,-1,-1", "SetFillMode 2,0",
                                            "LightEnable 0,0", "SetLighting 0,0"}));
  EXPECT_EQ(m_renderer.BoundTexture(0), -1);
  EXPECT_EQ(m_renderer.BoundTexture(1), -1);
  // Without a tile set there is no mask texture: stage 0 is left empty for the masked layers.
  EXPECT_EQ(m_renderer.CallsNamed("SetTexture")[0].args, "0,-1,-1");
}

TEST_F(TerrainPassTest, UntexturedTerrainDrawsTheMaskedLayersInTheGivenColour) {
  HeldValue shadows(Cfg().m_lsShadows, 0);
  m_land.m_terrainTexture = m_renderer.AddTexture(CStr("terrain"), 0);
  m_renderer.SetTextureSize(m_land.m_terrainTexture, 128, 128);
  m_source.cells = {{0, 0}};
  SetLayers(2, 3, {{1, 12}});
  m_pass.DrawTerrain(false, false);
  const std::vector<Draw> draws = Drawn();
  ASSERT_FALSE(draws.empty());
  const Draw& masked = draws.back();
  EXPECT_EQ(masked.texture0, -1);
  EXPECT_EQ(masked.texture1, -1);
  const TerrainVertex v = masked.Vertices<TerrainVertex>()[6];
  EXPECT_EQ(v.colour, 0xFFFFFFFFu);
  // Vertex (1, 1) of tile (2, 3): sample (9, 13) of the terrain texture's texels.
  EXPECT_FLOAT_EQ(v.u0, 9.0f / 128.0f);
  EXPECT_FLOAT_EQ(v.v0, 13.0f / 128.0f);
  EXPECT_EQ(m_land.m_terrainTextureSize, 128);
}

TEST_F(TerrainPassTest, EntriesOutsideTheMapAreLeftOut) {
  TextureBatch& batch = m_land.m_textureBatches[0];
  batch.entries[0] = TerrainPass::PackEntry(8, 0, 0, 0);
  batch.entries[1] = TerrainPass::PackEntry(2, 200, 0, 0);
  batch.entries[2] = TerrainPass::PackEntry(7, 7, 0, 0);
  batch.count = 3;
  m_pass.DrawTileBatch(batch, 0xFFFFFFFFu, TerrainPass::FULL_LAYERS);
  const std::vector<Draw> draws = Drawn();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(TileOf(draws[0], 0), std::make_pair(7, 7));
}

TEST(TerrainPassWithoutLevel, NothingIsDrawnBeforeTheMapsLoad) {
  FakeRenderer renderer;
  Landscape land(&renderer);
  CellListSource source;
  source.cells = {{0, 0}, {3, 3}};
  TerrainPass pass(land, source);
  renderer.ClearCalls();
  pass.DrawTerrain(false, false);
  pass.DrawTerrain(true, true);
  EXPECT_EQ(renderer.Count("DrawIndexedPrimitive"), 0);
  EXPECT_EQ(renderer.Count("LightEnable"), 4);
  EXPECT_EQ(renderer.Calls().back().name + " " + renderer.Calls().back().args, "SetLighting 0,0");
  // Without a renderer the pass does nothing at all.
  Landscape bare;
  TerrainPass idle(bare, source);
  idle.DrawTerrain(false, true);
}

TEST(TerrainMasks, CornerMasksSelectShapeAndRotation) {
  const int expected[16][2] = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {3, 3}, {1, 0}, {4, 1}, {2, 0},
                               {3, 2}, {4, 0}, {1, 2}, {2, 1}, {1, 3}, {2, 3}, {2, 2}, {0, 0}};
  for (uint32_t mask = 0; mask < 16; ++mask) {
    EXPECT_EQ(TerrainPass::MaskShape(mask), expected[mask][0]) << mask;
    EXPECT_EQ(TerrainPass::MaskRotation(mask), expected[mask][1]) << mask;
  }
  EXPECT_EQ(TerrainPass::PackEntry(3, 200, 2, 9), 3u + 256u * 200u + 65536u * 2u + 16777216u * 9u);
}

}  // namespace
