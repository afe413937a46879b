// The handlers that bring a unit to its enemy, on a headless level: a fighter of player 1 at the
// origin facing +x, and enemies of player 2 placed around it. Two fighters strike each other
// within 1.9 (both radii 0.5, strike distance 0.9) and shoot within 9 (shot distance 8).
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "Server/ai/AIGenericFunctions.h"
#include "Server/units/UnitAIHandlers.h"
#include "UnitTestSupport.h"

namespace {

// Calls the enemy handlers one at a time and checks the signal each returns along with what it
// leaves on the unit: the enemy aimed at, path, look, facing, speed limit and strike count. The
// units are never updated here, so a test itself sets whatever a handler expects to find, such as
// the aim in both state stacks, a path and the next point on it. Signals belong to their handler,
// and the same number means different things in two of them. Handlers that search for a path also
// draw on a search budget shared by the process, which a test that uses it up must reset.
constexpr int32_t kOwn = 1;
constexpr int32_t kEnemy = 2;
const CVector kAhead(1.0f, 0.0f, 0.0f);

// A troop as the handlers see the target's: an object whose children are its units.
class Squad final : public GObj {
 public:
  GObj* GetChild(int index) override {
    // The sign is tested before the cast, since a negative index would turn into a huge size. Any
    // index outside the list gives null.
    return index >= 0 && static_cast<size_t>(index) < Units.size() ? Units[static_cast<size_t>(index)] : nullptr;
  }
  // Plain pointers that the squad does not own.
  std::vector<GUnit*> Units;
};

class UnitEnemyHandlersTest : public UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    LoadModels("<Models>" +
               UnitModel("fighter", "ColRadius=\"0.5\" RunSpeed=\"4\" ShotDist=\"8\" AttackRadius=\"10\" fov=\"20\"") +
               "</Models>");
    // At the run speed of 4 a full step covers 0.4, which sets how many calls a run along a path
    // takes.
    SetTimeStep(0.1f);
    m_unit = Fighter(kOwn, CVector(0.0f, 0.0f, 0.0f));
  }

  GUnit* Fighter(int32_t belong, const CVector& pos) {
    // The unit gets no troop here; a test that needs one calls AddSquad, and the choice of an
    // enemy depends on the difference.
    GUnit* unit = AddUnit("fighter", pos);
    unit->m_Belong = belong;
    unit->m_Dir = kAhead;
    return unit;
  }

  // The enemy the unit is after, in both state stacks.
  void Aim(GUnit& unit, const GObj& target) {
    // Both stacks are replaced whole, so an enemy that an earlier call switched to is forgotten.
    unit.m_Stack2 = {AIStackElement{0, {GAIParam(target.m_ObjID)}}};
    unit.m_Stack1 = {AIStackElement{0, {GAIParam(target.m_ObjID)}}};
  }

  static int32_t Aimed(GUnit& unit) { return AIGetState1Param1(&unit).GetInt(); }
  // A handler that changes the enemy must write both stacks, so tests of a switch read this one as
  // well as the inner one.
  static int32_t AimedOuter(GUnit& unit) { return AIGetState2Param1(&unit).GetInt(); }

  static int32_t Call(AIFunction handler, GUnit& unit) { return handler(&unit).GetInt(); }

  Squad* AddSquad(std::initializer_list<GUnit*> units) {
    auto* squad = new Squad();
    squad->AddRef();
    // Added before the units are linked, because they take its object id as their parent.
    m_container.Add(squad, -1);
    for (GUnit* unit : units) {
      unit->m_ParentID = squad->m_ObjID;
      squad->Units.push_back(unit);
    }
    return squad;
  }

  // The notices of enemy troops the unit gave, their troop ids in order.
  std::vector<int32_t> Notices() const {
    std::vector<int32_t> troops;
    for (const GAIEvent& event : m_events.Events) {
      if (event.EventID == GE_NOTICE_ENEMY) troops.push_back(event.Param1.GetInt());
    }
    return troops;
  }

  // A wall across the level at x 2..3 that no unit passes.
  void BuildWall() { m_fine.AddRect(2.0f, -kWorld, 3.0f, kWorld, 255); }
  // The ground under the unit blocked: no search starts from it.
  void BlockStart() { m_fine.AddRect(-1.0f, -1.0f, 1.0f, 1.0f, 255); }

  // Needs a path: the callers assert that there is one before they ask for its end.
  CVector PathEnd() const {
    CVector end;
    m_unit->Path->GetPoint(m_unit->Path->GetPointCount() - 1, &end.x, &end.y);
    return end;
  }

  GUnit* m_unit = nullptr;
};

