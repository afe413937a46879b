#include "Server/gameserver/GPathSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PathTestSupport.h"
#include "Server/gameserver/PassMap.h"

namespace {

using path_test::CountingClock;
using path_test::InitUnitMap;
using path_test::Points;
using path_test::SamePoints;

constexpr uint32_t kUnlimitedSearch = 0xFFFFFFFFu;
constexpr uint8_t kTroopThreshold = 254;

// Runs a GLOBAL search to its end, one Advance per call; the number of calls it took.
int RunGlobal(GPathSearch& search, uint32_t budgetMs) {
  int calls = 0;
  while (search.IsSearching()) {
    search.Advance(budgetMs);
    ++calls;
  }
  return calls;
}

// 256 x 256 cells with a wall down column 128, open only at row 200.
class GlobalWall : public testing::Test {
 protected:
  void SetUp() override {
    InitUnitMap(m_map, 256, 256);
    for (int32_t row = 0; row < 256; ++row) {
      if (row != 200) m_map.SetCell(128, row, 255);
    }
  }
  std::vector<CVector2> Search(uint32_t budgetMs, int* calls) {
    GPathSearch search;
    search.SetClock(m_clock.Get());
    search.Start(&m_map, 10.5f, 10.5f, 245.5f, 20.5f, 0.0f, kTroopThreshold);
    EXPECT_TRUE(search.IsSearching());
    *calls = RunGlobal(search, budgetMs);
    EXPECT_EQ(search.GetResult(), GPathSearch::RESULT_REACHED);
    return Points(search);
  }

