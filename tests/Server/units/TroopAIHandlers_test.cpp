// The troop's handlers of stances, death and combat, and their registration.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "TroopTestSupport.h"

namespace {

// Calls the troop handlers directly on small troops and checks the returned signal together with
// what the call leaves behind: flags, unit commands, messages, events and server records. A test
// loads the models first, then makes its troops, then hands the handler its parameters through
// SetInner or SetOuter, and calls it last. Waits and lists of free units are kept in the troop, so
// several tests call a handler repeatedly on the same one. The two ids below separate the sides: a
// target made with the troop's own id is refused as an enemy.
constexpr int32_t kFriend = 1;
constexpr int32_t kFoe = 2;

class TroopStanceTest : public TroopAITest {};

TEST_F(TroopStanceTest, TheTwentyFiveHandlersAreRegisteredInTheirOrderAfterTheUnitHandlers) {
  const char* const names[] = {
      "TroopAIGetCurPos",         "TroopAIGetCurDir",         "TroopAIOnHide",          "TroopAIOnDead",
      "TroopAIOnDefend",          "TroopAIOnAttack",          "TroopAIOnWalk",          "TroopAIOnHarvest",
      "TroopAIOnStartDefend",     "TroopAIOnIdle",            "TroopAIOnMagicAttacked", "TroopAIOnLookingForThing",
      "TroopAIOnDistEstimation",  "TroopAIOnStartSearch",     "TroopAIOnPathFind",      "TroopAIOnMoveAlongPath",
      "TroopAIOnReturnAlongPath", "TroopAIOnTargetReached",   "TroopAIOnResourceLoading", "TroopAIOnResourceUnloading",
      "TroopAIOnAttackOrder",     "TroopAIOnCheckEnemy",      "TroopAIOnEnemyDestroyed", "TroopAIOnMenace",
      "TroopAIOnStopUnits"};
  // Positions are counted from UnitAIOnShot, so handlers added before it do not upset the test.
  // The exact total of first + 25 also shows that nothing is registered behind the troop handlers.
  const uint32_t first = m_ai.FindFunction("UnitAIOnShot") + 1;
  ASSERT_EQ(m_ai.GetFunctionCount(), first + 25);
  for (uint32_t i = 0; i < 25; ++i) EXPECT_EQ(m_ai.GetFunction(first + i).name, CStr(names[i])) << i;
  // A right name could still stand beside a wrong function, so three entries are compared by
  // pointer as well.
  EXPECT_EQ(m_ai.GetFunction(m_ai.FindFunction("TroopAIOnMenace")).function, &TroopAIOnMenace);
  EXPECT_EQ(m_ai.GetFunction(m_ai.FindFunction("TroopAIOnPathFind")).function, &TroopAIOnPathFind);
  EXPECT_EQ(m_ai.GetFunction(m_ai.FindFunction("TroopAIOnTargetReached")).function, &TroopAIOnTargetReached);
}

TEST_F(TroopStanceTest, HidingTwiceHidesTheUnitsOnceAndWalkingShowsTheTroopBehindItsFirstUnit) {
  LoadTroopModels("amount=\"4\"");
  GTroop* troop = MakeTroop(CVector(0.0f, 0.0f, 0.0f), kFriend);
  ASSERT_NE(troop, nullptr);
  EXPECT_EQ(Result(TroopAIOnHide(troop)), 0);
  // The second call finds the troop already hidden and must not order the units again, hence the
  // exact count of one command below.
  TroopAIOnHide(troop);
  EXPECT_TRUE(troop->m_Flags & GOBJ_HIDDEN);
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) {
    ASSERT_EQ(entry.Unit->m_Commands.size(), 1u);
    EXPECT_EQ(entry.Unit->m_Commands[0].ID, 5);
  }
  const GUnit& lead = *troop->GetUnits().front().Unit;
  EXPECT_EQ(Result(TroopAIOnWalk(troop)), 0);
  EXPECT_FALSE(troop->m_Flags & GOBJ_HIDDEN);
  // The troop is put two collision radii behind the first unit, against that unit's direction.
  // With a radius of 0.5 that would be a distance of 1.
  const CVector expected = lead.m_Pos - lead.m_Dir * (2.0f * lead.m_ColRadius);
  EXPECT_FLOAT_EQ(troop->m_Pos.x, expected.x);
  EXPECT_FLOAT_EQ(troop->m_Pos.y, expected.y);
}

