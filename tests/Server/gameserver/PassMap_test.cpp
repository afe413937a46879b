#include "Server/gameserver/PassMap.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/EngineTest.h"

namespace {

using Cell = std::pair<int32_t, int32_t>;

// A grid of unit cells whose corner (0, 0) is at the world origin.
PassMap MakeMap(int32_t columns, int32_t rows) {
  PassMap map;
  map.Init(1.0f, 1.0f, static_cast<float>(columns), static_cast<float>(rows), columns * 0.5f, rows * 0.5f);
  map.Clear();
  return map;
}

// The cells a line visits: a cell belongs to the walk exactly when blocking it alone blocks
// the line. For a monotone 4-connected walk the set fixes the order as well.
std::set<Cell> VisitedCells(PassMap& map, Cell from, Cell to) {
  std::set<Cell> visited;
  for (int32_t row = 0; row < map.GetRows(); ++row) {
    for (int32_t col = 0; col < map.GetColumns(); ++col) {
      map.SetCell(col, row, 200);
      if (map.IsLineBlocked(from.first, from.second, to.first, to.second, 100)) visited.insert({col, row});
      map.SetCell(col, row, 0);
    }
  }
  return visited;
}

struct LineCase {
  const char* name;
  Cell from;
  Cell to;
  std::vector<Cell> walk;
};

class PassMapLine : public testing::TestWithParam<LineCase> {};

TEST_P(PassMapLine, VisitsExactlyTheWalk) {
  const LineCase& c = GetParam();
  PassMap map = MakeMap(8, 8);
  EXPECT_EQ(VisitedCells(map, c.from, c.to), std::set<Cell>(c.walk.begin(), c.walk.end()));
  // Consecutive cells of the expected walk are 4-neighbours, so the set is the sequence.
  for (size_t i = 1; i < c.walk.size(); ++i) {
    EXPECT_EQ(std::abs(c.walk[i].first - c.walk[i - 1].first) + std::abs(c.walk[i].second - c.walk[i - 1].second), 1);
  }
}

// Ties step in y first.
INSTANTIATE_TEST_SUITE_P(
    Walks, PassMapLine,
    testing::Values(
        LineCase{"Diagonal", {0, 0}, {3, 3}, {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 3}}},
        LineCase{"Shallow", {0, 0}, {5, 2}, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {5, 2}}},
        LineCase{"ThreePoints", {2, 2}, {3, 3}, {{2, 2}, {2, 3}, {3, 3}}},
        LineCase{"ThreePointsBack", {3, 3}, {2, 2}, {{3, 3}, {3, 2}, {2, 2}}},
        LineCase{"DiagonalBack", {3, 3}, {0, 0}, {{3, 3}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 0}, {0, 0}}},
        LineCase{"Steep", {1, 0}, {2, 4}, {{1, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 3}, {2, 4}}},
        LineCase{"Horizontal", {6, 5}, {2, 5}, {{6, 5}, {5, 5}, {4, 5}, {3, 5}, {2, 5}}},
        LineCase{"OneCell", {4, 4}, {4, 4}, {{4, 4}}}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(PassMapCells, OutsideReadsBlockedAndWritesAreIgnored) {
  PassMap map = MakeMap(4, 3);
  EXPECT_EQ(map.GetCell(-1, 0), 255);
  EXPECT_EQ(map.GetCell(4, 0), 255);
  EXPECT_EQ(map.GetCell(0, 3), 255);
  map.SetCell(4, 0, 7);
  map.AddCell(-1, 0, 7);
  for (int32_t row = 0; row < 3; ++row) {
    for (int32_t col = 0; col < 4; ++col) EXPECT_EQ(map.GetCell(col, row), 0);
  }
}

TEST(PassMapCells, AddAndSubtractSaturate) {
  PassMap map = MakeMap(2, 2);
  map.SetCell(0, 0, 200);
  map.AddCell(0, 0, 100);
  EXPECT_EQ(map.GetCell(0, 0), 255);
  map.SetCell(1, 0, 50);
  map.SubCell(1, 0, 100);
  EXPECT_EQ(map.GetCell(1, 0), 0);
  map.SetCell(0, 1, 10);
  map.AddCell(0, 1, 5);
  map.SubCell(0, 1, 3);
  EXPECT_EQ(map.GetCell(0, 1), 12);
}