// One enemy (or friend) placed against the unit at the origin facing +x.
struct TargetCase {
  const char* name;
  // Serves as the position itself, since the unit stands at the origin.
  CVector offset;
  int32_t belong;
  uint32_t flags;
  int32_t signal;
};

TEST_F(UnitEnemyHandlersTest, ConfirmEnemyNeedsALiveEnemyUnitInReachInSpace) {
  // Reach is 1.9. The row at 2.0 is just outside it. The raised row is 1.5 away on the ground but
  // about 2.12 in space, so it fails as well. The nearly faced row is about 9.5 degrees off and
  // needs no turn.
  const TargetCase cases[] = {
      {"in reach, faced", {1.5f, 0.0f, 0.0f}, kEnemy, 0, 3},
      {"in reach, nearly faced", {1.5f, 0.25f, 0.0f}, kEnemy, 0, 3},
      {"in reach, behind: the first turn step", {-1.5f, 0.0f, 0.0f}, kEnemy, 0, 0},
      {"out of reach", {2.0f, 0.0f, 0.0f}, kEnemy, 0, 2},
      {"in reach on the ground, not in space", {1.5f, 0.0f, 1.5f}, kEnemy, 0, 2},
      {"a friend", {1.5f, 0.0f, 0.0f}, kOwn, 0, 2},
      {"hidden", {1.5f, 0.0f, 0.0f}, kEnemy, GOBJ_HIDDEN, 2},
      {"dying", {1.5f, 0.0f, 0.0f}, kEnemy, GOBJ_DESTROYED, 2},
  };
  for (const TargetCase& c : cases) {
    GUnit* target = Fighter(c.belong, c.offset);
    // Set again after the unit was added, so that the height of the raised row holds exactly.
    target->m_Pos = c.offset;
    target->m_Flags |= c.flags;
    // The row behind the unit turns it, so the facing is restored for each row.
    m_unit->m_Dir = kAhead;
    // Marks that show a change: confirming a new enemy stores its id and starts the strikes again
    // from 0, while any other signal leaves 5 and 0 in place.
    m_unit->StrikeNumber = 5;
    m_unit->LastEnemyID = 0;
    Aim(*m_unit, *target);
    EXPECT_EQ(Call(UnitAIOnConfirmEnemy, *m_unit), c.signal) << c.name;
    EXPECT_EQ(m_unit->Priority, PRIORITY_UNIT_ATTACK) << c.name;
    EXPECT_EQ(m_unit->m_ActionID, 10) << c.name;
    const bool confirmed = c.signal == 3;
    EXPECT_EQ(m_unit->LastEnemyID, confirmed ? target->m_ObjID : 0) << c.name;
    EXPECT_EQ(m_unit->StrikeNumber, confirmed ? 0 : 5) << c.name;
    target->m_Flags |= GOBJ_DELETED;
  }
}

TEST_F(UnitEnemyHandlersTest, ConfirmingTheSameEnemyAgainKeepsItsStrikes) {
  GUnit* target = Fighter(kEnemy, CVector(1.5f, 0.0f, 0.0f));
  Aim(*m_unit, *target);
  // With the enemy already recorded as the last one, confirming it is no change of enemy, so the
  // two strikes stay counted.
  m_unit->LastEnemyID = target->m_ObjID;
  m_unit->StrikeNumber = 2;
  EXPECT_EQ(Call(UnitAIOnConfirmEnemy, *m_unit), 3);
  EXPECT_EQ(m_unit->StrikeNumber, 2);
}

TEST_F(UnitEnemyHandlersTest, ChooseEnemyKeepsATargetStillInReach) {
  GUnit* target = Fighter(kEnemy, CVector(-1.5f, 0.0f, 0.0f));
  // Nearer than the target, 1.0 against 1.5, yet not taken, because a target within 1.9 ends the
  // matter before others are looked at. The empty notices show the same.
  GUnit* other = Fighter(kEnemy, CVector(0.0f, 1.0f, 0.0f));
  AddSquad({other});
  Aim(*m_unit, *target);
  EXPECT_EQ(Call(UnitAIOnChooseEnemy, *m_unit), 1);
  EXPECT_EQ(Aimed(*m_unit), target->m_ObjID);
  EXPECT_TRUE(Notices().empty());
}

