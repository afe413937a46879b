/*
 * Drives a unit's movement on the fine grid: pushing neighbours aside, standing and marking a
 * footprint, searching for a free position, turning, following a path and pacing itself to its
 * troop. Each test places soldiers, sets fields such as Priority or AngleSpeed by hand and then
 * calls a movement method directly, or Update where the push is wanted. The grid m_fine is the
 * shared state: tests write values into it as obstacles and read it back to see footprints. A test
 * that needs a path gets one from the fixture's helper before it steps the unit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "UnitTestSupport.h"

namespace {

class GUnitMovementTest : public UnitTest {
 protected:
  // A path of the points, as a straight-line search gives it.
  static void GiveStraightPath(GUnit& unit, const CVector& to) {
    GPathSearch& path = unit.NewPath();
    // A fatal assertion leaves only this helper, not the calling test: if the search fails,
    // PathNum keeps its old value and the test goes on.
    ASSERT_TRUE(path.TryStraightPath(GUnit::GetFinePassMap(), unit.m_Pos.x, unit.m_Pos.y, to.x, to.y, 0.5f, 255));
    unit.PathNum = 1;
  }
};

TEST_F(GUnitMovementTest, OnlyTheUnitOfLowerPriorityIsPushedAside) {
  GUnit* low = AddSoldier(CVector(0.0f, 0.0f, 0.0f));
  GUnit* high = AddSoldier(CVector(0.5f, 0.0f, 0.0f));
  low->Priority = PRIORITY_UNIT_STAY;
  high->Priority = PRIORITY_UNIT_ATTACK;
  // Only the higher unit is updated, so the lower one can move only through its push: the gap
  // grows from 0.5 to 0.75.
  high->Update(0.1f, 2);
  EXPECT_FLOAT_EQ(high->m_Pos.x, 0.5f);
  EXPECT_LT(low->m_Pos.x, 0.0f);
  EXPECT_NEAR(low->m_Pos.x, -0.25f, 1e-4f);
}

// A crafted save stacks a hundred units on one point: each unit's step separates it from the
// press, but its pushes do not push every other unit in turn.
TEST_F(GUnitMovementTest, UnitsStackedOnOnePointSeparateWithBoundedWork) {
  constexpr int32_t kUnits = 100;
  constexpr int32_t kTicks = 5;
  std::vector<GUnit*> units;
  for (int32_t i = 0; i < kUnits; ++i) {
    // A hair apart, so that every pair pushes.
    units.push_back(AddSoldier(CVector(0.001f * static_cast<float>(i % 10), 0.001f * static_cast<float>(i / 10), 0.0f)));
  }
  // The counter is static and runs on across tests, so only its growth from here counts.
  const uint64_t before = GUnit::GetSeparationPairTests();
  for (int32_t tick = 0; tick < kTicks; ++tick) {
    for (GUnit* unit : units) unit->MoveStep(0.1f);
  }
  const uint64_t work = GUnit::GetSeparationPairTests() - before;
  // Per unit step: at most the pair budget of one push chain and one separation beyond it.
  EXPECT_LE(work, static_cast<uint64_t>(kUnits) * kTicks * (4096 + 33 * 33));
  // Without this lower bound, a counter that never moved would satisfy the limit above.
  EXPECT_GT(work, 0u);
  // The units start at most about 0.013 from the origin (0.009 on each axis), so 0.1 can only come
  // from separation.
  float spread = 0.0f;
  for (GUnit* unit : units) spread = std::max(spread, unit->m_Pos.length());
  EXPECT_GT(spread, 0.1f) << "the press spreads out";
}

TEST_F(GUnitMovementTest, StandingFollowsTheFineGridAndThePriority) {
  GUnit* unit = AddSoldier(CVector(0.0f, 0.0f, 0.0f));
  // The value 7 at x = 3.4 blocks a staying unit centred at 3.0 but not one at 2.0, while the
  // attack-run priority overrides it.
  m_fine.SetValueAt(3.4f, 0.0f, 7);
  unit->Priority = PRIORITY_UNIT_STAY;
  EXPECT_FALSE(unit->CanStandAt(CVector(3.0f, 0.0f, 0.0f)));
  EXPECT_TRUE(unit->CanStandAt(CVector(2.0f, 0.0f, 0.0f)));
  unit->Priority = PRIORITY_UNIT_ATTACKRUN;
  EXPECT_TRUE(unit->CanStandAt(CVector(3.0f, 0.0f, 0.0f)));
  // Back at the staying priority the same cell blocks again, and the refused move leaves the
  // position untouched.
  unit->Priority = PRIORITY_UNIT_STAY;
  unit->MoveTo(CVector(3.0f, 0.0f, 0.0f));
  EXPECT_FLOAT_EQ(unit->m_Pos.x, 0.0f);
}

TEST_F(GUnitMovementTest, FootprintMarksTheFineGridWithThePriorityItWasPlacedWith) {
  GUnit* unit = AddSoldier(CVector(10.0f, 10.0f, 0.0f));
  EXPECT_EQ(m_fine.GetValueAt(10.0f, 10.0f), PRIORITY_UNIT_STAY);
  unit->UnmarkFootprint();
  unit->Priority = PRIORITY_UNIT_ATTACK;
  unit->MarkFootprint();
  // The priority changes between mark and unmark, yet the cell must return to 0: clearing has to
  // go by the marked value, not by the current Priority.
  unit->Priority = PRIORITY_UNIT_WALK;
  unit->UnmarkFootprint();
  EXPECT_EQ(m_fine.GetValueAt(10.0f, 10.0f), 0);
}

TEST_F(GUnitMovementTest, FreePositionIsTheBestPointOfTheFirstRingWithRoom) {
  GUnit* unit = AddSoldier(CVector(0.0f, 0.0f, 0.0f));
  // The block covers the requested point (5, 0), so the search has to go outward; the later
  // request at -5 is free and comes back unchanged.
  m_fine.AddRect(4.0f, -1.0f, 6.0f, 1.0f, 200);
  CVector out;
  ASSERT_TRUE(unit->FindFreePosition(CVector(5.0f, 0.0f, 0.0f), out));
  EXPECT_LT(std::fabs(out.x - 5.0f) + std::fabs(out.y), 3.0f);
  EXPECT_TRUE(unit->CanStandAt(out));
  EXPECT_LT(out.x, 5.0f);
  ASSERT_TRUE(unit->FindFreePosition(CVector(-5.0f, 0.0f, 0.0f), out));
  EXPECT_FLOAT_EQ(out.x, -5.0f);
}

TEST_F(GUnitMovementTest, WideUnitFindsNoRingAndAWalledPointHasNone) {
  GUnit* unit = AddSoldier(CVector(0.0f, 0.0f, 0.0f));
  unit->m_ColRadius = 60.0f;
  m_fine.AddRect(-1.0f, -1.0f, 1.0f, 1.0f, 200);
  CVector out;
  EXPECT_FALSE(unit->FindFreePosition(CVector(0.0f, 0.0f, 0.0f), out));
  // The radius goes back to normal first, so the second failure is due to the wall and not to the
  // unit's width.
  unit->m_ColRadius = 0.5f;
  m_fine.AddRect(-60.0f, -60.0f, 60.0f, 60.0f, 200);
  EXPECT_FALSE(unit->FindFreePosition(CVector(0.0f, 0.0f, 0.0f), out));
}

TEST_F(GUnitMovementTest, TurningStepsByTheAngleSpeed) {
  GUnit* unit = AddSoldier(CVector(0.0f, 0.0f, 0.0f));
  // 90 degrees a second for 0.5 s turns 45 degrees from south towards east. At 60 a second each
  // step is 30: the first leaves 15 to go, the second ends exactly on east.
  unit->AngleSpeed = 90.0f;
  unit->m_Dir = CVector(0.0f, -1.0f, 0.0f);
  const CVector east(1.0f, 0.0f, 0.0f);
  EXPECT_EQ(unit->TurnTo(0.5f, east), MOVE_GOING);
  EXPECT_NEAR(unit->m_Dir.x, std::sqrt(0.5f), 1e-4f);
  unit->AngleSpeed = 60.0f;
  EXPECT_EQ(unit->TurnTo(0.5f, east), MOVE_GOING);
  EXPECT_EQ(unit->TurnTo(0.5f, east), MOVE_DONE);
  EXPECT_FLOAT_EQ(unit->m_Dir.x, 1.0f);
  EXPECT_EQ(unit->TurnTo(0.5f, CVector(0.0005f, 0.0f, 0.0f)), MOVE_DONE);
}

TEST_F(GUnitMovementTest, FollowingAPathReachesItsEndAndTellsTheSubscribers) {
  GUnit* unit = AddSoldier(CVector(0.0f, 0.0f, 0.0f));
  unit->m_Dir = CVector(1.0f, 0.0f, 0.0f);
  unit->MaxVelocity = 2.0f;
  GiveStraightPath(*unit, CVector(3.0f, 0.0f, 0.0f));
  int32_t signal = MOVE_GOING;
  // At 2 units a second a step covers at most 0.2, so 3 units take at least 15 steps; the limit of
  // 40 leaves room to speed up and still ends the loop if no signal comes.
  for (int i = 0; i < 40 && signal == MOVE_GOING; ++i) signal = unit->FollowPath(0.1f);
  EXPECT_EQ(signal, MOVE_DONE);
  EXPECT_NEAR(unit->m_Pos.x, 3.0f, 0.05f);
  EXPECT_EQ(m_events.Count(GE_TARGET_REACHED), 1);
  EXPECT_EQ(m_events.Count(GE_TARGET_UNREACHED), 0);
}

TEST_F(GUnitMovementTest, PathIntoAWallStopsTheUnitAndNoPathFails) {
  GUnit* unit = AddSoldier(CVector(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(unit->FollowPath(0.1f), MOVE_FAILED);
  unit->m_Dir = CVector(1.0f, 0.0f, 0.0f);
  unit->MaxVelocity = 2.0f;
  GiveStraightPath(*unit, CVector(3.0f, 0.0f, 0.0f));
  // The wall goes up after the path is found: earlier, it would stand in the way of the
  // straight-line search itself.
  m_fine.AddRect(1.0f, -2.0f, 2.0f, 2.0f, 200);
  int32_t signal = MOVE_GOING;
  for (int i = 0; i < 40 && signal == MOVE_GOING; ++i) signal = unit->FollowPath(0.1f);
  EXPECT_EQ(signal, MOVE_FAILED);
  EXPECT_LT(unit->m_Pos.x, 1.0f);
}

TEST_F(GUnitMovementTest, FormationSpeedFollowsTheShareOfTheWayLeft) {
  GUnit* unit = AddSoldier(CVector(0.0f, 0.0f, 0.0f));
  EXPECT_FLOAT_EQ(unit->GetFormationSpeed(), 0.0f);
  TestTroop* troop = AddTroop(*unit);
  troop->Speed = 2.0f;
  troop->Distance = 10.0f;
  EXPECT_FLOAT_EQ(unit->GetFormationSpeed(), 2.0f);
  // The path is 5 long and the troop has 10 to go, so the speed is 2 * 5 / 10 = 1. With a distance
  // of 2 the plain ratio would give 5 but 3 is expected, and with 100 it would give 0.1 but 0.6 is
  // expected: the result is held between limits.
  GiveStraightPath(*unit, CVector(5.0f, 0.0f, 0.0f));
  EXPECT_NEAR(unit->GetFormationSpeed(), 1.0f, 1e-4f);
  troop->Distance = 2.0f;
  EXPECT_NEAR(unit->GetFormationSpeed(), 3.0f, 1e-4f);
  troop->Distance = 100.0f;
  EXPECT_NEAR(unit->GetFormationSpeed(), 0.6f, 1e-4f);
}

}  // namespace