  PassMap m_map;
  CountingClock m_clock;
};

TEST_F(GlobalWall, BudgetSpreadOverCallsGivesTheUnlimitedPath) {
  int unlimitedCalls = 0;
  int budgetCalls = 0;
  const std::vector<CVector2> unlimited = Search(kUnlimitedSearch, &unlimitedCalls);
  const std::vector<CVector2> spread = Search(1, &budgetCalls);
  EXPECT_EQ(unlimitedCalls, 1);
  EXPECT_GT(budgetCalls, 100);
  EXPECT_TRUE(SamePoints(spread, unlimited));
  ASSERT_GE(unlimited.size(), 3u);
  EXPECT_FLOAT_EQ(unlimited.front().x, 10.5f);
  EXPECT_FLOAT_EQ(unlimited.back().x, 245.5f);
  EXPECT_FLOAT_EQ(unlimited.back().y, 20.5f);
  // The path goes through the gap: some point lies near (128.5, 200.5).
  bool throughGap = false;
  for (const CVector2& p : unlimited) throughGap |= std::fabs(p.x - 128.5f) < 1.5f && std::fabs(p.y - 200.5f) < 1.5f;
  EXPECT_TRUE(throughGap);
}

TEST(GlobalSearch, WalledOffGoalStaysOpenWhileShortOfTimeThenEndsEmpty) {
  PassMap map;
  InitUnitMap(map, 64, 64);
  for (int32_t i = 40; i <= 50; ++i) {
    map.SetCell(i, 40, 254);
    map.SetCell(i, 50, 254);
    map.SetCell(40, i, 254);
    map.SetCell(50, i, 254);
  }
  CountingClock clock;
  GPathSearch search;
  search.SetClock(clock.Get());
  search.Start(&map, 2.5f, 2.5f, 45.5f, 45.5f, 0.0f, kTroopThreshold);
  search.Advance(1);
  EXPECT_TRUE(search.IsSearching());
  search.Advance(0);  // no time at all: no work either
  EXPECT_TRUE(search.IsSearching());
  EXPECT_GT(RunGlobal(search, 5), 1);
  EXPECT_EQ(search.GetPointCount(), 0u);
}

TEST(GlobalSearch, StepCostsAreTheEnteredValuePlusTenOrFourteen) {
  // Start (0, 0), goal (2, 0) on 3 x 2 cells: straight through (1, 0) costs v + 10 + 10,
  // around over (1, 1) costs 14 + 14. The smoothed middle point shows the route.
  struct Case {
    uint8_t value;
    bool around;
  };
  for (const Case c : {Case{7, false}, Case{9, true}, Case{254, true}, Case{253, true}}) {
    PassMap map;
    InitUnitMap(map, 3, 2);
    map.SetCell(1, 0, c.value);
    GPathSearch search;
    search.Start(&map, 0.5f, 0.5f, 2.5f, 0.5f, 0.0f, kTroopThreshold);
    RunGlobal(search, kUnlimitedSearch);
    const std::vector<CVector2> points = Points(search);
    ASSERT_GE(points.size(), 3u) << int(c.value);
    EXPECT_EQ(points[1].y > 0.6f, c.around) << int(c.value);
  }
}

TEST(GlobalSearch, StraightensOpenGroundOntoTheSegment) {
  PassMap map;
  InitUnitMap(map, 64, 64);
  GPathSearch search;
  search.Start(&map, 5.5f, 5.5f, 50.5f, 40.5f, 0.0f, kTroopThreshold);
  RunGlobal(search, kUnlimitedSearch);
  const std::vector<CVector2> points = Points(search);
  ASSERT_GT(points.size(), 2u);
  for (const CVector2& p : points) {
    // Distance from the line through start and goal.
    const float cross = (p.x - 5.5f) * (40.5f - 5.5f) - (p.y - 5.5f) * (50.5f - 5.5f);
    EXPECT_NEAR(cross / std::hypot(45.0f, 35.0f), 0.0f, 1e-3f);
  }
  EXPECT_EQ(points.front().x, 5.5f);
  EXPECT_EQ(points.back().y, 40.5f);
}

TEST(GlobalSearch, SmoothingAveragesInnerPointsAndKeepsTheEnds) {
  // A path forced around a corner: straightening cannot move it, smoothing rounds it.
  PassMap map;
  InitUnitMap(map, 5, 5);
  for (int32_t row = 0; row < 4; ++row) map.SetCell(1, row, 255);  // wall with the gap at row 4
  GPathSearch search;
  search.Start(&map, 0.5f, 0.5f, 2.5f, 0.5f, 0.0f, kTroopThreshold);
  RunGlobal(search, kUnlimitedSearch);
  const std::vector<CVector2> points = Points(search);
  ASSERT_GE(points.size(), 5u);
  EXPECT_EQ(points.front().x, 0.5f);
  EXPECT_EQ(points.front().y, 0.5f);
  EXPECT_EQ(points.back().x, 2.5f);
  EXPECT_EQ(points.back().y, 0.5f);
  // The raw path turns at (0.5, 4.5) and (2.5, 4.5); the window pulls the turn inward.
  float highest = 0.0f;
  for (const CVector2& p : points) highest = std::max(highest, p.y);
  EXPECT_LT(highest, 4.5f);
  EXPECT_GT(highest, 2.0f);
}

struct CornerCase {
  const char* name;
  bool local;
};

class NoCornerCutting : public testing::TestWithParam<CornerCase> {};

// A diagonal wall of single cells from (0, 10) to (10, 0): only diagonal steps between its
// cells could cross it.
TEST_P(NoCornerCutting, DiagonalWallHolds) {
  PassMap map;
  InitUnitMap(map, 11, 11);
  for (int32_t i = 0; i <= 10; ++i) map.SetCell(i, 10 - i, 255);
  GPathSearch search;
  if (GetParam().local) {
    search.StartInArea(&map, 0.5f, 0.5f, 10.5f, 10.5f, 0.0f, 0.0f, 11.0f, 11.0f, 0.0f, 100);
    search.Step(kUnlimitedSearch);
    EXPECT_EQ(search.GetResult(), GPathSearch::RESULT_EXHAUSTED);
    // Cells on the start's side have col + row <= 9, centres summing to at most 10.
    for (const CVector2& p : Points(search)) EXPECT_LE(p.x + p.y, 10.0f);
  } else {
    search.Start(&map, 0.5f, 0.5f, 10.5f, 10.5f, 0.0f, kTroopThreshold);
    RunGlobal(search, kUnlimitedSearch);
    EXPECT_EQ(search.GetPointCount(), 0u);
  }
  EXPECT_FALSE(search.IsSearching());
}

INSTANTIATE_TEST_SUITE_P(Modes, NoCornerCutting, testing::Values(CornerCase{"Local", true}, CornerCase{"Global", false}),
                         [](const testing::TestParamInfo<CornerCase>& info) { return std::string(info.param.name); });

TEST(PathStart, SameCellGivesTheTwoExactPointsWithoutSearching) {
  PassMap map;
  InitUnitMap(map, 8, 8);
  for (bool local : {false, true}) {
    GPathSearch search;
    if (local) {
      search.StartInArea(&map, 3.2f, 3.3f, 3.8f, 3.9f, 0.0f, 0.0f, 8.0f, 8.0f, 0.0f, 100);
    } else {
      search.Start(&map, 3.2f, 3.3f, 3.8f, 3.9f, 0.0f, kTroopThreshold);
    }
    EXPECT_FALSE(search.IsSearching());
    const std::vector<CVector2> points = Points(search);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, 3.2f);
    EXPECT_EQ(points[1].y, 3.9f);
  }
}