TEST_F(TroopStanceTest, StoppingSendsEveryUnitToWhereItStands) {
  LoadTroopModels("amount=\"4\"");
  GTroop* troop = MakeTroop(CVector(0.0f, 0.0f, 0.0f), kFriend);
  // Hidden beforehand, so that the test also shows stopping clears the flag.
  troop->m_Flags |= GOBJ_HIDDEN;
  EXPECT_EQ(Result(TroopAIOnStopUnits(troop)), 1);
  EXPECT_FALSE(troop->m_Flags & GOBJ_HIDDEN);
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) {
    const AICommand command = Current(*entry.Unit);
    // Command 2 takes a target point first. A unit's own position as the target keeps it in place,
    // and the single parameter means that no facing is given, unlike the idle order with its two.
    EXPECT_EQ(command.ID, 2);
    ASSERT_EQ(command.Params.size(), 1u);
    EXPECT_FLOAT_EQ(command.Params[0].GetVector().x, entry.Unit->m_Pos.x);
    EXPECT_FLOAT_EQ(command.Params[0].GetVector().y, entry.Unit->m_Pos.y);
  }
}

TEST_F(TroopStanceTest, MenaceWarnsEveryUnitOnceAndEndsOnTheFirstStepAfterASecond) {
  LoadTroopModels("amount=\"4\"");
  GTroop* troop = MakeTroop(CVector(0.0f, 0.0f, 0.0f), kFriend);
  SetTimeStep(0.25f);
  EXPECT_EQ(Result(TroopAIOnMenace(troop)), 0);
  for (int call = 2; call <= 5; ++call) EXPECT_EQ(Result(TroopAIOnMenace(troop)), 0) << call;
  // At 0.25 s a step, the first call starts the wait, calls 2 to 5 use up one second, and this
  // sixth call finds it over and returns 1.
  EXPECT_EQ(Result(TroopAIOnMenace(troop)), 1);
  EXPECT_FALSE(troop->IsTimeOutSet());
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) {
    // One message after six calls: the warning is not repeated while the wait runs.
    ASSERT_EQ(entry.Unit->m_Messages1.size(), 1u);
    EXPECT_EQ(entry.Unit->m_Messages1[0].ID, 2);
  }
}

TEST_F(TroopStanceTest, IdleSendsOneUnitToARandomPlaceNearTheBaseAndWaits) {
  LoadTroopModels("amount=\"4\" Wandering=\"6\"");
  GTroop* troop = MakeTroop(CVector(0.0f, 0.0f, 0.0f), kFriend);
  SetOuter(*troop, {Vec(1.0f, 2.0f)});
  SetTimeStep(0.1f);
  EXPECT_EQ(Result(TroopAIOnIdle(troop)), 0);
  int sent = 0;
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) {
    // Units without a command were not chosen; the remaining ones must come to exactly one.
    if (entry.Unit->m_Commands.empty()) continue;
    ++sent;
    const AICommand command = Current(*entry.Unit);
    EXPECT_EQ(command.ID, 2);
    ASSERT_EQ(command.Params.size(), 2u);
    const CVector target = command.Params[0].GetVector();
    // The free place may lie a ring or two beyond the wandering radius.
    EXPECT_LT(std::hypot(target.x - 1.0f, target.y - 2.0f), 6.0f + 2.0f);
    // The second parameter is the facing. It runs from the unit to its target, not from the base,
    // so the unit ends up looking the way it walked.
    const CVector facing = command.Params[1].GetVector();
    EXPECT_FLOAT_EQ(facing.x, target.x - entry.Unit->m_Pos.x);
  }
  EXPECT_EQ(sent, 1);
  EXPECT_TRUE(troop->IsTimeOutSet());
  // The wait is drawn at random, so only its bounds can be checked.
  EXPECT_GE(troop->m_TimeOut, 3.0f);
  EXPECT_LE(troop->m_TimeOut, 13.0f);
  // Twenty steps of 0.1 s make 2 s, less than the shortest wait of 3 s, so no second unit may
  // leave whatever wait was drawn.
  for (int i = 0; i < 20; ++i) TroopAIOnIdle(troop);
  size_t commands = 0;
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) commands += entry.Unit->m_Commands.size();
  EXPECT_EQ(commands, 1u);
}