TEST(PassMapCells, RectanglesSaturateOverTheInclusiveCells) {
  PassMap map = MakeMap(6, 6);
  map.SetCell(2, 2, 250);
  map.SetCell(3, 3, 20);
  // Corners in reverse order cover the same cells: columns 1..3, rows 2..4.
  map.AddRect(3.5f, 4.2f, 1.1f, 2.9f, 10);
  std::set<Cell> raised;
  for (int32_t row = 0; row < 6; ++row) {
    for (int32_t col = 0; col < 6; ++col) {
      if (map.GetCell(col, row) > 0) raised.insert({col, row});
    }
  }
  std::set<Cell> expected;
  for (int32_t row = 2; row <= 4; ++row) {
    for (int32_t col = 1; col <= 3; ++col) expected.insert({col, row});
  }
  EXPECT_EQ(raised, expected);
  EXPECT_EQ(map.GetCell(2, 2), 255);
  EXPECT_EQ(map.GetCell(3, 3), 30);
  map.SubRect(1.0f, 2.0f, 3.9f, 4.9f, 25);
  EXPECT_EQ(map.GetCell(2, 2), 230);
  EXPECT_EQ(map.GetCell(3, 3), 5);
  EXPECT_EQ(map.GetCell(1, 4), 0);
  // A rectangle reaching past the border changes only the cells inside.
  map.AddRect(-10.0f, -10.0f, 0.5f, 0.5f, 9);
  EXPECT_EQ(map.GetCell(0, 0), 9);
  EXPECT_EQ(map.GetCell(1, 0), 0);
}

TEST(PassMapGeometry, WorldToCellTruncatesTowardZero) {
  PassMap map;
  // Cells of 2 x 2 over a 10 x 10 box centred on (100, 50): the corner is (95, 45).
  map.Init(2.0f, 2.0f, 10.0f, 10.0f, 100.0f, 50.0f);
  map.Clear();
  EXPECT_EQ(map.GetColumns(), 5);
  EXPECT_EQ(map.GetRows(), 5);
  map.SetCell(0, 0, 9);
  map.SetCell(4, 2, 4);
  EXPECT_EQ(map.GetValueAt(95.5f, 45.5f), 9);
  EXPECT_EQ(map.GetValueAt(94.0f, 45.5f), 9);   // half a cell left still lands in column 0
  EXPECT_EQ(map.GetValueAt(92.0f, 45.5f), 255);  // a cell and a half left is outside
  EXPECT_EQ(map.GetValueAt(104.9f, 49.0f), 4);
  float x = 0.0f, y = 0.0f;
  map.CellCenter(4, 2, &x, &y);
  EXPECT_FLOAT_EQ(x, 104.0f);
  EXPECT_FLOAT_EQ(y, 50.0f);
  map.SetValueAt(x, y, 77);
  EXPECT_EQ(map.GetCell(4, 2), 77);
  EXPECT_EQ(map.WidthToCells(5.9f), 2);
}

TEST(PassMapGeometry, UnusableGeometryGivesAnEmptyMap) {
  testing_support::LogCapture log;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float cases[][6] = {
      {0.0f, 1.0f, 10.0f, 10.0f, 0.0f, 0.0f},        {1.0f, -1.0f, 10.0f, 10.0f, 0.0f, 0.0f},
      {nan, 1.0f, 10.0f, 10.0f, 0.0f, 0.0f},         {1.0f, 1.0f, 1e30f, 10.0f, 0.0f, 0.0f},
      {1e-6f, 1e-6f, 100.0f, 100.0f, 0.0f, 0.0f},    {1.0f, 1.0f, 10.0f, 10.0f, nan, 0.0f},
  };
  for (const auto& c : cases) {
    PassMap map = MakeMap(3, 3);
    map.Init(c[0], c[1], c[2], c[3], c[4], c[5]);
    EXPECT_EQ(map.GetColumns() * map.GetRows(), 0);
    EXPECT_EQ(map.GetCell(0, 0), 255);
    EXPECT_EQ(map.GetValueAt(1.0f, 1.0f), 255);
    EXPECT_FALSE(map.IsLineBlocked(0, 0, 5, 5, 255));
    EXPECT_TRUE(map.IsLineBlocked(0, 0, 5, 5, 254));
  }
  EXPECT_TRUE(log.Contains("PassMap::Init"));
}