TEST_F(UnitEnemyHandlersTest, ChooseEnemyWithNobodyNearGivesTwoAndNoNotice) {
  GUnit* target = Fighter(kEnemy, CVector(5.0f, 0.0f, 0.0f));
  // The one unit near is a friend, which is neither chosen nor told of. The target at 5 is out of
  // reach and stays the aim all the same.
  Fighter(kOwn, CVector(0.0f, 1.0f, 0.0f));
  Aim(*m_unit, *target);
  EXPECT_EQ(Call(UnitAIOnChooseEnemy, *m_unit), 2);
  EXPECT_EQ(Aimed(*m_unit), target->m_ObjID);
  EXPECT_TRUE(Notices().empty());
}

TEST_F(UnitEnemyHandlersTest, ChooseEnemyPrefersAnEnemyWithoutTroopThenOneThatAttacksIt) {
  // Far outside the reach of 1.9, which forces the handler to choose anew.
  GUnit* gone = Fighter(kEnemy, CVector(9.0f, 0.0f, 0.0f));
  Aim(*m_unit, *gone);
  GUnit* weak = Fighter(kEnemy, CVector(1.0f, 0.0f, 0.0f));
  weak->hp = 10.0f;
  GUnit* attacker = Fighter(kEnemy, CVector(-1.0f, 0.0f, 0.0f));
  // The command's parameter names the unit under test, and that is what makes this enemy its
  // attacker.
  attacker->PushCommand(3, GAIParam(m_unit->m_ObjID), GAIParam(), GAIParam());
  Squad* first = AddSquad({weak});
  Squad* second = AddSquad({attacker});
  // The one attacking the unit wins although 90 points of hit points worse.
  EXPECT_EQ(Call(UnitAIOnChooseEnemy, *m_unit), 1);
  EXPECT_EQ(Aimed(*m_unit), attacker->m_ObjID);
  EXPECT_EQ(AimedOuter(*m_unit), attacker->m_ObjID);
  std::vector<int32_t> notices = Notices();
  ASSERT_EQ(notices.size(), 2u);
  // The order in which neighbours are found is not part of the rule, so both orders pass.
  EXPECT_TRUE((notices[0] == first->m_ObjID && notices[1] == second->m_ObjID) ||
              (notices[0] == second->m_ObjID && notices[1] == first->m_ObjID));

  // Any enemy without a troop beats them both.
  GUnit* loner = Fighter(kEnemy, CVector(0.0f, 1.4f, 0.0f));
  loner->hp = 100.0f;
  // The first choice replaced the aim with an enemy in reach, which would now simply be kept.
  Aim(*m_unit, *gone);
  m_events.Events.clear();
  EXPECT_EQ(Call(UnitAIOnChooseEnemy, *m_unit), 1);
  EXPECT_EQ(Aimed(*m_unit), loner->m_ObjID);
  notices = Notices();
  EXPECT_EQ(notices.size(), 3u) << "the loner's troop is told as -1";
}

TEST_F(UnitEnemyHandlersTest, ChooseEnemyWhoseBestChoiceIsDyingGivesTwo) {
  GUnit* gone = Fighter(kEnemy, CVector(9.0f, 0.0f, 0.0f));
  Aim(*m_unit, *gone);
  // Without a troop it ranks above the living enemy in the squad. The handler does not go on to
  // the second best: it gives 2 and leaves the old aim.
  GUnit* dying = Fighter(kEnemy, CVector(1.0f, 0.0f, 0.0f));
  dying->m_Flags |= GOBJ_DESTROYED;
  GUnit* alive = Fighter(kEnemy, CVector(-1.0f, 0.0f, 0.0f));
  AddSquad({alive});
  EXPECT_EQ(Call(UnitAIOnChooseEnemy, *m_unit), 2);
  EXPECT_EQ(Aimed(*m_unit), gone->m_ObjID);
}

TEST_F(UnitEnemyHandlersTest, LookEnemyInReachTurnsThenConfirms) {
  // In reach but a quarter turn to the left, so the unit has to turn on the spot, with its speed
  // limit at 0.
  GUnit* target = Fighter(kEnemy, CVector(0.0f, 1.5f, 0.0f));
  Aim(*m_unit, *target);
  int32_t signal = Call(UnitAIOnLookEnemy, *m_unit);
  EXPECT_EQ(signal, 1) << "turning";
  EXPECT_EQ(m_unit->Priority, PRIORITY_UNIT_ATTACKRUN);
  EXPECT_FLOAT_EQ(m_unit->MaxVelocity, 0.0f);
  // Five more calls at most, so a unit that never comes to face its target fails the test instead
  // of hanging it.
  for (int i = 0; i < 5 && signal == 1; ++i) signal = Call(UnitAIOnLookEnemy, *m_unit);
  EXPECT_EQ(signal, 3);
  EXPECT_EQ(m_unit->LastEnemyID, target->m_ObjID);
}