TEST(PathStart, OutsideTheGridOrAreaGivesNothing) {
  PassMap map;
  InitUnitMap(map, 8, 8);
  GPathSearch search;
  search.Start(&map, -3.0f, 2.0f, 5.0f, 5.0f, 0.0f, kTroopThreshold);
  EXPECT_FALSE(search.IsSearching());
  EXPECT_EQ(search.GetPointCount(), 0u);
  search.Start(&map, 2.0f, 2.0f, 5.0f, std::nanf(""), 0.0f, kTroopThreshold);
  EXPECT_FALSE(search.IsSearching());
  // The goal lies outside the area, though inside the grid.
  search.StartInArea(&map, 1.5f, 1.5f, 6.5f, 6.5f, 0.0f, 0.0f, 4.0f, 4.0f, 0.0f, 100);
  EXPECT_FALSE(search.IsSearching());
  EXPECT_EQ(search.GetPointCount(), 0u);
}

TEST(PathStart, StraightPathWhenTheSegmentIsFree) {
  PassMap map;
  InitUnitMap(map, 16, 16);
  map.SetCell(8, 10, 200);
  GPathSearch search;
  EXPECT_TRUE(search.TryStraightPath(&map, 2.5f, 2.5f, 12.5f, 4.5f, 0.0f, 100));
  std::vector<CVector2> points = Points(search);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].x, 12.5f);
  // Blocked: false, and the old path stays.
  EXPECT_FALSE(search.TryStraightPath(&map, 2.5f, 10.5f, 12.5f, 10.5f, 0.0f, 100));
  EXPECT_TRUE(SamePoints(Points(search), points));
  // A body two cells wide meets the cell beside the line.
  EXPECT_TRUE(search.TryStraightPath(&map, 2.5f, 8.5f, 12.5f, 8.5f, 0.0f, 100));
  EXPECT_FALSE(search.TryStraightPath(&map, 2.5f, 8.5f, 12.5f, 8.5f, 2.0f, 100));
  // Refused while a search is open.
  search.Start(&map, 1.5f, 1.5f, 14.5f, 14.5f, 0.0f, kTroopThreshold);
  ASSERT_TRUE(search.IsSearching());
  EXPECT_FALSE(search.TryStraightPath(&map, 2.5f, 2.5f, 12.5f, 4.5f, 0.0f, 100));
}

