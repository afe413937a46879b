// The landscape's ray tests: pick rays against a cell's terrain and the collision meshes, and
// the camera's moves against the boxes of the camera map.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Landscape.h"
#include "engine/scene/vokLevel.h"

namespace {

class LandscapeRays : public ::testing::Test {
 protected:
  void SetUp() override {
    m_land.SetLevel(&m_level);
    m_land.AllocateMaps(2);
  }
  float& H(int x, int y) { return m_land.m_heights[static_cast<size_t>(x + y * 33)]; }
  int16_t& Camera(int tx, int ty) { return m_land.m_cameraMap[static_cast<size_t>(tx + ty * 8)]; }
  // A flat square roof of two triangles at height z over [x0, x1] x [y0, y1], facing up.
  void AddRoof(intptr_t owner, float x0, float y0, float x1, float y1, float z) {
    const CVector corners[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    const uint16_t indices[6] = {0, 1, 3, 1, 2, 3};
    m_land.AddCollisionMesh(owner, 4, corners, 2, indices, CMatrix());
  }

  vokLevel m_level;
  Landscape m_land;
};

TEST_F(LandscapeRays, TriangleTestIsOneSidedAndKeepsNegativeParameters) {
  const CVector a(0, 0, 0), b(10, 0, 0), c(0, 10, 0);
  float t = 0, u = 0, v = 0;
  ASSERT_TRUE(IntersectTriangle(CVector(2, 3, 10), CVector(0, 0, -1), a, b, c, t, u, v));
  EXPECT_FLOAT_EQ(t, 10.0f);
  EXPECT_FLOAT_EQ(u, 0.2f);
  EXPECT_FLOAT_EQ(v, 0.3f);
  EXPECT_FALSE(IntersectTriangle(CVector(2, 3, -10), CVector(0, 0, 1), a, b, c, t, u, v));
  EXPECT_FALSE(IntersectTriangle(CVector(2, 3, 10), CVector(1, 0, 0), a, b, c, t, u, v));
  // Below the triangle looking down: met behind the origin.
  ASSERT_TRUE(IntersectTriangle(CVector(2, 3, -4), CVector(0, 0, -1), a, b, c, t, u, v));
  EXPECT_FLOAT_EQ(t, -4.0f);
}

TEST_F(LandscapeRays, StraightDownHitsTheSquareBelowAndStraightUpNothing) {
  H(1, 1) = 5;
  float t = 0;
  ASSERT_TRUE(m_land.IntersectCellTerrain(t, 0, 0, CVector(30, 30, 100), CVector(0, 0, -1)));
  // The square (1, 1) with one corner at 5, split from (2, 1) to (1, 2): the centre lies on the
  // diagonal, between two samples at 0.
  EXPECT_NEAR(t, 100.0f, 1e-3f);
  EXPECT_FALSE(m_land.IntersectCellTerrain(t, 0, 0, CVector(30, 30, -100), CVector(0, 0, 1)));
  EXPECT_EQ(t, -1.0f);
}

TEST_F(LandscapeRays, CellTestReachesTheFirstRowAndColumnOfItsNeighbours) {
  float t = 0;
  // Straight down onto square (16, 3), which belongs to cell (1, 0).
  EXPECT_TRUE(m_land.IntersectCellTerrain(t, 0, 0, CVector(330, 70, 50), CVector(0, 0, -1)));
  EXPECT_FALSE(m_land.IntersectCellTerrain(t, 0, 0, CVector(350, 70, 50), CVector(0, 0, -1)));
}

// A ridge over rows 8 to 10 (y 160 to 200, height 100). The ray from the north comes down onto
// the ridge's north slope, and its line goes on to the flat ground at y < 90, which the scan
// (rows from the south) meets first.
TEST_F(LandscapeRays, TerrainKeepsTheNearestHitInFrontOfTheOrigin) {
  for (int x = 0; x <= 32; ++x) {
    for (int y = 0; y <= 32; ++y) H(x, y) = y >= 8 && y <= 10 ? 100.0f : 0.0f;
  }
  const CVector origin(100, 300, 160);
  const CVector direction = CVector(0, -1, -0.75f).normalized();
  float t = 0;
  ASSERT_TRUE(m_land.IntersectCellTerrain(t, 0, 0, origin, direction));
  const CVector hit = origin + direction * t;
  EXPECT_NEAR(hit.y, 1165.0f / 5.75f, 0.05f);
  EXPECT_GT(hit.z, 80.0f);

  // A ray that starts below a slope behind it never reports that slope.
  EXPECT_FALSE(m_land.IntersectCellTerrain(t, 0, 0, CVector(100, 100, -50), CVector(0, 0, -1)));
}

TEST_F(LandscapeRays, MeshesAndTerrainGiveTheNearerHitAndMeshesWinTies) {
  AddRoof(1, 0, 0, 40, 40, 5);
  float t = 0;
  // Terrain at 0 from z = 10: terrain 10, roof 5.
  ASSERT_TRUE(m_land.IntersectCell(t, 0, 0, CVector(10, 10, 10), CVector(0, 0, -1), true));
  EXPECT_FLOAT_EQ(t, 5.0f);
  ASSERT_TRUE(m_land.IntersectCell(t, 0, 0, CVector(10, 10, 10), CVector(0, 0, -1), false));
  EXPECT_FLOAT_EQ(t, 10.0f);
  // Beneath the roof, looking down: the roof lies behind, only the terrain counts.
  ASSERT_TRUE(m_land.IntersectCell(t, 0, 0, CVector(10, 10, 4), CVector(0, 0, -1), true));
  EXPECT_FLOAT_EQ(t, 4.0f);
  // A roof at the terrain's height: the tie goes to the mesh, with the same value.
  AddRoof(2, 100, 100, 140, 140, 0);
  ASSERT_TRUE(m_land.IntersectCell(t, 0, 0, CVector(120, 120, 7), CVector(0, 0, -1), true));
  EXPECT_FLOAT_EQ(t, 7.0f);
}

TEST_F(LandscapeRays, NearestMeshTriangleWinsOverTheFirstInIndexOrder) {
  const CVector corners[6] = {{0, 0, 1}, {10, 0, 1}, {0, 10, 1}, {0, 0, 8}, {10, 0, 8}, {0, 10, 8}};
  const uint16_t indices[6] = {0, 1, 2, 3, 4, 5};
  m_land.AddCollisionMesh(1, 6, corners, 2, indices, CMatrix());
  float t = 0;
  ASSERT_TRUE(m_land.IntersectCell(t, 0, 0, CVector(2, 2, 10), CVector(0, 0, -1), true));
  EXPECT_FLOAT_EQ(t, 2.0f);
}

struct CameraMove {
  const char* name;
  CVector from;
  CVector to;
  bool checkHeight;
  bool stopped;
  CVector expected;
};

class CameraBoxes : public LandscapeRays, public ::testing::WithParamInterface<CameraMove> {};

// Tile (1, 1) holds a box of top 100 x 0.3 = 30 over x and y in [80, 160].
TEST_P(CameraBoxes, StopJustOutsideTheFirstWallCrossed) {
  Camera(1, 1) = 100;
  Camera(6, 6) = -32768;
  const CameraMove& move = GetParam();
  CVector to = move.to;
  EXPECT_EQ(m_land.TraceRay(move.from, to, move.checkHeight), move.stopped);
  EXPECT_NEAR(to.x, move.expected.x, 1e-3f);
  EXPECT_NEAR(to.y, move.expected.y, 1e-3f);
  EXPECT_NEAR(to.z, move.expected.z, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, CameraBoxes,
    ::testing::Values(
        CameraMove{"NorthIntoTheBox", {100, 40, 10}, {100, 140, 10}, true, true, {100, 79.99f, 10}},
        CameraMove{"AboveTheBox", {100, 40, 40}, {100, 140, 40}, true, false, {100, 140, 40}},
        CameraMove{"AboveTheBoxWithoutHeightCheck", {100, 40, 40}, {100, 140, 40}, false, true, {100, 79.99f, 40}},
        CameraMove{"WestIntoTheBox", {200, 100, 10}, {120, 100, 10}, true, true, {160.01f, 100, 10}},
        CameraMove{"SouthIntoTheBox", {100, 200, 10}, {100, 120, 10}, true, true, {100, 160.01f, 10}},
        CameraMove{"EastIntoTheBox", {40, 100, 10}, {120, 100, 10}, true, true, {79.99f, 100, 10}},
        CameraMove{"DownOntoTheTop", {120, 120, 60}, {120, 120, 10}, false, false, {120, 120, 10}},
        CameraMove{"FarFromAnyBox", {500, 500, 10}, {560, 520, 10}, true, false, {560, 520, 10}},
        CameraMove{"MostNegativeValueIsNoBox", {470, 470, 10}, {540, 540, 10}, true, false, {540, 540, 10}},
        CameraMove{"FarOutsideTheLevel", {-1e30f, 5, 10}, {1e30f, 5, 10}, true, false, {1e30f, 5, 10}}),
    [](const ::testing::TestParamInfo<CameraMove>& info) { return std::string(info.param.name); });

}  // namespace