TEST_F(UnitEnemyHandlersTest, LookEnemyRefusesWhatIsNoLiveEnemyUnit) {
  const TargetCase cases[] = {
      {"a friend", {1.5f, 0.0f, 0.0f}, kOwn, 0, 2},
      {"hidden", {5.0f, 0.0f, 0.0f}, kEnemy, GOBJ_HIDDEN, 2},
      {"deleted", {5.0f, 0.0f, 0.0f}, kEnemy, GOBJ_DELETED, 2},
  };
  for (const TargetCase& c : cases) {
    GUnit* target = Fighter(c.belong, c.offset);
    target->m_Flags |= c.flags;
    Aim(*m_unit, *target);
    EXPECT_EQ(Call(UnitAIOnLookEnemy, *m_unit), c.signal) << c.name;
    // The same refused target goes through the other handlers too. Reaching the enemy and choosing
    // the damage report it as 3, the rest as 2.
    EXPECT_EQ(Call(UnitAIOnReachEnemy, *m_unit), 3) << c.name;
    EXPECT_EQ(Call(UnitAIOnReachNearestPos, *m_unit), 2) << c.name;
    EXPECT_EQ(Call(UnitAIOnDamageChoose, *m_unit), 3) << c.name;
    EXPECT_EQ(Call(UnitAIOnLookShotPos, *m_unit), 2) << c.name;
    EXPECT_EQ(Call(UnitAIOnReachShotPos, *m_unit), 2) << c.name;
    target->m_Flags |= GOBJ_DELETED;
  }
  // Aiming at itself just builds the stacks; the id is then overwritten with one that no object
  // has.
  Aim(*m_unit, *m_unit);
  m_unit->m_Stack1.front().Params.front() = GAIParam(123456);
  EXPECT_EQ(Call(UnitAIOnLookEnemy, *m_unit), 2) << "no such object";
}

TEST_F(UnitEnemyHandlersTest, TroopRetargetTakesTheWeakestUnitInReachOnlyOutOfReach) {
  m_unit->StrikeDist = 3.0f;  // reach 4
  // At 6 the target lies beyond the reach of 4, which opens the search among the units of its
  // troop.
  GUnit* target = Fighter(kEnemy, CVector(6.0f, 0.0f, 0.0f));
  GUnit* weak = Fighter(kEnemy, CVector(0.0f, 3.0f, 0.0f));
  weak->hp = 10.0f;
  GUnit* near = Fighter(kEnemy, CVector(0.0f, -1.0f, 0.0f));
  near->hp = 20.0f;
  GUnit* hidden = Fighter(kEnemy, CVector(1.0f, 0.0f, 0.0f));
  // Would win with 1 + 1 = 2 if hidden units counted.
  hidden->hp = 1.0f;
  hidden->m_Flags |= GOBJ_HIDDEN;
  AddSquad({target, near, weak, hidden});
  const struct {
    AIFunction handler;
    // The weak unit stands to the side, so after the switch each handler gives its own signal for
    // turning: 1 when looking, 0 when reaching.
    int32_t signal;
  } handlers[] = {{UnitAIOnLookEnemy, 1}, {UnitAIOnReachEnemy, 0}, {UnitAIOnReachNearestPos, 0}};
  for (const auto& h : handlers) {
    // The call before has switched the aim to the weak unit, so each handler starts again from the
    // distant target.
    Aim(*m_unit, *target);
    EXPECT_EQ(Call(h.handler, *m_unit), h.signal);
    EXPECT_EQ(Aimed(*m_unit), weak->m_ObjID) << "distance 3 + 10 beats 1 + 20";
    EXPECT_EQ(AimedOuter(*m_unit), weak->m_ObjID);
  }
  // In reach of its target the unit keeps it, however weak the others.
  target->m_Pos = CVector(3.5f, 0.0f, 0.0f);
  Aim(*m_unit, *target);
  EXPECT_EQ(Call(UnitAIOnLookEnemy, *m_unit), 3);
  EXPECT_EQ(Aimed(*m_unit), target->m_ObjID);
}

