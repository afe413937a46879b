/*
 * Calls the unit handlers one at a time on a unit and checks the signal they answer together with
 * the fields they changed. The fixture puts a soldier at the origin with a step of 0.1 s and takes
 * it off the grids. The path tests place a goal with SetGoal, block ground in m_fine and set the
 * search count or the clock, since a path search can answer 0 and wait for a later tick.
 */
#include "Server/units/UnitAIHandlers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "UnitTestSupport.h"

namespace {

class UnitAIHandlersTest : public UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    SetTimeStep(0.1f);
    m_unit = AddSoldier(CVector(0.0f, 0.0f, 0.0f));
    // Handlers run inside the update, while the unit is off the grids.
    m_unit->UnmarkFootprint();
    m_unit->UnlinkFromGrid();
  }

  // The goal of the path search as the inner state's first parameter.
  void SetGoal(const CVector& goal) {
    AIStackElement state;
    GAIParam param;
    param.SetVector(goal);
    state.Params.push_back(param);
    m_unit->m_Stack1 = {state};
  }

  static int32_t Run(GAIParam (*handler)(GObj*), GObj* object) { return handler(object).GetInt(); }

  GUnit* m_unit = nullptr;
};

// The unit handlers take the numbers 12 to 44 after the generic functions' 0 to 11, which makes
// 45. Hand and shot attack are two entries with one function behind them.
TEST_F(UnitAIHandlersTest, HandlersAreRegisteredInTheirOrderAfterTheGenericFunctions) {
  EXPECT_EQ(m_ai.FindFunction("UnitAIOnHide"), 12u);
  EXPECT_EQ(m_ai.FindFunction("UnitAIOnShot"), 44u);
  EXPECT_EQ(m_ai.GetFunctionCount(), 45u);
  const uint32_t hand = m_ai.FindFunction("UnitAIOnHandAttack");
  const uint32_t shot = m_ai.FindFunction("UnitAIOnShotAttack");
  EXPECT_NE(hand, shot);
  EXPECT_EQ(m_ai.GetFunction(hand).function, m_ai.GetFunction(shot).function);
  EXPECT_EQ(m_ai.FindFunction("UnitAIOnDeathDisapear"), 33u);
}

TEST_F(UnitAIHandlersTest, DefendGrowsTheAttackRadiusUntilItIsNoLongerBelow) {
  m_unit->AttackRadius = 20.0f;
  m_unit->CurAttackRadius = 19.95f;
  m_unit->m_Flags |= GOBJ_HIDDEN;
  // 19.95 is below 20, so the radius grows by 1 and is not cut back to 20; the second call finds
  // it no longer below and leaves it.
  EXPECT_EQ(Run(UnitAIOnDefend, m_unit), 0);
  EXPECT_NEAR(m_unit->CurAttackRadius, 20.95f, 1e-4f);
  UnitAIOnDefend(m_unit);
  EXPECT_NEAR(m_unit->CurAttackRadius, 20.95f, 1e-4f);
  EXPECT_EQ(m_unit->m_Flags & GOBJ_HIDDEN, 0u);
  EXPECT_EQ(m_unit->Priority, PRIORITY_UNIT_STAY);
}

TEST_F(UnitAIHandlersTest, WalkingRegeneratesOnlyWithoutPoison) {
  m_unit->hp = 50.0f;
  m_unit->hpr = 10.0f;
  m_unit->PoisoningTimeout = 2.0f;
  UnitAIOnWalk(m_unit);
  EXPECT_FLOAT_EQ(m_unit->hp, 50.0f);
  EXPECT_EQ(m_unit->Priority, PRIORITY_UNIT_WALK);
  // With the poison gone, hpr 10 over a 0.1 s step adds 1: 50 becomes 51, and 99.9 stops at 100.
  m_unit->PoisoningTimeout = 0.0f;
  UnitAIOnWalk(m_unit);
  EXPECT_FLOAT_EQ(m_unit->hp, 51.0f);
  m_unit->hp = 99.9f;
  UnitAIOnWalk(m_unit);
  EXPECT_FLOAT_EQ(m_unit->hp, 100.0f);
}

TEST_F(UnitAIHandlersTest, HideSetsTheHiddenBitAndStands) {
  m_unit->m_ActionID = 2;
  EXPECT_EQ(Run(UnitAIOnHide, m_unit), 0);
  EXPECT_TRUE(m_unit->m_Flags & GOBJ_HIDDEN);
  EXPECT_EQ(m_unit->m_ActionID, 0);
}

