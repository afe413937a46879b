// The attack cycle's handlers: strike and shot timing from the attack delay and the animation,
// the blow event they post, the block, and the wait when the enemy is gone.
#include <gtest/gtest.h>

#include "UnitCombatSupport.h"

namespace combat_test {
namespace {

// Puts an attacker of side 1 and a target of side 2 at a distance of 1.5, inside the melee reach
// of 1.9, so a strike can start at once. AttackDelay 2 gives the attack cycle its two seconds,
// from which the expected times below are derived.
class StrikeTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    // A step that adds up exactly.
    SetTimeStep(0.125f);
    m_attacker = AddFighter("swordsman", "AttackDelay=\"2\" MeleeDamage=\"5 5\" Attack=\"100\"", 1,
                            CVector(0.0f, 0.0f, 0.0f));
    m_target = AddFighter("peasant", "", 2, CVector(1.5f, 0.0f, 0.0f));
    Aim(*m_attacker, *m_target);
  }

  // The one blow event the unit posted; fails when there is not exactly one.
  GAIEvent PostedBlow(int32_t eventId) {
    // The count is checked with EXPECT because a gtest ASSERT returns without a value and does not
    // compile in a function that returns an event. The search therefore goes on after a failure
    // and falls back to a default event.
    EXPECT_EQ(m_events.Count(eventId), 1);
    for (const GAIEvent& event : m_events.Events) {
      if (event.EventID == eventId) return event;
    }
    return GAIEvent{};
  }

  GUnit* m_attacker = nullptr;
  GUnit* m_target = nullptr;
};

TEST_F(StrikeTest, StrikeTimingComesFromTheAttackDelayTheAnimationAndItsHitTime) {
  const struct {
    const char* what;
    float animation;
    float hit;
    float slowing;
    float timeOut;
    float delay;
    float block;
  } cases[] = {
      {"plain", 1.2f, 0.4f, 0.0f, 1.2f, 0.4f, 0.8f},
      {"slowed by half", 1.2f, 0.4f, 3.0f, 1.2f, 0.4f, 2.8f},
      {"no hit time", 1.2f, -1.0f, 0.0f, 1.2f, 0.9f, 0.8f},
      {"animation longer than the cycle", 3.0f, 2.5f, 0.0f, 2.0f, 2.0f, 0.0f},
  };
  m_container.m_GameRules.SlowedMult = 0.5f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_engine.AnimationSeconds = c.animation;
    m_engine.HitSeconds = c.hit;
    m_attacker->SlowingTimeout = c.slowing;
    // Each row must begin a new strike. With the time-out of the previous row still set, the call
    // would count as a continuation and post no blow.
    unit_ai::StopTimeOut(*m_attacker);
    m_events.Events.clear();
    EXPECT_EQ(UnitAIOnStrike(m_attacker).GetInt(), 0);
    EXPECT_FLOAT_EQ(m_attacker->m_TimeOut, c.timeOut);
    EXPECT_FLOAT_EQ(m_attacker->BlockDelay, c.block);
    EXPECT_EQ(m_attacker->Priority, PRIORITY_UNIT_ATTACK);
    EXPECT_FLOAT_EQ(m_attacker->MaxVelocity, 0.0f);
    const GAIEvent blow = PostedBlow(GE_MAKE_STRIKE);
    EXPECT_FLOAT_EQ(blow.TimeOut, c.delay);
    // The unit sends the blow to itself: sender and recipient are both the attacker, and the
    // target travels as an object id in the first parameter.
    EXPECT_EQ(blow.RecipientID, m_attacker->m_ObjID);
    EXPECT_EQ(blow.SenderID, m_attacker->m_ObjID);
    EXPECT_EQ(blow.Param1.GetKind(), GAIPARAM_ID);
    EXPECT_EQ(blow.Param1.GetInt(), m_target->m_ObjID);
  }
}

TEST_F(StrikeTest, StrikeRunsOutItsAnimationAndThenAsksWhetherTheTargetStillLives) {
  m_engine.AnimationSeconds = 0.375f;
  m_engine.HitSeconds = 0.125f;
  ASSERT_EQ(UnitAIOnStrike(m_attacker).GetInt(), 0);
  const int32_t action = m_attacker->m_ActionID;
  // Both actions are accepted, so the test does not depend on which one the handler picks.
  EXPECT_TRUE(action == 4 || action == 5);
  const Run strike = RunUntilSignal(UnitAIOnStrike, *m_attacker);
  EXPECT_EQ(strike.Signal, 1);
  // The animation of 0.375 s is three steps of 0.125 s. After the starting call it takes one call
  // more than that to get the signal, and none of them posts a second blow.
  EXPECT_EQ(strike.Calls, 4);
  EXPECT_FALSE(m_attacker->IsTimeOutSet());
  EXPECT_EQ(m_events.Count(GE_MAKE_STRIKE), 1);

  // A target that died meanwhile ends the strike with 2; one gone at the start gets no blow.
  ASSERT_EQ(UnitAIOnStrike(m_attacker).GetInt(), 0);
  m_target->m_Flags |= GOBJ_DESTROYED;
  EXPECT_EQ(RunUntilSignal(UnitAIOnStrike, *m_attacker).Signal, 2);
  m_events.Events.clear();
  EXPECT_EQ(UnitAIOnStrike(m_attacker).GetInt(), 2);
  // A time-out is set here although the handler returned 2 and posted nothing, so a set time-out
  // alone does not prove that a strike was started.
  EXPECT_TRUE(m_attacker->IsTimeOutSet());
  EXPECT_EQ(m_events.Count(GE_MAKE_STRIKE), 0);
}