TEST_F(TroopStanceTest, ATroopThatDoesNotWanderNeverSendsAUnit) {
  LoadTroopModels("amount=\"4\"");
  GTroop* troop = MakeTroop(CVector(0.0f, 0.0f, 0.0f), kFriend);
  // A base is given all the same, so that a lack of one cannot be the reason why no unit is sent.
  SetOuter(*troop, {Vec(0.0f, 0.0f)});
  // Idling has a random part, so a single quiet call would prove little.
  for (int i = 0; i < 50; ++i) TroopAIOnIdle(troop);
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) EXPECT_TRUE(entry.Unit->m_Commands.empty());
}

TEST_F(TroopStanceTest, StartingToDefendFreesTheTroopAndDyingNamesTheLastAttacker) {
  LoadTroopModels("amount=\"1\"");
  GTroop* troop = MakeTroop(CVector(0.0f, 0.0f, 0.0f), kFriend);
  EXPECT_EQ(Result(TroopAIOnStartDefend(troop)), 1);
  // An ASSERT rather than an EXPECT, because back() on an empty list is undefined; the test has to
  // stop here if no event came.
  ASSERT_EQ(m_events.Count(GE_FREE), 1);
  EXPECT_EQ(m_events.Events.back().SenderID, troop->m_ObjID);
  troop->m_LastAttackerTroop = 77;
  troop->m_Flags |= GOBJ_HIDDEN;
  EXPECT_EQ(Result(TroopAIOnDead(troop)), 0);
  EXPECT_TRUE(troop->m_Flags & GOBJ_DELETED);
  EXPECT_FALSE(troop->m_Flags & GOBJ_HIDDEN);
  ASSERT_EQ(m_events.Count(GE_OBJECT_DIE), 1);
  // The id was set by hand above, so reading 77 back shows that the event takes its first
  // parameter from m_LastAttackerTroop.
  EXPECT_EQ(m_events.Events.back().Param1.GetInt(), 77);
}

TEST_F(TroopStanceTest, DefendingPromotesATroopThatHasTheExperienceAndShowsTheLevelUpOnEveryUnit) {
  LoadTroopModels("amount=\"4\"", "", "", "<upgrade xp=\"100\"/>");
  GTroop* troop = MakeTroop(CVector(0.0f, 0.0f, 0.0f), kFriend);
  // A reference into the game rules, not a copy: the values written here are the ones the handler
  // finds.
  EffectRef& levelUp = m_container.m_GameRules.Effects[GameRules::EFFECT_LEVEL_UP];
  levelUp.EffectId = 7;
  levelUp.TimeOut = 2.5f;
  levelUp.Flags = EffectRef::FLAG_M;
  // Drops the records that creating the troop produced, so the loop below sees only what came
  // later.
  TakeServerRecords();
  troop->Cur_Exp = 50.0f;
  TroopAIOnDefend(troop);
  // 50 is short of the 100 the upgrade asks for, while the 150 set next is enough.
  EXPECT_EQ(troop->PromoLevel, 0);
  troop->Cur_Exp = 150.0f;
  EXPECT_EQ(Result(TroopAIOnDefend(troop)), 0);
  EXPECT_EQ(troop->PromoLevel, 1);
  std::set<int32_t> shownOn;
  for (const CServerPacket& record : TakeServerRecords()) {
    // The record is packed: its fields are copied before they are compared.
    const int32_t lifeMs = record.TimeMs;
    const int32_t parent = record.ParentID;
    if (record.hdr.Command != SRV_CMD_CREATEUNIT || record.EngineModel != 7) continue;
    // The rule gives the time in seconds and the record carries milliseconds: 2.5 * 1000 = 2500.
    EXPECT_EQ(lifeMs, 2500);
    shownOn.insert(parent);
  }
  std::set<int32_t> units;
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) units.insert(entry.Unit->m_ObjID);
  // Comparing sets leaves the order of the records open, yet fails both when a unit is left out
  // and when the effect hangs on anything but a unit of this troop.
  EXPECT_EQ(shownOn, units);
  // The model defines a single upgrade, so a further call has no next level to give.
  TroopAIOnDefend(troop);
  EXPECT_EQ(troop->PromoLevel, 1);
}