TEST_F(UnitEnemyHandlersTest, LookEnemyRunsToAStrikingSpotBesideTheTarget) {
  GUnit* target = Fighter(kEnemy, CVector(6.0f, 0.0f, 0.0f));
  Aim(*m_unit, *target);
  EXPECT_EQ(Call(UnitAIOnLookEnemy, *m_unit), 1);
  ASSERT_TRUE(m_unit->Path);
  // Ahead of the target as it sees the unit: 0.95 of its strike distance and both radii.
  EXPECT_NEAR(PathEnd().x, 6.0f - (0.9f * 0.95f + 1.0f), 1e-4f);
  EXPECT_NEAR(PathEnd().y, 0.0f, 1e-4f);
  EXPECT_EQ(m_unit->m_ActionID, 3);
  EXPECT_FLOAT_EQ(m_unit->MaxVelocity, 4.0f);
  EXPECT_GT(m_unit->m_Pos.x, 0.0f) << "the first step is taken";
}

TEST_F(UnitEnemyHandlersTest, LookEnemyWithoutAStrikingSpotRunsToAFreePlaceNearTheTarget) {
  GUnit* target = Fighter(kEnemy, CVector(6.0f, 0.0f, 0.0f));
  const float l = 0.9f * 0.95f + 1.0f;
  // Fills the four striking spots around the target, each 1.855 from it, so that none is free and
  // the handler has to fall back on a place nearby.
  for (const CVector& side : {CVector(-1, 0, 0), CVector(0, -1, 0), CVector(0, 1, 0), CVector(1, 0, 0)}) {
    Fighter(kEnemy, target->m_Pos + side * l);
  }
  Aim(*m_unit, *target);
  EXPECT_EQ(Call(UnitAIOnLookEnemy, *m_unit), 4);
  EXPECT_TRUE(m_unit->Path);
  EXPECT_GT(m_unit->m_Pos.x, 0.0f) << "the first step is taken";
}

TEST_F(UnitEnemyHandlersTest, LookEnemyWaitsForTheSearchBudgetAndStopsShortOfAWall) {
  GUnit* target = Fighter(kEnemy, CVector(6.0f, 0.0f, 0.0f));
  Aim(*m_unit, *target);
  // Uses up the tick's searches. The handler must answer 0, to be called again, and not report the
  // enemy as out of reach.
  GPathSearch::GetTickCounters().searches = 16;
  EXPECT_EQ(Call(UnitAIOnLookEnemy, *m_unit), 0);
  EXPECT_FALSE(m_unit->Path);
  // Without this the calls below would still find the budget spent and give 0.
  GPathSearch::ResetTickCounters();
  BuildWall();
  const CVector start = m_unit->m_Pos;
  // The same signal as for a free place near the target, but there the first step was already
  // taken and here the unit stays where it is.
  EXPECT_EQ(Call(UnitAIOnLookEnemy, *m_unit), 4) << "a path that ends short of its goal";
  ASSERT_TRUE(m_unit->Path);
  EXPECT_LT(PathEnd().x, 2.0f);
  EXPECT_FLOAT_EQ(m_unit->m_Pos.x, start.x) << "no step is taken on it";
  BlockStart();
  EXPECT_EQ(Call(UnitAIOnLookEnemy, *m_unit), 2);
  // The path of the call before was still there, so this shows that a failed search drops it.
  EXPECT_FALSE(m_unit->Path);
}

TEST_F(UnitEnemyHandlersTest, ReachEnemyFollowsItsPathAndFacesTheTargetAtTheEnd) {
  GUnit* target = Fighter(kEnemy, CVector(6.0f, 0.0f, 0.0f));
  Aim(*m_unit, *target);
  // Reaching does not search for a path itself; 2 comes back at once when there is none.
  EXPECT_EQ(Call(UnitAIOnReachEnemy, *m_unit), 2) << "no path";
  ASSERT_TRUE(RequestUnitPath(*m_unit, CVector(4.0f, 0.0f, 0.0f), UnitPathRadius(*m_unit), true));
  // The index of the path point to head for next.
  m_unit->PathNum = 1;
  int32_t signal = 0;
  // Four units of way at 0.4 a step take about ten calls; 100 is just a stop for a run that never
  // ends.
  for (int i = 0; i < 100 && signal == 0; ++i) signal = Call(UnitAIOnReachEnemy, *m_unit);
  EXPECT_EQ(signal, 1) << "at the path's end, facing the target";
  EXPECT_EQ(m_unit->m_ActionID, 3);
  EXPECT_NEAR(m_unit->m_Pos.x, 4.0f, 0.1f);

  // At the path's end with the target to the side: one turn step, not yet facing.
  target->m_Pos = CVector(m_unit->m_Pos.x, 3.0f, 0.0f);
  m_unit->m_Dir = kAhead;
  // An index equal to the number of points means that the path has been run to its end.
  m_unit->PathNum = static_cast<int32_t>(m_unit->Path->GetPointCount());
  EXPECT_EQ(Call(UnitAIOnReachEnemy, *m_unit), 2);
  EXPECT_GT(m_unit->m_Dir.y, 0.0f);
}