TEST(PassMapLines, ThresholdsAndTheBorder) {
  PassMap map = MakeMap(5, 5);
  map.SetCell(2, 0, 100);
  EXPECT_FALSE(map.IsLineBlocked(0, 0, 4, 0, 100));  // blocks only above the threshold
  EXPECT_TRUE(map.IsLineBlocked(0, 0, 4, 0, 99));
  EXPECT_TRUE(map.IsLineBlocked(2, 0, 2, 0, 99));     // a cell to itself tests that cell
  EXPECT_FALSE(map.IsLineBlocked(1, 1, 1, 1, 0));
  // Leaving the grid meets 255, which is above every threshold but 255.
  EXPECT_TRUE(map.IsLineBlocked(1, 1, 9, 1, 254));
  EXPECT_FALSE(map.IsLineBlocked(1, 1, 9, 1, 255));
  EXPECT_FALSE(map.IsLineBlocked(-100000000, 3, 2000000000, -7, 255));
  EXPECT_TRUE(map.IsLineBlocked(1, 1, 2000000000, -2000000000, 254));
}

TEST(PassMapLines, WideLinesTestTheFourShiftsButNotTheCentre) {
  PassMap map = MakeMap(9, 9);
  map.SetCell(4, 4, 255);
  EXPECT_TRUE(map.IsLineBlockedWide(4, 4, 4, 4, 0, 100));
  EXPECT_FALSE(map.IsLineBlockedWide(4, 4, 4, 4, 1, 100));  // the centre line is not tested
  map.SetCell(4, 4, 0);
  for (const Cell& shifted : {Cell{5, 4}, Cell{3, 4}, Cell{4, 5}, Cell{4, 3}}) {
    map.SetCell(shifted.first, shifted.second, 255);
    EXPECT_TRUE(map.IsLineBlockedWide(4, 4, 4, 4, 1, 100)) << shifted.first << "," << shifted.second;
    map.SetCell(shifted.first, shifted.second, 0);
  }
  map.SetCell(4, 2, 255);  // two rows off a line along row 4: only a width of 2 reaches it
  EXPECT_FALSE(map.IsLineBlockedWide(1, 4, 7, 4, 1, 100));
  EXPECT_TRUE(map.IsLineBlockedWide(1, 4, 7, 4, 2, 100));
  // The world form converts the width with the smaller cell side.
  EXPECT_TRUE(map.IsSegmentBlocked(1.5f, 4.5f, 7.5f, 4.5f, 2.5f, 100));
  EXPECT_FALSE(map.IsSegmentBlocked(1.5f, 4.5f, 7.5f, 4.5f, 1.5f, 100));
  // Shifts far past the grid stay in range and read outside.
  EXPECT_TRUE(map.IsLineBlockedWide(1, 1, 2, 2, 2000000000, 254));
}

TEST(PassMapFront, PatternSetSizes) {
  PassMap map;
  const size_t orthogonal[] = {4, 8, 10};
  const size_t diagonal[] = {4, 7, 10};
  for (int32_t k = 0; k < PassMap::kPatternSets; ++k) {
    const size_t reach = static_cast<size_t>(k) + 1;
    const size_t wantOrthogonal = k < 3 ? orthogonal[k] : 2 * reach * reach;
    const size_t wantDiagonal = k < 3 ? diagonal[k] : reach * reach;
    for (int32_t d = 0; d < 4; ++d) EXPECT_EQ(map.GetPatternSet(k)[d].size(), wantOrthogonal) << k << " " << d;
    for (int32_t d = 4; d < 8; ++d) EXPECT_EQ(map.GetPatternSet(k)[d].size(), wantDiagonal) << k << " " << d;
  }
}

TEST(PassMapFront, PatternsFaceTheirDirection) {
  PassMap map;
  // Set 0 of direction 1 (+y) is the cell itself and the three cells ahead in y.
  const std::set<Cell> up = {{0, 0}, {-1, 1}, {0, 1}, {1, 1}};
  std::set<Cell> got;
  for (const PassMap::Offset& o : map.GetPatternSet(0)[1]) got.insert({o.dx, o.dy});
  EXPECT_EQ(got, up);
  // Direction 6 (-1, -1) of set 0: the cell and its three neighbours toward -x and -y.
  const std::set<Cell> downLeft = {{0, 0}, {0, -1}, {-1, 0}, {-1, -1}};
  got.clear();
  for (const PassMap::Offset& o : map.GetPatternSet(0)[6]) got.insert({o.dx, o.dy});
  EXPECT_EQ(got, downLeft);
}