// Gives each combat test a model of four units, so indices 0 to 3 are valid in Place and UnitId
// until a test removes units.
class TroopCombatTest : public TroopAITest {
 protected:
  void SetUp() override {
    TroopAITest::SetUp();
    LoadTroopModels("amount=\"4\"");
  }

  // Moves one unit for each position, in list order, and leaves the others where they are. The
  // list must not be longer than the troop, since the index is not checked.
  static void Place(GTroop& troop, const std::vector<CVector>& positions) {
    for (size_t i = 0; i < positions.size(); ++i) troop.GetUnits()[i].Unit->MoveTo(positions[i]);
  }

  // Returns the id because attack orders and FreeUnitIDs name units by object id, not by pointer.
  static int32_t UnitId(const GTroop& troop, size_t i) { return troop.GetUnits()[i].Unit->m_ObjID; }
};

TEST_F(TroopCombatTest, DistanceEstimateTellsNearFarAndNoValidEnemy) {
  GTroop* troop = MakeTroop(CVector(0.0f, 0.0f, 0.0f), kFriend);
  // The distances 10 and 30 lie on either side of what the troop can see, which gives the signals
  // 1 and 2.
  GTroop* near = MakeTroop(CVector(10.0f, 0.0f, 0.0f), kFoe);
  GTroop* far = MakeTroop(CVector(0.0f, 30.0f, 0.0f), kFoe);
  GTroop* own = MakeTroop(CVector(5.0f, 0.0f, 0.0f), kFriend);
  GTroop* hidden = MakeTroop(CVector(8.0f, 0.0f, 0.0f), kFoe);
  // At 8 this troop is closer than the near enemy, so its refusal comes from the flag and not from
  // the distance.
  hidden->m_Flags |= GOBJ_HIDDEN;
  GUnit* loose = AddSoldier(CVector(3.0f, 3.0f, 0.0f));
  const struct {
    const char* what;
    GAIParam enemy;
    int32_t result;
  } cases[] = {
      {"near enemy", GAIParam(near->m_ObjID), 1},
      {"enemy beyond the sight", GAIParam(far->m_ObjID), 2},
      {"own troop", GAIParam(own->m_ObjID), 3},
      {"hidden troop", GAIParam(hidden->m_ObjID), 3},
      {"a unit, no troop", GAIParam(loose->m_ObjID), 3},
      {"no object", GAIParam(9999), 3},
      {"a point", Vec(10.0f, 0.0f), 3},
  };
  for (const auto& c : cases) {
    SetInner(*troop, {c.enemy});
    EXPECT_EQ(Result(TroopAIOnDistEstimation(troop)), c.result) << c.what;
  }
  SetInner(*troop, {GAIParam(near->m_ObjID)});
  // The target is valid again, so signal 3 can now only come from the lack of units.
  troop->RemoveLastUnits(troop->GetAmount());
  EXPECT_EQ(Result(TroopAIOnDistEstimation(troop)), 3) << "a troop without units";
}