TEST_F(UnitEnemyHandlersTest, ReachEnemyGivesUpATargetThatLeavesEveryPathsEnd) {
  GUnit* target = Fighter(kEnemy, CVector(20.0f, 0.0f, 0.0f));
  Aim(*m_unit, *target);
  // The path ends at 3 and the target stands at 20, so each path is given up on its first call.
  // Three times the handler gives 2, and the fourth time 3. The strike count keeps the tally,
  // which is why it ends at 4.
  for (int32_t expected : {2, 2, 2, 3}) {
    ASSERT_TRUE(RequestUnitPath(*m_unit, CVector(3.0f, 0.0f, 0.0f), UnitPathRadius(*m_unit), true));
    m_unit->PathNum = 1;
    EXPECT_EQ(Call(UnitAIOnReachEnemy, *m_unit), expected);
  }
  EXPECT_EQ(m_unit->StrikeNumber, 4);
}

TEST_F(UnitEnemyHandlersTest, ReachNearestPosRunsAlongItsPathAndStopsAtItsEnd) {
  GUnit* target = Fighter(kEnemy, CVector(9.0f, 0.0f, 0.0f));
  Aim(*m_unit, *target);
  EXPECT_EQ(Call(UnitAIOnReachNearestPos, *m_unit), 2) << "no path";
  ASSERT_TRUE(RequestUnitPath(*m_unit, CVector(1.0f, 0.0f, 0.0f), UnitPathRadius(*m_unit), true));
  m_unit->PathNum = 1;
  EXPECT_EQ(Call(UnitAIOnReachNearestPos, *m_unit), 0);
  EXPECT_EQ(m_unit->m_ActionID, 3);
  int32_t signal = 0;
  for (int i = 0; i < 100 && signal == 0; ++i) signal = Call(UnitAIOnReachNearestPos, *m_unit);
  EXPECT_EQ(signal, 2) << "the path ended out of reach";
  // Puts the target 1.5 behind the unit, inside the reach of 1.9. The unit now turns on the spot,
  // with look 10 in place of the running look 3.
  target->m_Pos = CVector(m_unit->m_Pos.x - 1.5f, 0.0f, 0.0f);
  EXPECT_EQ(Call(UnitAIOnReachNearestPos, *m_unit), 0) << "turning about in reach";
  EXPECT_EQ(m_unit->m_ActionID, 10);
}

TEST_F(UnitEnemyHandlersTest, TurnToObjFacesWhatIsInSight) {
  // Sight here is a circle of 10 around a point 5 ahead of the unit. The target at 14 is 9 from
  // that point and is seen; those at 15.5 and -5.5 are both 10.5 from it and are not. So the unit
  // sees much farther ahead than behind.
  const TargetCase cases[] = {
      {"faced", {6.0f, 0.0f, 0.0f}, kEnemy, 0, 1},
      {"a friend is no matter", {6.0f, 0.0f, 0.0f}, kOwn, 0, 1},
      {"to the side: the first turn step", {0.0f, 4.0f, 0.0f}, kEnemy, 0, 0},
      {"ahead at the edge of sight", {14.0f, 0.0f, 0.0f}, kEnemy, 0, 1},
      {"ahead beyond sight", {15.5f, 0.0f, 0.0f}, kEnemy, 0, 2},
      {"behind beyond sight", {-5.5f, 0.0f, 0.0f}, kEnemy, 0, 2},
      {"hidden", {6.0f, 0.0f, 0.0f}, kEnemy, GOBJ_HIDDEN, 2},
  };
  for (const TargetCase& c : cases) {
    GUnit* target = Fighter(c.belong, c.offset);
    target->m_Flags |= c.flags;
    m_unit->m_Dir = kAhead;
    // Cleared so that look 10 can come from this row's turn alone.
    m_unit->m_ActionID = 0;
    Aim(*m_unit, *target);
    EXPECT_EQ(Call(UnitAIOnTurnToObj, *m_unit), c.signal) << c.name;
    EXPECT_EQ(m_unit->m_ActionID, c.signal == 0 ? 10 : 0) << c.name;
    target->m_Flags |= GOBJ_DELETED;
  }
}