// A time-out counts down by the step and reports its end on the call after it reached 0.
TEST_F(UnitAIHandlersTest, PainStartsOnOneCallAndEndsOnALaterOne) {
  // Shorter than one step, yet three calls are needed: the first only starts the time-out, the
  // second runs it down, the third reports the end.
  m_engine.AnimationSeconds = 0.05f;
  EXPECT_EQ(Run(UnitAIOnPain, m_unit), 0);
  EXPECT_EQ(m_unit->m_ActionID, 7);
  EXPECT_TRUE(m_unit->IsTimeOutSet());
  EXPECT_EQ(Run(UnitAIOnPain, m_unit), 0);
  EXPECT_EQ(Run(UnitAIOnPain, m_unit), 1);
  EXPECT_FALSE(m_unit->IsTimeOutSet());
}

TEST_F(UnitAIHandlersTest, LookingAroundEndsWithItsAnimation) {
  // Two steps of 0.1 s cover 0.15 s, so the third call is the first to answer 1.
  m_engine.AnimationSeconds = 0.15f;
  m_unit->m_Velocity = 1.0f;
  EXPECT_EQ(Run(UnitAIOnLookingAround, m_unit), 0);
  EXPECT_FLOAT_EQ(m_unit->m_Velocity, 0.0f);
  EXPECT_EQ(m_unit->m_ActionID, 1);
  EXPECT_EQ(Run(UnitAIOnLookingAround, m_unit), 0);
  EXPECT_EQ(Run(UnitAIOnLookingAround, m_unit), 1);
}

TEST_F(UnitAIHandlersTest, TakeItThenDropToBeforeTheNextRecordSendsOneDestroy) {
  LoadModels("<Models>" + UnitModel("carrier", "LadenModelFile=\"soldier_laden\"") + "</Models>");
  GUnit* unit = AddUnit("carrier", CVector(4.0f, 0.0f, 0.0f));
  // Sending the unit and emptying the queue first leaves only the packets that follow from the two
  // handlers to be counted.
  unit->SendState();
  TakePackets();
  EXPECT_EQ(Run(UnitAIOnTakeIt, unit), 1);
  EXPECT_EQ(unit->m_EngineModelID, ServerEngineServices::kAnimatedModelBase + 1);
  EXPECT_EQ(Run(UnitAIOnDropTo, unit), 1);
  EXPECT_EQ(unit->m_EngineModelID, ServerEngineServices::kAnimatedModelBase);
  int32_t destroys = 0;
  for (const SentPacket& packet : TakePackets()) destroys += packet.Command == SRV_CMD_DESTROYUNIT ? 1 : 0;
  EXPECT_EQ(destroys, 1);
  EXPECT_TRUE(unit->m_Flags & GOBJ_CREATE_PENDING);
}

TEST_F(UnitAIHandlersTest, PathFindKeepsToTheTicksSearchCount) {
  // The block lies across the straight way to (6, 0), so a real search is needed. With 16 searches
  // counted the handler waits; with 15 it makes the sixteenth and finds a way round of more than
  // two points.
  m_fine.AddRect(2.0f, -3.0f, 3.0f, 3.0f, 200);
  SetGoal(CVector(6.0f, 0.0f, 0.0f));
  GPathSearch::GetTickCounters().searches = 16;
  EXPECT_EQ(Run(UnitAIOnPathFind, m_unit), 0);
  EXPECT_EQ(m_unit->Path, nullptr);
  GPathSearch::GetTickCounters().searches = 15;
  EXPECT_EQ(Run(UnitAIOnPathFind, m_unit), 1);
  EXPECT_EQ(GPathSearch::GetTickCounters().searches, 16);
  ASSERT_NE(m_unit->Path, nullptr);
  EXPECT_GT(m_unit->Path->GetPointCount(), 2u);
}

TEST_F(UnitAIHandlersTest, StraightLineCostsNoSearch) {
  SetGoal(CVector(6.0f, 0.0f, 0.0f));
  EXPECT_EQ(Run(UnitAIOnPathFind, m_unit), 1);
  EXPECT_EQ(GPathSearch::GetTickCounters().searches, 0);
  ASSERT_NE(m_unit->Path, nullptr);
  EXPECT_EQ(m_unit->Path->GetPointCount(), 2u);
  EXPECT_EQ(m_unit->PathNum, 1);
}