TEST_F(TroopCombatTest, AttackOrderSpreadsTheUnitsOverTheEnemysNearestUnits) {
  GTroop* troop = MakeTroop(CVector(0.0f, 0.0f, 0.0f), kFriend);
  // Three units remain, one for each part of the test: a free one, one already fighting and one
  // with a spell.
  troop->RemoveLastUnits(1);
  GTroop* enemy = MakeTroop(CVector(20.0f, 0.0f, 0.0f), kFoe);
  // Four enemy units give two target slots; the nearest few replace the first farther slot.
  Place(*enemy, {CVector(10.0f, 0.0f, 0.0f), CVector(20.0f, 0.0f, 0.0f), CVector(5.0f, 0.0f, 0.0f),
                 CVector(30.0f, 0.0f, 0.0f)});
  // From the origin the enemy units stand 10, 20, 5 and 30 away in list order, so index 2 is the
  // nearest and index 3 the farthest.
  troop->m_Pos = CVector(0.0f, 0.0f, 0.0f);
  // The second unit already attacks a live enemy unit and keeps it; the third shoots spells.
  GUnit& keeper = *troop->GetUnits()[1].Unit;
  // The old target is the farthest enemy unit, which a fresh choice of near targets would not
  // yield by chance.
  keeper.PushCommand(3, GAIParam(UnitId(*enemy, 3)), GAIParam(), GAIParam());
  troop->GetUnits()[2].Unit->RangeMagicList = {1};
  troop->FreeUnitIDs = {UnitId(*troop, 0)};
  SetInner(*troop, {GAIParam(enemy->m_ObjID)});
  EXPECT_EQ(Result(TroopAIOnAttackOrder(troop)), 1);
  const AICommand first = Current(*troop->GetUnits()[0].Unit);
  EXPECT_EQ(first.ID, 3);
  // By the slot rule above, the units at 10 and 20 hold the slots until the one at 5 takes the
  // first of them; the one at 30 replaces none. Index 2 therefore leads, and units 0 and 2 both
  // get it.
  EXPECT_EQ(first.Params[0].GetInt(), UnitId(*enemy, 2));
  EXPECT_EQ(keeper.m_Commands.size(), 1u);
  EXPECT_EQ(Current(keeper).Params[0].GetInt(), UnitId(*enemy, 3));
  const AICommand third = Current(*troop->GetUnits()[2].Unit);
  // A unit with a range spell gets command 4 instead of the plain attack, command 3.
  EXPECT_EQ(third.ID, 4);
  EXPECT_EQ(third.Params[0].GetInt(), UnitId(*enemy, 2));
  EXPECT_TRUE(troop->FreeUnitIDs.empty());
}

TEST_F(TroopCombatTest, AttackOrderAgainstNoValidEnemyOnlyForgetsTheFreeUnits) {
  GTroop* troop = MakeTroop(CVector(0.0f, 0.0f, 0.0f), kFriend);
  GTroop* own = MakeTroop(CVector(10.0f, 0.0f, 0.0f), kFriend);
  troop->FreeUnitIDs = {UnitId(*troop, 0)};
  SetInner(*troop, {GAIParam(own->m_ObjID)});
  // The signal is the same 1 as after a real attack order, so only the units' empty command lists
  // show that nothing was ordered.
  EXPECT_EQ(Result(TroopAIOnAttackOrder(troop)), 1);
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) EXPECT_TRUE(entry.Unit->m_Commands.empty());
  EXPECT_TRUE(troop->FreeUnitIDs.empty());
}

TEST_F(TroopCombatTest, AttackTellsTheTroopWhenAnEnemyUnitIsInRange) {
  GTroop* troop = MakeTroop(CVector(0.0f, 0.0f, 0.0f), kFriend);
  GTroop* enemy = MakeTroop(CVector(60.0f, 0.0f, 0.0f), kFoe);
  SetOuter(*troop, {GAIParam(enemy->m_ObjID)});
  EXPECT_EQ(Result(TroopAIOnAttack(troop)), 0);
  EXPECT_TRUE(troop->m_Messages1.empty());
  // One enemy unit within reach is enough, even the last in the list, while its troop stays some
  // 60 away.
  enemy->GetUnits()[3].Unit->MoveTo(troop->m_Pos + CVector(0.0f, 15.0f, 0.0f));
  TroopAIOnAttack(troop);
  ASSERT_EQ(troop->m_Messages1.size(), 1u);
  EXPECT_EQ(troop->m_Messages1[0].ID, 5);
}

