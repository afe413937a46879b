// Marks on the ground: the tiles under a rectangle, the collision meshes it touches, the
// projected texture, and the landscape as the item servers' ground.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/app/Vertex2D.h"
#include "engine/scene/Landscape.h"
#include "engine/scene/SceneGround.h"
#include "support/FakeRenderer.h"
#include "support/NullApplication.h"
#include "TerrainTestSupport.h"

namespace {

using terrain_tests::Draw;
using terrain_tests::Draws;
using terrain_tests::HeldValue;
using TileList = std::vector<std::pair<int, int>>;

// A level of 8 x 8 cells (32 x 32 tiles) whose height at sample (a, b) is a + 100 b, on the
// application's stream buffers.
class Patches : public ::testing::Test {
 protected:
  Patches() {
    m_app.UseRenderer(&m_renderer);
    m_land.AllocateMaps(8);
    const int stride = m_land.SamplesPerSide() + 1;
    for (int b = 0; b < stride; ++b) {
      for (int a = 0; a < stride; ++a) m_land.m_heights[static_cast<size_t>(a + b * stride)] = static_cast<float>(a + 100 * b);
    }
    m_renderer.ClearCalls();
    m_renderer.ClearVbWrites();
  }

  // The tiles drawn, in order, from the first vertex of each.
  TileList TilesDrawn() const {
    TileList tiles;
    for (const Draw& draw : Draws(m_renderer)) {
      const std::vector<LineVertex> vertices = draw.Vertices<LineVertex>();
      for (size_t k = 0; k < vertices.size(); k += 25) {
        tiles.emplace_back(static_cast<int>(vertices[k].x / 80.0f), static_cast<int>(vertices[k].y / 80.0f));
      }
    }
    return tiles;
  }
  // One triangle over the square (100, 100) ... (200, 200) at height 10.
  void AddMesh() {
    const CVector vertices[3] = {CVector(100, 100, 10), CVector(200, 100, 10), CVector(200, 200, 10)};
    const uint16_t indices[3] = {0, 1, 2};
    m_land.AddCollisionMesh(7, 3, vertices, 1, indices, CMatrix());
  }

  HeldValue m_clamp{g_Kernel->GetEngineCfg().m_clampCells, 2};
  FakeRenderer m_renderer;
  testing_support::NullApplication m_app;
  Landscape m_land{&m_renderer};
};

TEST_F(Patches, ARectangleCoversTheTilesUnderIt) {
  const struct {
    float x, y, halfWidth, halfHeight;
    TileList tiles;
  } cases[] = {
      {150, 150, 100, 60, {{0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}}},
      // The negative side is truncated toward zero and held to the first column.
      {-50, 630, 60, 60, {{0, 7}, {0, 8}}},
      // Wholly outside: the edge tiles the clamping lands on.
      {-1000, -1000, 10, 10, {{0, 0}}},
      {5000, 40, 10, 10, {{31, 0}}},
      {std::numeric_limits<float>::infinity(), std::nanf(""), 10, 10, {{31, 0}}},
  };
  for (const auto& c : cases) {
    m_renderer.ClearCalls();
    m_renderer.ClearVbWrites();
    m_land.DrawTerrainPatch(c.x, c.y, c.halfWidth, c.halfHeight, 0xFF102030u, 0, 0);
    EXPECT_EQ(TilesDrawn(), c.tiles) << c.x << " " << c.y;
  }
}

TEST_F(Patches, TilesGoInCallsOfClampCellsOverTheirHeights) {
  const TileList tiles = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 4}};
  std::vector<int32_t> ids;
  for (const auto& [tx, ty] : tiles) ids.push_back(tx + 256 * ty);
  // An id outside the map is left out.
  ids.push_back(40);
  m_land.DrawTileList(ids, 0xFF336699u);
  const std::vector<Draw> draws = Draws(m_renderer);
  ASSERT_EQ(draws.size(), 3u);
  const unsigned sizes[3] = {2, 2, 1};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(draws[k].vertexCount, 25 * sizes[k]);
    EXPECT_EQ(draws[k].primitives, 48 * sizes[k] - 3);
  }
  EXPECT_EQ(TilesDrawn(), tiles);
  // Vertex (i, j) of tile (4, 4) lies on sample (16 + i, 16 + j), in the colour.
  const LineVertex v = draws[2].Vertices<LineVertex>()[7];
  EXPECT_FLOAT_EQ(v.x, 20.0f * 18);
  EXPECT_FLOAT_EQ(v.y, 20.0f * 17);
  EXPECT_FLOAT_EQ(v.z, 18.0f + 100.0f * 17);
  EXPECT_EQ(v.colour, 0xFF336699u);
  EXPECT_EQ(m_renderer.CallsNamed("SetIndices")[0].args, std::to_string(m_land.m_patchIb) + "," +
                                                             std::to_string(draws[0].baseVertex));
}