TEST_F(UnitAIHandlersTest, GoalWithinTheToleranceIsReached) {
  // The goal is 0.3 away, more than this Tension, and still counts as reached, so the tolerance is
  // wider than Tension alone. Signal 3 comes without a path.
  m_unit->Tension = 0.25f;
  SetGoal(CVector(0.3f, 0.0f, 0.0f));
  EXPECT_EQ(Run(UnitAIOnPathFind, m_unit), 3);
  EXPECT_EQ(m_unit->Path, nullptr);
}

TEST_F(UnitAIHandlersTest, GoalWithoutRoomKeepsTheOldPath) {
  SetGoal(CVector(6.0f, 0.0f, 0.0f));
  ASSERT_EQ(Run(UnitAIOnPathFind, m_unit), 1);
  const GPathSearch* old = m_unit->Path.get();
  // Everything from y = 4 up to 64 is blocked, so the goal at y = 60 has no room near it. Signal 2
  // must leave the earlier path in place.
  m_fine.AddRect(-64.0f, 4.0f, 64.0f, 64.0f, 200);
  SetGoal(CVector(0.0f, 60.0f, 0.0f));
  EXPECT_EQ(Run(UnitAIOnPathFind, m_unit), 2);
  EXPECT_EQ(m_unit->Path.get(), old);
}

TEST_F(UnitAIHandlersTest, SpentSearchTimeWaitsForTheNextTick) {
  uint32_t now = 0;
  // Each reading moves the clock on by 5, so two searches use up the tick's time. The third call
  // waits although the count is far below 16, until BeginTick grants new time.
  UnitPathBudget::SetClock([&now] { return now += 5; });
  m_fine.AddRect(2.0f, -3.0f, 3.0f, 3.0f, 200);
  SetGoal(CVector(6.0f, 0.0f, 0.0f));
  EXPECT_EQ(Run(UnitAIOnPathFind, m_unit), 1);
  EXPECT_EQ(Run(UnitAIOnPathFind, m_unit), 1);
  EXPECT_EQ(UnitPathBudget::Remaining(), 0u);
  const GPathSearch* old = m_unit->Path.get();
  EXPECT_EQ(Run(UnitAIOnPathFind, m_unit), 0);
  EXPECT_EQ(m_unit->Path.get(), old);
  UnitPathBudget::BeginTick();
  EXPECT_EQ(Run(UnitAIOnPathFind, m_unit), 1);
}

TEST_F(UnitAIHandlersTest, TurnToDirUsesTheCommandVectorOnlyWhenLongEnough) {
  EXPECT_EQ(Run(UnitAIOnTurnToDir, m_unit), 1);
  TestTroop* troop = AddTroop(*m_unit);
  troop->Direction = CVector(0.0f, 2.0f, 0.0f);
  m_unit->m_Dir = CVector(0.0f, -1.0f, 0.0f);
  AICommand command;
  GAIParam vector;
  // The squared length is 0.1, too short to count, so the troop's direction (0, 2) is used and
  // comes out at unit length. The vector (1, 0) set later is long enough and wins.
  vector.SetVector(CVector(std::sqrt(0.1f), 0.0f, 0.0f));
  command.Params = {GAIParam(), vector};
  m_unit->m_Commands = {command};
  m_unit->AngleSpeed = 3600.0f;
  EXPECT_EQ(Run(UnitAIOnTurnToDir, m_unit), 1);
  EXPECT_NEAR(m_unit->m_Dir.y, 1.0f, 1e-4f);
  command.Params[1].SetVector(CVector(1.0f, 0.0f, 0.0f));
  m_unit->m_Commands = {command};
  EXPECT_EQ(Run(UnitAIOnTurnToDir, m_unit), 1);
  EXPECT_NEAR(m_unit->m_Dir.x, 1.0f, 1e-4f);
}

TEST_F(UnitAIHandlersTest, AvailablePositionIsTheNearestFreePlace) {
  // The answer is a vector, not a signal, so Run does not fit. Free ground gives the unit's own
  // place; once that is blocked, the place found lies more than 0.4 away.
  GAIParam position = UnitAIGetAvailablePos(m_unit);
  ASSERT_EQ(position.GetKind(), GAIPARAM_VECTOR);
  EXPECT_FLOAT_EQ(position.GetVector().x, 0.0f);
  m_fine.AddRect(-0.5f, -0.5f, 0.5f, 0.5f, 200);
  position = UnitAIGetAvailablePos(m_unit);
  EXPECT_GT(position.GetVector().length(), 0.4f);
}

}  // namespace
