// The landscape's height queries, collision meshes, normals and cell bounds over maps set up
// in memory.

#include "engine/scene/Landscape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/scene/vokLevel.h"
#include "support/FakeRenderer.h"

namespace {

// A level of one scene cell: S = 16 samples, M = 4 tiles per side.
class OneCellLandscape : public ::testing::Test {
 protected:
  void SetUp() override {
    m_land.SetLevel(&m_level);
    m_land.AllocateMaps(1);
  }
  float& H(int x, int y) { return m_land.m_heights[static_cast<size_t>(x + y * 17)]; }
  int16_t& Camera(int tx, int ty) { return m_land.m_cameraMap[static_cast<size_t>(tx + ty * 4)]; }
  int16_t& Water(int tx, int ty) { return m_land.m_waterMap[static_cast<size_t>(tx + ty * 4)]; }

  vokLevel m_level;
  Landscape m_land;
};

struct HeightCase {
  const char* name;
  float x, y;
  float expected;
};

class HeightFieldAt : public OneCellLandscape, public ::testing::WithParamInterface<HeightCase> {};

// Samples (1, 1) = 10, (2, 1) = 20, (1, 2) = 40, (2, 2) = 60, (0, 1) = 4; the rest 0.
TEST_P(HeightFieldAt, InterpolatesOverTheSquaresTwoTriangles) {
  H(1, 1) = 10;
  H(2, 1) = 20;
  H(1, 2) = 40;
  H(2, 2) = 60;
  H(0, 1) = 4;
  EXPECT_NEAR(m_land.HeightFieldAt(GetParam().x, GetParam().y), GetParam().expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Points, HeightFieldAt,
    ::testing::Values(HeightCase{"ExactSample", 20, 20, 10}, HeightCase{"ExactFarSample", 40, 40, 60},
                      // On the diagonal from (2, 1) to (1, 2): the mean of those two samples.
                      HeightCase{"SquareCentre", 30, 30, 30},
                      // Near triangle: 10 + 0.25 x (40 - 10) + 0.25 x (20 - 10).
                      HeightCase{"NearTriangle", 25, 25, 20},
                      // Far triangle: 60 + (20 - 60) x 0.25 + (40 - 60) x 0.25.
                      HeightCase{"FarTriangle", 35, 35, 45},
                      // Truncation toward zero keeps column 0 with fx = -0.5, on row 1.
                      HeightCase{"NegativeXUsesFirstColumn", -10, 20, 4 + (-0.5f) * (10 - 4)},
                      HeightCase{"FarEdgeIsOutside", 320, 20, 0}, HeightCase{"NegativeYOutside", 20, -21, 0}),
    [](const ::testing::TestParamInfo<HeightCase>& info) { return std::string(info.param.name); });

TEST(LandscapeEmpty, AnswersZeroWithoutMaps) {
  Landscape land;
  EXPECT_EQ(land.HeightFieldAt(100, 100), 0.0f);
  EXPECT_EQ(land.GetGridHeight(0, 0), 0.0f);
  EXPECT_EQ(land.GetHeight(100, 100, -1, false), 0.0f);
  EXPECT_EQ(land.GetFogOfWar(10, 10), 0);
  EXPECT_FALSE(land.CellHasWater(0, 0));
}

TEST_F(OneCellLandscape, CameraMapRaisesTheGroundUnlessSkipped) {
  H(5, 5) = 12;
  Camera(1, 1) = 100;
  // Tile (1, 1) covers 80 to 160; the box is 100 x 0.3 = 30 high.
  EXPECT_FLOAT_EQ(m_land.GetHeight(100, 100, -1, false), 30.0f);
  EXPECT_FLOAT_EQ(m_land.GetHeight(100, 100, -1, true), 12.0f);
  H(5, 5) = 50;
  EXPECT_FLOAT_EQ(m_land.GetHeight(100, 100, -1, false), 50.0f);
  // Outside the map there is no box and no terrain.
  EXPECT_FLOAT_EQ(m_land.GetHeight(-100, 100, -1, false), 0.0f);
}

// A square of two upward-facing triangles, 100 units wide, lifted to z = 50.
void AddRoof(Landscape& land, intptr_t owner, float z) {
  static const CVector kCorners[4] = {CVector(0, 0, 0), CVector(100, 0, 0), CVector(0, 100, 0), CVector(100, 100, 0)};
  static const uint16_t kIndices[6] = {0, 1, 2, 1, 3, 2};
  land.AddCollisionMesh(owner, 4, kCorners, 2, kIndices, CMatrix::Translation(0, 0, z));
}

TEST_F(OneCellLandscape, CollisionMeshesRaiseTheGroundExceptTheirOwners) {
  AddRoof(m_land, 7, 50);
  EXPECT_FLOAT_EQ(m_land.GetHeight(30, 30, -1, true), 50.0f);
  EXPECT_FLOAT_EQ(m_land.GetHeight(30, 30, 7, true), 0.0f);
  // Beside the roof nothing raises the ground.
  EXPECT_FLOAT_EQ(m_land.GetHeight(150, 30, -1, true), 0.0f);
}

TEST_F(OneCellLandscape, RemovingAMeshTakesTheFirstOfItsOwner) {
  AddRoof(m_land, 7, 50);
  AddRoof(m_land, 7, 80);
  AddRoof(m_land, 9, 20);
  m_land.RemoveCollisionMesh(7);
  EXPECT_EQ(m_land.CollisionMeshCount(), 2u);
  EXPECT_FLOAT_EQ(m_land.GetHeight(30, 30, 9, true), 80.0f);
  m_land.RemoveCollisionMesh(-1);
  EXPECT_EQ(m_land.CollisionMeshCount(), 0u);
}

TEST(CollisionMeshTest, IndicesPastTheVerticesDropTheirTriangle) {
  const CVector corners[3] = {CVector(0, 0, 0), CVector(10, 0, 0), CVector(0, 10, 0)};
  const uint16_t indices[6] = {0, 1, 9, 0, 1, 2};
  CollisionMesh mesh(1, 3, corners, 2, indices, CMatrix());
  EXPECT_EQ(mesh.indices.size(), 3u);
  EXPECT_FLOAT_EQ(mesh.IntersectRay(CVector(2, 2, 10), CVector(0, 0, -1)), 10.0f);
  // From below the triangle faces away and is never hit.
  EXPECT_FLOAT_EQ(mesh.IntersectRay(CVector(2, 2, -10), CVector(0, 0, 1)), -1.0f);
}

TEST_F(OneCellLandscape, GridHeightIsTheTilesWaterAndZeroOutside) {
  Water(2, 1) = 100;
  EXPECT_FLOAT_EQ(m_land.GetGridHeight(2, 1), 30.0f);
  EXPECT_FLOAT_EQ(m_land.GetGridHeight(-1, 0), 0.0f);
  EXPECT_FLOAT_EQ(m_land.GetGridHeight(4, 0), 0.0f);
}

TEST_F(OneCellLandscape, WaterLevelIsTheMostCommonWaterHeightSmallerOnTies) {
  for (int i = 0; i < 5; ++i) m_land.m_waterMap[static_cast<size_t>(i)] = 100;
  for (int i = 5; i < 10; ++i) m_land.m_waterMap[static_cast<size_t>(i)] = 50;
  m_level.m_waterLevel = 99;
  m_land.RebuildCellBounds();
  EXPECT_FLOAT_EQ(m_level.m_waterLevel, 15.0f);

  m_land.m_waterMap.assign(16, 0);
  m_land.RebuildCellBounds();
  EXPECT_FLOAT_EQ(m_level.m_waterLevel, 0.0f);
}

TEST_F(OneCellLandscape, BoundsArePaddedBySixtyFour) {
  H(0, 0) = 0;
  H(1, 0) = 50;
  H(2, 0) = 100;
  m_land.RebuildCellBounds();
  float low = 0, high = 0;
  m_land.GetTileHeightRange(low, high, 0, 0);
  EXPECT_FLOAT_EQ(high, 164.0f);
  EXPECT_FLOAT_EQ(low, -64.0f);
}

TEST_F(OneCellLandscape, SceneCellsHoldTheWaterOfTheirTiles) {
  Water(3, 2) = 40;
  m_land.RebuildCellBounds();
  EXPECT_TRUE(m_land.CellHasWater(0, 0));
  EXPECT_FALSE(m_land.CellHasWater(1, 0));
  float box[6] = {0, 0, 0, 320, 320, 0};
  m_land.GetBoxHeightRange(box, 0);
  // The water surface (12) lies within the cell's padded range; the box reaches 320 above.
  EXPECT_FLOAT_EQ(box[2], -64.0f);
  EXPECT_FLOAT_EQ(box[5], 64.0f + 320.0f);
}

TEST(LandscapeBounds, BoxRangeFoldsTheCellsUnderIt) {
  vokLevel level;
  Landscape land;
  land.SetLevel(&level);
  land.AllocateMaps(2);
  land.m_heights[static_cast<size_t>(20 + 3 * 33)] = 90;  // in cell (1, 0)
  land.RebuildCellBounds();
  float box[6] = {0, 0, 0, 640, 320, 0};
  land.GetBoxHeightRange(box, 10);
  EXPECT_FLOAT_EQ(box[2], -64.0f);
  EXPECT_FLOAT_EQ(box[5], 154.0f + 330.0f);
  // A box narrower than a cell covers none.
  float thin[6] = {0, 0, 0, 300, 320, 0};
  land.GetBoxHeightRange(thin, 0);
  EXPECT_FLOAT_EQ(thin[2], 999999.0f);
  EXPECT_FLOAT_EQ(thin[5], -999999.0f + 320.0f);
}

void ExpectLandscapeVector(const CVector& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-4f);
  EXPECT_NEAR(v.y, y, 1e-4f);
  EXPECT_NEAR(v.z, z, 1e-4f);
}

TEST_F(OneCellLandscape, NormalsAreThoseOfTheSurfaceAtTheirOwnSample) {
  m_land.UpdateNormals(0, 0, 17, 17);
  ExpectLandscapeVector(m_land.ComputeNormal(100, 100), 0, 0, 1);
  // Ground rising 20 units per sample along x from column 8 on; flat before.
  for (int y = 0; y <= 16; ++y) {
    for (int x = 8; x <= 16; ++x) H(x, y) = 20.0f * static_cast<float>(x - 8);
  }
  m_land.UpdateNormals(0, 0, 17, 17);
  ExpectLandscapeVector(m_land.m_normals[static_cast<size_t>(10 + 5 * 17)], -0.7071f, 0, 0.7071f);
  // Column 7 meets only flat triangles: the slope starts at 8.
  ExpectLandscapeVector(m_land.m_normals[static_cast<size_t>(7 + 5 * 17)], 0, 0, 1);
  ExpectLandscapeVector(m_land.ComputeNormal(-30, 0), 0, 0, 0);
}

// Coordinates no integer holds stand off the map: every query answers as it does there.
TEST_F(OneCellLandscape, CoordinatesThatAreNotNumbersOrLieFarAwayAnswerAsOffTheMap) {
  H(1, 1) = 10.0f;
  Camera(0, 0) = 1;
  const float nan = std::nanf("");
  const float inf = INFINITY;
  const float values[] = {nan, inf, -inf, 1e12f, -1e12f};
  for (float v : values) {
    EXPECT_EQ(m_land.GetHeight(v, 30.0f, -1, false), 0.0f) << v;
    EXPECT_EQ(m_land.GetHeight(30.0f, v, -1, true), 0.0f) << v;
    ExpectLandscapeVector(m_land.ComputeNormal(v, 0.0f), 0, 0, 0);
    float box[6] = {v, 0.0f, 0.0f, 100.0f, v, 0.0f};
    m_land.GetBoxHeightRange(box, 0);
    float far[6] = {-v, -v, 0.0f, v, v, 0.0f};
    m_land.GetBoxHeightRange(far, 0);
  }
}

TEST_F(OneCellLandscape, NormalsAtTheEdgesDoNotWrapRound) {
  // A cliff along column 0 must not tilt the normals of the far edge.
  for (int y = 0; y <= 16; ++y) H(0, y) = 500;
  m_land.UpdateNormals(0, 0, 17, 17);
  for (int y = 0; y <= 16; ++y) {
    ExpectLandscapeVector(m_land.m_normals[static_cast<size_t>(16 + y * 17)], 0, 0, 1);
    ExpectLandscapeVector(m_land.m_normals[static_cast<size_t>(15 + y * 17)], 0, 0, 1);
  }
  const CVector corner = m_land.m_normals[0];
  EXPECT_NEAR(std::sqrt(corner.x * corner.x + corner.y * corner.y + corner.z * corner.z), 1.0f, 1e-4f);
}

TEST(LandscapeBuffers, MadeWithTheRendererAndReleasedWithTheLandscape) {
  FakeRenderer renderer;
  {
    Landscape land(&renderer);
    EXPECT_GE(land.m_patchIb, 0);
    EXPECT_GE(land.m_patchVb, 0);
    EXPECT_GE(land.m_smallPatchIb, 0);
    EXPECT_GE(land.m_smallPatchVb, 0);
  }
  EXPECT_EQ(renderer.Count("ReleaseIb"), 2);
  EXPECT_EQ(renderer.Count("ReleaseVb"), 2);
}

TEST_F(OneCellLandscape, ACloneIsEmpty) {
  AddRoof(m_land, 7, 50);
  Object* clone = m_land.Clone();
  auto* copy = dynamic_cast<Landscape*>(clone);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->m_heights.empty());
  EXPECT_EQ(copy->CollisionMeshCount(), 0u);
  EXPECT_EQ(copy->GetLevel(), nullptr);
  delete clone;
}

TEST(LandscapeReset, WantsTheReflectionAgain) {
  Landscape land;
  EXPECT_EQ(land.m_reflectionWanted, 0);
  land.OnDeviceReset();
  EXPECT_EQ(land.m_reflectionWanted, 1);
}

}  // namespace