TEST(PassMapFront, RadiusPicksTheSet) {
  PassMap map = MakeMap(40, 40);
  map.SetCell(20, 20, 150);
  // Radius 0 tests the cell itself only.
  EXPECT_TRUE(map.IsFrontBlocked(20, 20, 0, 0, 100));
  EXPECT_FALSE(map.IsFrontBlocked(19, 20, 0, 0, 100));
  // Radius 1 looks one cell ahead, not two.
  EXPECT_TRUE(map.IsFrontBlocked(19, 20, 0, 1, 100));
  EXPECT_FALSE(map.IsFrontBlocked(18, 20, 0, 1, 100));
  EXPECT_FALSE(map.IsFrontBlocked(19, 20, 2, 1, 100));  // behind, facing away
  // Radius 8 uses set 7, which reaches 7 cells; radius 9 and more use it too.
  EXPECT_TRUE(map.IsFrontBlocked(13, 20, 0, 8, 100));
  EXPECT_FALSE(map.IsFrontBlocked(12, 20, 0, 8, 100));
  EXPECT_TRUE(map.IsFrontBlocked(13, 20, 0, 30, 100));
  EXPECT_FALSE(map.IsFrontBlocked(12, 20, 0, 30, 100));
  // Near the border the outside blocks.
  EXPECT_TRUE(map.IsFrontBlocked(1, 5, 2, 2, 254));
}

TEST(PassMapFront, OccupiedAroundLooksAtTheNineCells) {
  PassMap map = MakeMap(6, 6);
  map.SetCell(3, 3, 9);
  EXPECT_TRUE(map.IsOccupiedAround(2.5f, 2.5f, 8));
  EXPECT_FALSE(map.IsOccupiedAround(2.5f, 2.5f, 9));
  EXPECT_FALSE(map.IsOccupiedAround(1.5f, 1.5f, 8));
  EXPECT_TRUE(map.IsOccupiedAround(0.5f, 2.5f, 254));  // column -1 is outside
}

class PassMapRaw : public testing::Test {
 protected:
  std::string Write(const std::string& bytes) {
    m_dir.Write("pass.raw", bytes);
    return m_dir.File("pass.raw");
  }
  testing_support::TempDir m_dir;
};

TEST_F(PassMapRaw, ReadsRowZeroFirst) {
  PassMap map = MakeMap(3, 2);
  EXPECT_TRUE(map.LoadRaw(Write(std::string("\x01\x02\x03\x04\x05\x06", 6)).c_str()));
  EXPECT_EQ(map.GetCell(0, 0), 1);
  EXPECT_EQ(map.GetCell(2, 0), 3);
  EXPECT_EQ(map.GetCell(0, 1), 4);
  EXPECT_EQ(map.GetCell(2, 1), 6);
}

TEST_F(PassMapRaw, MissingFileLeavesTheCells) {
  PassMap map = MakeMap(2, 2);
  map.SetCell(1, 1, 42);
  EXPECT_FALSE(map.LoadRaw(m_dir.File("absent.raw").c_str()));
  EXPECT_EQ(map.GetCell(1, 1), 42);
}

TEST_F(PassMapRaw, ShortFileKeepsTheRestAndSaysSo) {
  testing_support::LogCapture log;
  PassMap map = MakeMap(3, 2);
  map.SetCell(2, 1, 42);
  EXPECT_TRUE(map.LoadRaw(Write(std::string("\x07\x08", 2)).c_str()));
  EXPECT_EQ(map.GetCell(0, 0), 7);
  EXPECT_EQ(map.GetCell(1, 0), 8);
  EXPECT_EQ(map.GetCell(2, 0), 0);
  EXPECT_EQ(map.GetCell(2, 1), 42);
  EXPECT_TRUE(log.Contains("holds 2 bytes for 6 cells"));
}

TEST_F(PassMapRaw, LongFileLoadsWhatFitsAndSaysSo) {
  testing_support::LogCapture log;
  PassMap map = MakeMap(2, 2);
  EXPECT_TRUE(map.LoadRaw(Write(std::string("\x01\x02\x03\x04\x05\x06\x07", 7)).c_str()));
  EXPECT_EQ(map.GetCell(1, 1), 4);
  EXPECT_EQ(map.GetCell(2, 0), 255);
  EXPECT_TRUE(log.Contains("is longer than its 4 cells"));
}

TEST_F(PassMapRaw, BytesInMemoryFollowTheSameRules) {
  testing_support::LogCapture log;
  PassMap map = MakeMap(2, 2);
  const uint8_t bytes[] = {9, 8, 7};
  EXPECT_TRUE(map.LoadRawBytes(bytes, sizeof(bytes), "memory"));
  EXPECT_EQ(map.GetCell(0, 1), 7);
  EXPECT_EQ(map.GetCell(1, 1), 0);
  EXPECT_TRUE(log.Contains("memory holds 3 bytes for 4 cells"));
}

}  // namespace