TEST_F(Patches, AMarkOnAModelLeavesTheGroundBeneathAlone) {
  AddMesh();
  const struct {
    int terrainAlways, skipMeshes;
    int triangles;
    size_t tiles;
  } cases[] = {{0, 0, 1, 0}, {1, 1, 0, 8}, {1, 0, 1, 8}, {0, 1, 0, 0}};
  for (const auto& c : cases) {
    m_renderer.ClearCalls();
    m_renderer.ClearVbWrites();
    m_land.DrawTerrainPatch(150, 150, 100, 60, 0xFF00FF00u, c.terrainAlways, c.skipMeshes);
    EXPECT_EQ(m_renderer.Count("DrawPrimitive"), c.triangles) << c.terrainAlways << c.skipMeshes;
    EXPECT_EQ(m_renderer.Count("DrawIndexedPrimitive") * 2, static_cast<int>(c.tiles)) << c.terrainAlways << c.skipMeshes;
  }
  // The triangle is drawn 4 units above its place.
  m_renderer.ClearVbWrites();
  m_land.DrawTerrainPatch(150, 150, 100, 60, 0xFF00FF00u, 0, 0);
  ASSERT_EQ(m_renderer.VbWrites().size(), 1u);
  WorldVertex corner;
  std::memcpy(&corner, m_renderer.VbWrites()[0].bytes.data(), sizeof(corner));
  EXPECT_FLOAT_EQ(corner.z, 14.0f);
  EXPECT_EQ(corner.colour, 0xFF00FF00u);
  // A box that only touches the rectangle's edge counts; one beside it does not.
  m_renderer.ClearCalls();
  m_land.DrawTerrainPatch(50, 150, 50, 10, 0xFF00FF00u, 0, 0);
  EXPECT_EQ(m_renderer.Count("DrawPrimitive"), 1);
  m_renderer.ClearCalls();
  m_land.DrawTerrainPatch(40, 150, 50, 10, 0xFF00FF00u, 0, 0);
  EXPECT_EQ(m_renderer.Count("DrawPrimitive"), 0);
  EXPECT_GT(m_renderer.Count("DrawIndexedPrimitive"), 0);
  // A rectangle that is not a number touches no model.
  for (float nan : {std::nanf(""), -std::nanf("")}) {
    m_renderer.ClearCalls();
    m_land.DrawTerrainPatch(nan, 150, 100, 60, 0xFF00FF00u, 0, 0);
    m_land.DrawTerrainPatch(150, 150, nan, nan, 0xFF00FF00u, 0, 0);
    EXPECT_EQ(m_renderer.Count("DrawPrimitive"), 0);
  }
}

TEST_F(Patches, AProjectedDecalCoversOneRepeatAroundItsCentre) {
  m_land.DrawProjectedTexture(0x80FFFFFFu, CVector(400, 400, 0), CVector(0.01f, 0.02f, 0), 0.5f);
  // 100 x 50 units around (400, 400): x 350 ... 450, y 375 ... 425.
  EXPECT_EQ(TilesDrawn(), (TileList{{4, 4}, {4, 5}, {5, 4}, {5, 5}}));
  const std::vector<std::string> names = m_renderer.Names({"TgEnableSetLinearSt", "DrawIndexedPrimitive", "TgDisable"});
  EXPECT_EQ(names, (std::vector<std::string>{"TgEnableSetLinearSt", "DrawIndexedPrimitive", "DrawIndexedPrimitive",
                                             "TgDisable"}));
  EXPECT_EQ(m_renderer.CallsNamed("TgEnableSetLinearSt")[0].args, "0,0.01,0.02,400,400,0.5,0,0,0,1,1");
  EXPECT_EQ(m_renderer.CallsNamed("TgDisable")[0].args, "0");
  EXPECT_EQ(Draws(m_renderer)[0].Vertices<LineVertex>()[0].colour, 0x80FFFFFFu);
}

TEST_F(Patches, TheLandscapeIsTheItemServersGround) {
  AddMesh();
  SetSceneGround(&m_land);
  // The terrain with the meshes, never the camera map.
  m_land.m_cameraMap[0] = 1000;
  EXPECT_FLOAT_EQ(GroundHeight(30.0f, 10.0f), m_land.HeightFieldAt(30.0f, 10.0f));
  EXPECT_FLOAT_EQ(GroundHeight(190.0f, 110.0f), m_land.GetHeight(190.0f, 110.0f, -1, true));
  DrawGroundPatch(150, 150, 100, 60, 0xFF000000u, 1, 0);
  EXPECT_EQ(m_renderer.Count("DrawPrimitive"), 1);
  EXPECT_EQ(m_renderer.Count("DrawIndexedPrimitive"), 4);
  SetSceneGround(nullptr);
}

TEST(PatchesWithoutLevel, NothingIsDrawnBeforeTheMapsLoad) {
  FakeRenderer renderer;
  testing_support::NullApplication app;
  app.UseRenderer(&renderer);
  Landscape land(&renderer);
  renderer.ClearCalls();
  land.DrawTerrainPatch(100, 100, 50, 50, 0xFFFFFFFFu, 1, 0);
  land.DrawTileList({0, 1, 2}, 0xFFFFFFFFu);
  EXPECT_EQ(renderer.Count("LockVbStreaming"), 0);
  EXPECT_EQ(renderer.Count("DrawIndexedPrimitive"), 0);
}

}  // namespace