TEST(PathStart, NewStartWhileSearchingIsIgnored) {
  PassMap map;
  InitUnitMap(map, 32, 32);
  CountingClock clock;
  GPathSearch search;
  search.SetClock(clock.Get());
  search.Start(&map, 1.5f, 1.5f, 30.5f, 30.5f, 0.0f, kTroopThreshold);
  search.Advance(1);
  ASSERT_TRUE(search.IsSearching());
  search.Start(&map, 1.5f, 1.5f, 2.5f, 1.5f, 0.0f, kTroopThreshold);
  RunGlobal(search, kUnlimitedSearch);
  const std::vector<CVector2> points = Points(search);
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points.back().x, 30.5f);
}

TEST(PathLength, RemainingLengthFromAPointOn) {
  PassMap map;
  InitUnitMap(map, 16, 16);
  GPathSearch search;
  ASSERT_TRUE(search.TryStraightPath(&map, 1.0f, 1.0f, 4.0f, 5.0f, 0.0f, 100));
  EXPECT_FLOAT_EQ(search.GetRemainingLength(1), 5.0f);
  EXPECT_FLOAT_EQ(search.GetRemainingLength(0), 5.0f);
  EXPECT_FLOAT_EQ(search.GetRemainingLength(2), 0.0f);
  EXPECT_FLOAT_EQ(search.GetRemainingLength(99), 0.0f);
  float x = -1.0f, y = -1.0f;
  search.GetPoint(5, &x, &y);  // past the end: untouched
  EXPECT_EQ(x, -1.0f);
}

// Local searches on 40 x 40 cells.
class LocalSearch : public testing::Test {
 protected:
  void SetUp() override { InitUnitMap(m_map, 40, 40); }
  void Run(float x0, float y0, float x1, float y1, float radius, uint32_t budgetMs) {
    m_search.SetClock(m_clock.Get());
    m_search.StartInArea(&m_map, x0, y0, x1, y1, 0.0f, 0.0f, 40.0f, 40.0f, radius, 100);
    ASSERT_TRUE(m_search.IsSearching());
    m_search.Step(budgetMs);
    EXPECT_FALSE(m_search.IsSearching());
  }
  // Every leg of the path is clear for the body, as string pulling leaves it.
  void ExpectClearLegs(int32_t radiusCells) {
    const std::vector<CVector2> points = Points(m_search);
    for (size_t i = 1; i < points.size(); ++i) {
      int32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
      m_map.WorldToCell(points[i - 1].x, points[i - 1].y, &c0, &r0);
      m_map.WorldToCell(points[i].x, points[i].y, &c1, &r1);
      EXPECT_FALSE(m_map.IsLineBlockedWide(c0, r0, c1, r1, radiusCells, 100)) << "leg " << i;
    }
  }

  PassMap m_map;
  CountingClock m_clock;
  GPathSearch m_search;
};

TEST_F(LocalSearch, UnreachableGoalEndsAtTheClosestCell) {
  for (int32_t row = 0; row < 40; ++row) m_map.SetCell(25, row, 255);
  Run(5.2f, 20.3f, 30.5f, 20.5f, 0.0f, kUnlimitedSearch);
  EXPECT_EQ(m_search.GetResult(), GPathSearch::RESULT_EXHAUSTED);
  const std::vector<CVector2> points = Points(m_search);
  ASSERT_GE(points.size(), 2u);
  EXPECT_EQ(points.front().x, 5.2f);
  EXPECT_EQ(points.front().y, 20.3f);
  EXPECT_EQ(points.back().x, 24.5f);
  EXPECT_EQ(points.back().y, 20.5f);
  ExpectClearLegs(0);
}

TEST_F(LocalSearch, ReachedGoalIsPulledToFewClearLegs) {
  // A block in the way: the pulled path bends around it in a few legs.
  for (int32_t row = 10; row < 30; ++row) {
    for (int32_t col = 18; col < 22; ++col) m_map.SetCell(col, row, 255);
  }
  Run(5.2f, 20.3f, 34.7f, 20.1f, 0.0f, kUnlimitedSearch);
  EXPECT_EQ(m_search.GetResult(), GPathSearch::RESULT_REACHED);
  const std::vector<CVector2> points = Points(m_search);
  ASSERT_GE(points.size(), 3u);
  EXPECT_LE(points.size(), 6u);
  EXPECT_EQ(points.front().x, 5.2f);
  EXPECT_EQ(points.back().x, 34.7f);
  EXPECT_EQ(points.back().y, 20.1f);
  ExpectClearLegs(0);
}

