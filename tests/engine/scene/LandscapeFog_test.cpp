// The fog of war: the falloff disc, reveals around a point and the query by world position.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/scene/Landscape.h"

namespace {

// Two scene cells per side: F = 9 fog cells of 80 units.
class Fog : public ::testing::Test {
 protected:
  void SetUp() override { m_land.AllocateMaps(2); }
  uint8_t Cell(int i, int j) const { return m_land.m_fogOfWar[static_cast<size_t>(i + j * 9)]; }
  int Revealed() const {
    int count = 0;
    for (uint8_t value : m_land.m_fogOfWar) count += value != 0;
    return count;
  }
  Landscape m_land;
};

TEST(FogFalloff, IsAFullDiscOfRadiusTwentyFadingToThirtyTwo) {
  Landscape land;
  auto at = [&land](int a, int b) { return land.m_visibilityFalloff[(a + 32) * 64 + (b + 32)]; };
  EXPECT_EQ(at(0, 0), 255 << 16);
  EXPECT_EQ(at(19, 0), 255 << 16);
  EXPECT_EQ(at(-32, -32), 0);
  EXPECT_EQ(at(26, 0), static_cast<int32_t>(6.0f * 255.0f * (1.0f / 12.0f) * 65536.0f));
  EXPECT_EQ(at(0, 31), static_cast<int32_t>(1.0f * 255.0f * (1.0f / 12.0f) * 65536.0f));
}

TEST_F(Fog, ARadiusBelowFourRevealsNothing) {
  m_land.RevealFogOfWar(16, 16, 3);
  EXPECT_EQ(Revealed(), 0);
}

TEST_F(Fog, RevealsTheBlockAroundThePointFullAtItsCentre) {
  // The point (16, 16) in samples is fog cell (4, 4), on a cell corner: no offset.
  m_land.RevealFogOfWar(16, 16, 8);
  // r = 2: the 4 x 4 cells from (2, 2) to (5, 5); the first row and column read table entry 0.
  EXPECT_EQ(Cell(2, 2), 0);
  EXPECT_EQ(Cell(4, 4), 255);
  // Table entry (48, 48) lies sqrt(512) from the centre: (32 - 22.6) x 255 / 12.
  EXPECT_EQ(Cell(5, 5), 199);
  EXPECT_EQ(Cell(6, 6), 0);
  EXPECT_EQ(Cell(1, 4), 0);
}

TEST_F(Fog, ALaterSmallerRevealNeverLowersACell) {
  m_land.RevealFogOfWar(16, 16, 40);
  const std::vector<uint8_t> before = m_land.m_fogOfWar;
  m_land.RevealFogOfWar(17, 15, 8);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_GE(m_land.m_fogOfWar[i], before[i]) << i;
}

TEST_F(Fog, AtTheEdgeOnlyTheCellsInsideAreRevealed) {
  m_land.RevealFogOfWar(0, 0, 40);
  EXPECT_EQ(Cell(0, 0), 255);
  EXPECT_GT(Revealed(), 0);
}

TEST_F(Fog, QueryReadsTheCellUnderAWorldPoint) {
  m_land.m_fogOfWar[0] = 77;
  m_land.m_fogOfWar[8 + 8 * 9] = 12;
  EXPECT_EQ(m_land.GetFogOfWar(79.9f, 0), 77);
  EXPECT_EQ(m_land.GetFogOfWar(-0.5f, 10), 0);
  EXPECT_EQ(m_land.GetFogOfWar(80.0f * 9, 10), 0);
  EXPECT_EQ(m_land.GetFogOfWar(80.0f * 9 - 1, 80.0f * 9 - 1), 12);
}

// Points no integer holds, or that lie far off the map, reveal and read nothing, however large
// the radius; a large radius at a point on the map walks only the map's cells.
TEST_F(Fog, PointsThatAreNotNumbersOrLieFarOffTheMapRevealNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float x, y;
  } points[] = {{nan, 16}, {16, nan}, {inf, 16}, {-inf, -inf}, {1e12f, 0}, {0, -1e12f}};
  for (const auto& p : points) {
    m_land.RevealFogOfWar(p.x, p.y, 8);
    m_land.RevealFogOfWar(p.x, p.y, INT_MAX);
    EXPECT_EQ(m_land.GetFogOfWar(p.x * 20.0f, p.y * 20.0f), 0) << p.x << " " << p.y;
  }
  EXPECT_EQ(Revealed(), 0);
  m_land.RevealFogOfWar(16, 16, 400);
  EXPECT_EQ(Revealed(), 81);
}

}  // namespace