TEST_F(TroopCombatTest, AFreeUnitTurnsOnTheEnemyUnitThatAttacksIt) {
  GTroop* troop = MakeTroop(CVector(0.0f, 0.0f, 0.0f), kFriend);
  GTroop* enemy = MakeTroop(CVector(10.0f, 0.0f, 0.0f), kFoe);
  SetInner(*troop, {GAIParam(enemy->m_ObjID)});
  SetTimeStep(0.1f);
  EXPECT_EQ(Result(TroopAIOnCheckEnemy(troop)), 0) << "no free unit";
  GUnit& free = *troop->GetUnits()[0].Unit;
  GUnit& attacker = *enemy->GetUnits()[3].Unit;
  // The fourth enemy unit holds the attack order, so a handler that just took the first unit of
  // the enemy would fail here.
  attacker.PushCommand(3, GAIParam(free.m_ObjID), GAIParam(), GAIParam());
  troop->FreeUnitIDs = {9999, free.m_ObjID};
  EXPECT_EQ(Result(TroopAIOnCheckEnemy(troop)), 0);
  EXPECT_EQ(troop->FreeUnitIDs, std::vector<int32_t>{free.m_ObjID}) << "a missing unit leaves the list";
  // Zeroing the timer stands for the wait running out. Until then the free unit merely stays on
  // the list; on the next call it gets its order and leaves it.
  troop->m_TimeOut = 0.0f;
  EXPECT_EQ(Result(TroopAIOnCheckEnemy(troop)), 0);
  const AICommand order = Current(free);
  EXPECT_EQ(order.ID, 3);
  EXPECT_EQ(order.Params[0].GetInt(), attacker.m_ObjID);
  EXPECT_TRUE(troop->FreeUnitIDs.empty());
  // The timer is set anew, so targets are sought once a second and not on each tick.
  EXPECT_FLOAT_EQ(troop->m_TimeOut, 1.0f);
}

TEST_F(TroopCombatTest, CheckingALostEnemyReportsItDestroyedAndEndsWithoutAnother) {
  GTroop* troop = MakeTroop(CVector(0.0f, 0.0f, 0.0f), kFriend);
  SetInner(*troop, {GAIParam(9999)});
  EXPECT_EQ(Result(TroopAIOnCheckEnemy(troop)), 1);
  ASSERT_EQ(m_events.Count(GE_ENEMY_DESTROYED), 1);
  // The event carries the id the troop was given, although no object can be found under it.
  EXPECT_EQ(m_events.Events.back().Param1.GetInt(), 9999);
  troop->RemoveLastUnits(troop->GetAmount());
  EXPECT_EQ(Result(TroopAIOnCheckEnemy(troop)), 1);
}

TEST_F(TroopCombatTest, EnemyDestroyedReformsTheUnitsAndTellsWhetherTheEnemyLives) {
  GTroop* troop = MakeTroop(CVector(0.0f, 0.0f, 0.0f), kFriend);
  GTroop* enemy = MakeTroop(CVector(10.0f, 0.0f, 0.0f), kFoe);
  troop->FreeUnitIDs = {UnitId(*troop, 0)};
  SetOuter(*troop, {GAIParam(enemy->m_ObjID)});
  EXPECT_EQ(Result(TroopAIOnEnemyDestroyed(troop)), 1);
  EXPECT_EQ(m_events.Count(GE_ENEMY_LOST), 1);
  EXPECT_TRUE(troop->FreeUnitIDs.empty());
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) EXPECT_EQ(Current(*entry.Unit).ID, 2);
  // A hidden enemy no longer counts as living, so the second call reports it destroyed where the
  // first reported it lost.
  enemy->m_Flags |= GOBJ_HIDDEN;
  TroopAIOnEnemyDestroyed(troop);
  ASSERT_EQ(m_events.Count(GE_ENEMY_DESTROYED), 1);
  EXPECT_EQ(m_events.Events.back().Param1.GetInt(), enemy->m_ObjID);
}

}  // namespace