TEST_F(LocalSearch, BodyRadiusKeepsOutOfNarrowGaps) {
  // A wall down column 20 with a gap of one cell at row 20, and a wide way round at the top.
  for (int32_t row = 0; row < 36; ++row) {
    if (row != 20) m_map.SetCell(20, row, 255);
  }
  Run(10.5f, 20.5f, 30.5f, 20.5f, 0.0f, kUnlimitedSearch);
  ASSERT_EQ(m_search.GetResult(), GPathSearch::RESULT_REACHED);
  const size_t thin = Points(m_search).size();
  Run(10.5f, 20.5f, 30.5f, 20.5f, 1.0f, kUnlimitedSearch);
  ASSERT_EQ(m_search.GetResult(), GPathSearch::RESULT_REACHED);
  const std::vector<CVector2> points = Points(m_search);
  EXPECT_GT(points.size(), thin);
  float highest = 0.0f;
  for (const CVector2& p : points) highest = std::max(highest, p.y);
  EXPECT_GT(highest, 35.0f);  // went round the top of the wall
  ExpectClearLegs(1);
}

TEST_F(LocalSearch, NoTimeGivesNoPath) {
  Run(5.5f, 5.5f, 30.5f, 30.5f, 0.0f, 0);
  EXPECT_EQ(m_search.GetPointCount(), 0u);
  EXPECT_EQ(m_search.GetResult(), GPathSearch::RESULT_NONE);
}

TEST_F(LocalSearch, OutOfTimeStartsAtTheStartCellCentre) {
  for (int32_t row = 0; row < 40; ++row) m_map.SetCell(25, row, 255);
  Run(5.2f, 20.3f, 30.5f, 20.5f, 0.0f, 1);
  EXPECT_EQ(m_search.GetResult(), GPathSearch::RESULT_NONE);
  const std::vector<CVector2> points = Points(m_search);
  ASSERT_GE(points.size(), 2u);
  EXPECT_EQ(points.front().x, 5.5f);
  EXPECT_EQ(points.front().y, 20.5f);
  // The walk got as near the goal as its few expansions allowed.
  EXPECT_GT(points.back().x, 10.0f);
  EXPECT_LT(points.back().x, 25.0f);
}

TEST(PathClock, SearchesWithoutAClockReadTheDefaultOne) {
  PassMap map;
  InitUnitMap(map, 40, 40);
  GPathSearch search;  // made before the default is set: it follows the default all the same
  CountingClock clock;
  GPathSearch::SetDefaultClock(clock.Get());
  search.StartInArea(&map, 1.5f, 1.5f, 38.5f, 38.5f, 0.0f, 0.0f, 40.0f, 40.0f, 0.0f, 100);
  search.Step(1);
  GPathSearch::SetDefaultClock(nullptr);
  // One millisecond of the counting clock is kClockStride expansions: not enough to arrive.
  EXPECT_EQ(search.GetResult(), GPathSearch::RESULT_NONE);
  EXPECT_EQ(search.GetExpandedCells(), GPathSearch::kClockStride);
  EXPECT_EQ(clock.reads, 2u);
}

TEST(TickCounters, ResetZeroesBoth) {
  GPathSearch::GetTickCounters().searches = 16;
  GPathSearch::GetTickCounters().troopSteps = 6;
  GPathSearch::ResetTickCounters();
  EXPECT_EQ(GPathSearch::GetTickCounters().searches, 0);
  EXPECT_EQ(GPathSearch::GetTickCounters().troopSteps, 0);
}

}  // namespace