TEST_F(UnitEnemyHandlersTest, TurnToObjSeesAsFarAsItsSightWhenItsTroopStandsAlone) {
  auto* troop = new TestTroop();
  troop->AddRef();
  m_container.Add(troop, -1);
  m_unit->m_ParentID = troop->m_ObjID;
  GUnit* target = Fighter(kEnemy, CVector(25.0f, 0.0f, 0.0f));
  Aim(*m_unit, *target);
  // The point is at 10 and the target 15 from it, within the sight of 20.
  EXPECT_EQ(Call(UnitAIOnTurnToObj, *m_unit), 1) << "sight 20 around a point 10 ahead";
  // Any parent will do; no object with this id is made here. The circle shrinks to 10 around the
  // point at 5, and the target is 20 from that.
  troop->m_ParentID = 77;
  EXPECT_EQ(Call(UnitAIOnTurnToObj, *m_unit), 2) << "attack radius 10 around a point 5 ahead";
}

TEST_F(UnitEnemyHandlersTest, DamageChooseBetweenBlowAndShot) {
  const struct {
    const char* name;
    CVector offset;
    bool shooter;
    int32_t signal;
  } cases[] = {
      {"blow in reach", {1.5f, 0.0f, 0.0f}, false, 1},
      {"no shot without spells", {5.0f, 0.0f, 0.0f}, false, 3},
      {"shooter in reach strikes", {1.5f, 0.0f, 0.0f}, true, 1},
      {"shooter shoots", {5.0f, 0.0f, 0.0f}, true, 2},
      {"shooter out of shot reach", {9.5f, 0.0f, 0.0f}, true, 3},
      {"not faced: turning", {0.0f, -5.0f, 0.0f}, true, 0},
  };
  for (const auto& c : cases) {
    GUnit* target = Fighter(kEnemy, c.offset);
    // A single entry makes the unit a shooter; the spell itself is not cast here.
    m_unit->RangeMagicList = c.shooter ? std::vector<int32_t>{44} : std::vector<int32_t>{};
    m_unit->m_Dir = kAhead;
    m_unit->StrikeNumber = 3;
    Aim(*m_unit, *target);
    EXPECT_EQ(Call(UnitAIOnDamageChoose, *m_unit), c.signal) << c.name;
    // Any decision starts the strikes again, even signal 3 for neither blow nor shot. A turn step
    // leaves the count alone.
    EXPECT_EQ(m_unit->StrikeNumber, c.signal == 0 ? 3 : 0) << c.name;
    // For a turning row this compares the field with itself and so checks nothing.
    EXPECT_EQ(m_unit->LastEnemyID, c.signal == 0 ? m_unit->LastEnemyID : target->m_ObjID) << c.name;
    target->m_Flags |= GOBJ_DELETED;
  }
}

TEST_F(UnitEnemyHandlersTest, LookShotPosInShotReachFacesThenTellsShotFromBlow) {
  // Shots reach 9 and blows 1.9. The enemy at 1.5 is within both, and the blow wins.
  const TargetCase cases[] = {
      {"shot", {5.0f, 0.0f, 0.0f}, kEnemy, 0, 3},
      {"blow", {1.5f, 0.0f, 0.0f}, kEnemy, 0, 4},
      {"turning", {0.0f, 5.0f, 0.0f}, kEnemy, 0, 1},
  };
  for (const TargetCase& c : cases) {
    GUnit* target = Fighter(c.belong, c.offset);
    m_unit->m_Dir = kAhead;
    Aim(*m_unit, *target);
    EXPECT_EQ(Call(UnitAIOnLookShotPos, *m_unit), c.signal) << c.name;
    EXPECT_EQ(m_unit->Priority, PRIORITY_UNIT_ATTACK) << c.name;
    EXPECT_FLOAT_EQ(m_unit->MaxVelocity, 0.0f) << c.name;
    target->m_Flags |= GOBJ_DELETED;
  }
}

TEST_F(UnitEnemyHandlersTest, LookShotPosTurnsOnAnEnemyAtItsElbow) {
  GUnit* target = Fighter(kEnemy, CVector(20.0f, 0.0f, 0.0f));
  // In striking reach, while the target at 20 is beyond even a shot, so the unit takes this enemy
  // and gives the signal for a blow. The friend at 1.0 is nearer but does not count.
  GUnit* elbow = Fighter(kEnemy, CVector(1.2f, 0.0f, 0.0f));
  Fighter(kOwn, CVector(-1.0f, 0.0f, 0.0f));
  Aim(*m_unit, *target);
  EXPECT_EQ(Call(UnitAIOnLookShotPos, *m_unit), 4);
  EXPECT_EQ(Aimed(*m_unit), elbow->m_ObjID);
  EXPECT_EQ(AimedOuter(*m_unit), elbow->m_ObjID);
}