TEST_F(StrikeTest, ShotWaitsForItsChargeAndTakesTheSpellsCycleTime) {
  const int32_t bolt = AddSpellModel("bolt", "GFlyMagic");
  m_attacker->RangeMagicList = {bolt};
  m_attacker->MaxMana = 10.0f;
  m_attacker->mpr = 1.0f;
  m_engine.AnimationSeconds = 1.0f;
  m_engine.HitSeconds = 0.6f;

  // With a maximum of 10, a mana of 9.4 is refused with signal 1 and 9.6 is enough, so the
  // threshold lies between the two.
  m_attacker->Mana = 9.4f;
  EXPECT_EQ(UnitAIOnShot(m_attacker).GetInt(), 1);
  EXPECT_FLOAT_EQ(m_attacker->BlockDelay, 0.5f);
  EXPECT_EQ(m_events.Count(GE_MAKE_SHOT), 0);

  // Cleared so that the 0.5 expected after the shot must come from the second call and not from
  // the refused one.
  m_attacker->BlockDelay = 0.0f;
  m_attacker->Mana = 9.6f;
  EXPECT_EQ(UnitAIOnShot(m_attacker).GetInt(), 0);
  EXPECT_EQ(m_attacker->m_ActionID, 4);
  EXPECT_FLOAT_EQ(m_attacker->m_TimeOut, 1.0f);
  EXPECT_FLOAT_EQ(m_attacker->BlockDelay, 0.5f);
  EXPECT_FLOAT_EQ(PostedBlow(GE_MAKE_SHOT).TimeOut, 0.6f);

  // No mana regained at all: the cycle is endless and the animation sets the time-out.
  unit_ai::StopTimeOut(*m_attacker);
  m_events.Events.clear();
  m_attacker->mpr = 0.0f;
  m_attacker->Mana = 10.0f;
  EXPECT_EQ(UnitAIOnShot(m_attacker).GetInt(), 0);
  EXPECT_FLOAT_EQ(m_attacker->m_TimeOut, 1.0f);
  EXPECT_FLOAT_EQ(PostedBlow(GE_MAKE_SHOT).TimeOut, 0.6f);
}

TEST_F(StrikeTest, ShotOfAUnitWithoutRangedSpellsOrTargetSendsNothing) {
  EXPECT_EQ(UnitAIOnShot(m_attacker).GetInt(), 1);
  EXPECT_FLOAT_EQ(m_attacker->BlockDelay, 0.5f);
  // The target now belongs to the attacker's own side and no longer counts as an enemy, which
  // turns the answer from 1 into 2.
  m_target->SetBelong(1);
  EXPECT_EQ(UnitAIOnShot(m_attacker).GetInt(), 2);
  EXPECT_EQ(m_events.Count(GE_MAKE_SHOT), 0);
}

TEST_F(StrikeTest, BlockLastsItsShareOfTheCycleWhileTheTargetStaysInReach) {
  m_attacker->BlockDelay = 0.8f;
  EXPECT_EQ(UnitAIOnBlock(m_attacker).GetInt(), 0);
  EXPECT_EQ(m_attacker->m_ActionID, 10);
  // The block may last up to a tenth longer than BlockDelay, 0.8 to 0.88, so only the range is
  // checked. The small addition absorbs float rounding.
  EXPECT_GE(m_attacker->m_TimeOut, 0.8f);
  EXPECT_LE(m_attacker->m_TimeOut, 0.88f + 1e-5f);
  const Run block = RunUntilSignal(UnitAIOnBlock, *m_attacker);
  EXPECT_EQ(block.Signal, 1);
  // 0.8 / 0.125 is 6.4, so even the shortest block needs seven steps.
  EXPECT_GE(block.Calls, 7);

  // Melee reach is 0.5 + 0.5 + 0.9: at 2.5 the melee unit stops blocking, a shooter keeps on.
  m_target->m_Pos = CVector(2.5f, 0.0f, 0.0f);
  EXPECT_EQ(UnitAIOnBlock(m_attacker).GetInt(), 2);
  m_attacker->RangeMagicList = {AddSpellModel("bolt", "GFlyMagic")};
  EXPECT_EQ(UnitAIOnBlock(m_attacker).GetInt(), 0);
  // A hidden target ends the block even for a shooter, and the running time-out is dropped with
  // it.
  m_target->m_Flags |= GOBJ_HIDDEN;
  EXPECT_EQ(UnitAIOnBlock(m_attacker).GetInt(), 2);
  EXPECT_FALSE(m_attacker->IsTimeOutSet());
}

TEST_F(StrikeTest, AbsentEnemyWaitsTheThinkDelayAndTellsItIsFreeOnce) {
  m_attacker->ThinkDelay = 0.25f;
  const Run wait = RunUntilSignal(UnitAIOnAbsentEnemy, *m_attacker);
  EXPECT_EQ(wait.Signal, 1);
  // The first call starts the wait, and the two steps of 0.125 s then take three more calls, one
  // above the number of steps as with the strike.
  EXPECT_EQ(wait.Calls, 4);
  EXPECT_EQ(m_attacker->m_ActionID, 10);
  EXPECT_EQ(m_events.Count(GE_FREE), 1);
  // The wait above has ended, so this call begins a new one and posts GE_FREE again: the event
  // comes once per wait, not once per unit.
  EXPECT_EQ(UnitAIOnAbsentEnemy(m_attacker).GetInt(), 0);
  EXPECT_EQ(m_events.Count(GE_FREE), 2);
}

TEST_F(StrikeTest, HandAttackShowsAHiddenUnit) {
  m_attacker->m_Flags |= GOBJ_HIDDEN;
  EXPECT_EQ(UnitAIOnHandAttack(m_attacker).GetInt(), 0);
  EXPECT_EQ(m_attacker->m_Flags & GOBJ_HIDDEN, 0u);
}

}  // namespace
}  // namespace combat_test