TEST_F(UnitEnemyHandlersTest, LookShotPosRunsToAShootingSpot) {
  GUnit* target = Fighter(kEnemy, CVector(20.0f, 0.0f, 0.0f));
  Aim(*m_unit, *target);
  GPathSearch::GetTickCounters().searches = 16;
  EXPECT_EQ(Call(UnitAIOnLookShotPos, *m_unit), 0) << "no search left in the tick";
  GPathSearch::ResetTickCounters();
  // A mark that the handler has to leave alone, unlike the look for a striking spot, which sets 3.
  m_unit->m_ActionID = 7;
  EXPECT_EQ(Call(UnitAIOnLookShotPos, *m_unit), 1);
  ASSERT_TRUE(m_unit->Path);
  // 20 - 7.6 = 12.4, which leaves 7.6 to the target, within the shot reach of 9. The tolerance is
  // wider than for a striking spot.
  EXPECT_NEAR(PathEnd().x, 20.0f - 0.95f * 8.0f, 0.3f);
  EXPECT_NEAR(PathEnd().y, 0.0f, 0.3f);
  EXPECT_FLOAT_EQ(m_unit->MaxVelocity, 4.0f);
  EXPECT_EQ(m_unit->m_ActionID, 7) << "the running look is not set here";
  BlockStart();
  EXPECT_EQ(Call(UnitAIOnLookShotPos, *m_unit), 2);
  EXPECT_FALSE(m_unit->Path);
}

TEST_F(UnitEnemyHandlersTest, ReachShotPosRunsAtTheLevelsSpeedUntilInShotReach) {
  GUnit* target = Fighter(kEnemy, CVector(20.0f, 0.0f, 0.0f));
  Aim(*m_unit, *target);
  EXPECT_EQ(Call(UnitAIOnReachShotPos, *m_unit), 2) << "no path";
  ASSERT_TRUE(RequestUnitPath(*m_unit, CVector(12.0f, 0.0f, 0.0f), UnitPathRadius(*m_unit), true));
  m_unit->PathNum = 1;
  // Raised on the unit itself; the speed limit must still come out as 4, the figure of its model.
  m_unit->RunSpeed = 9.0f;
  EXPECT_EQ(Call(UnitAIOnReachShotPos, *m_unit), 0);
  EXPECT_EQ(m_unit->m_ActionID, 3);
  EXPECT_FLOAT_EQ(m_unit->MaxVelocity, 4.0f);
  EXPECT_EQ(m_unit->Priority, PRIORITY_UNIT_ATTACKRUN);
  int32_t signal = 0;
  // The path leads to 12, but the unit is in shot reach once it has passed 11, so the signal can
  // come before the path's end.
  for (int i = 0; i < 100 && signal == 0; ++i) signal = Call(UnitAIOnReachShotPos, *m_unit);
  EXPECT_EQ(signal, 3) << "facing in shot reach, out of melee";
  EXPECT_LT(20.0f - m_unit->m_Pos.x, 9.0f);
}

TEST_F(UnitEnemyHandlersTest, ReachShotPosGivesUpATargetThatLeavesItsPathTheFourthTime) {
  GUnit* target = Fighter(kEnemy, CVector(40.0f, 0.0f, 0.0f));
  Aim(*m_unit, *target);
  for (int32_t pass = 1; pass <= 4; ++pass) {
    ASSERT_TRUE(RequestUnitPath(*m_unit, CVector(3.0f, 0.0f, 0.0f), UnitPathRadius(*m_unit), true));
    m_unit->PathNum = 1;
    // Unlike reaching for a blow, the first three passes give 0, not 2; giving up on the fourth is
    // the same.
    EXPECT_EQ(Call(UnitAIOnReachShotPos, *m_unit), pass < 4 ? 0 : 3) << pass;
  }
  // Clears the tally of given-up paths, so that the next signal comes from the ended path and not
  // from a fifth pass.
  m_unit->StrikeNumber = 0;
  // The unit has taken a few steps of at most 0.4 from the origin, so 15 is still beyond the shot
  // reach of 9.
  target->m_Pos = CVector(15.0f, 0.0f, 0.0f);
  m_unit->PathNum = static_cast<int32_t>(m_unit->Path->GetPointCount());
  EXPECT_EQ(Call(UnitAIOnReachShotPos, *m_unit), 2) << "the path ended out of reach";
}

}  // namespace
