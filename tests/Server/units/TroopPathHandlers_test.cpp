// The troop's path handlers: the search under the tick's budget, the walk forwards and back,
// the failures, and whole walks of a troop under the sample game's decision files, headless in
// steps of 0.1 s.
#include <gtest/gtest.h>

#include <cmath>

#include "Server/units/GBuildingPoints.h"
#include "Server/units/GTroopFormation.h"
#include "TroopTestSupport.h"

namespace {

// Follows a troop from its goal to units standing on their slots. TroopAIOnStartSearch prepares
// the path, TroopAIOnPathFind advances it within the tick's limits, and the two walk handlers send
// the formation along the points until the units have arrived. Some tests call these handlers one
// by one on prepared state; others push a command and let the decision file choose them through
// Update. The search counters and the time budget are shared by all troops, so NewTick has to open
// each simulated tick, or a search may find them already used up.
constexpr int32_t kPathFriend = 1;
constexpr int32_t kPathFoe = 2;
constexpr float kPathStep = 0.1f;

// A building as the troops see it: its entrance and its exit.
class TestBuilding final : public GObj, public GBuildingPoints {
 public:
  CVector GetEnterPos() const override { return Enter; }
  CVector GetDeployPos() const override { return Deploy; }
  CVector Enter;
  CVector Deploy;
};

// Height is left out, so positions are compared on the ground alone.
float Planar(const CVector& a, const CVector& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Adds the sample data, a fixed time step and helpers that put a troop at a chosen stage, either
// searching or holding a finished path. A test can so call one handler without running those
// before it.
class TroopPathTest : public WithSampleData<TroopAITest> {
 protected:
  void SetUp() override {
    WithSampleData<TroopAITest>::SetUp();
    SetTimeStep(kPathStep);
    m_ai.m_UpdateMode = 2;
  }

  // Renews both limits on searching, the step counters and the time budget. As troops share them,
  // it is called once for a tick before the handlers run, not once for each troop.
  static void NewTick() {
    GPathSearch::ResetTickCounters();
    UnitPathBudget::BeginTick();
  }

  // A troop whose search towards the goal has started from its centre.
  GTroop* SearchingTroop(const CVector& pos, const CVector& goal) {
    GTroop* troop = MakeTroop(pos, kPathFriend);
    SetInner(*troop, {Vec(goal.x, goal.y)});
    // EXPECT, since the ASSERT macros return without a value and cannot be used in a function that
    // returns one.
    EXPECT_EQ(Result(TroopAIOnStartSearch(troop)), 1);
    return troop;
  }

  // A troop whose path through the points ("x,y;x,y;...") has just been found.
  GTroop* TroopWithPath(const CVector& pos, const std::string& points) {
    GTroop* troop = MakeTroop(pos, kPathFriend);
    XmlFixture xml("<Path PathPoints=\"" + points + "\"/>");
    troop->Path = std::make_unique<GPathSearch>();
    // The points come straight from the XML, so the walk tests depend on no search and use no
    // budget.
    troop->Path->Load(xml.Root());
    // This is the value PathNum has after a search has ended, so the walk handler treats the path
    // as new.
    troop->PathNum = GTroop::kOwnSpeedPathNum;
    return troop;
  }

  // Every unit stands where its current command sends it.
  static void StandUnitsAtTheirPoints(GTroop& troop) {
    // Each unit must already hold a command whose first parameter is a point, so a walk handler
    // has to be called before this.
    for (const GTroop::UnitEntry& entry : troop.GetUnits()) entry.Unit->m_Pos = Current(*entry.Unit).Params[0].GetVector();
  }

  // A whole tick of the troop and its units.
  void Tick(GTroop& troop) {
    // The order matters: the limits are renewed, the troop gives its orders, and the units then
    // act on them within the same tick.
    NewTick();
    troop.Update(kPathStep, 2);
    for (const GTroop::UnitEntry& entry : troop.GetUnits()) entry.Unit->Update(kPathStep, 2);
  }

  // The sender is compared too, so that an event raised by another object does not count for the
  // troop.
  int32_t EventsFrom(int32_t eventId, int32_t sender) const {
    int32_t n = 0;
    for (const GAIEvent& event : m_events.Events) n += event.EventID == eventId && event.SenderID == sender ? 1 : 0;
    return n;
  }

  // The "no way" sounds the local view received, by the object they name.
  std::vector<int32_t> NoWaySounds() {
    std::vector<int32_t> named;
    // Taking the records also removes them, so each call reports only the sounds since the last
    // one. Tests drop older records in the same way before the part they check.
    for (const CServerPacket& record : TakeServerRecords()) {
      // The record is packed: the field is copied before it is kept.
      const int32_t objId = record.hdr.ObjID;
      if (record.hdr.Command == SRV_CMD_UPDATESOUND && record.Action == 30) named.push_back(objId);
    }
    return named;
  }
};

TEST_F(TroopPathTest, ATroopWalksAroundAWallUnderTheSampleDecisionFileAndEveryUnitReachesItsSlot) {
  LoadTroopModels("amount=\"9\"", "DecisionMatrix=\"unit.txt\"", "DecisionMatrix=\"troop.txt\"");
  GTroop* troop = MakeTroop(CVector(0.0f, 0.0f, 0.0f), kPathFriend);
  ASSERT_NE(troop, nullptr);
  // Without a decision file nothing would choose the troop's handlers, and the loop below would
  // run to its limit for the wrong reason.
  ASSERT_NE(troop->GetMatrix(), nullptr);
  PassMap ground;
  // A map of the test's own that holds the wall and nothing else, so the check on the units cannot
  // be upset by other entries in the fixture's maps.
  ground.Init(0.5f, 0.5f, kWorld, kWorld, 0.0f, 0.0f);
  ground.Clear();
  // The wall must be the same in all three maps, or the walkers and the check would disagree. It
  // covers x 6 to 7 and y -10 to 10, right across the straight line from the start to the goal at
  // x 16.
  for (PassMap* map : {&m_fine, &ground, &m_coarse}) map->AddRect(6.0f, -10.0f, 7.0f, 10.0f, 255);
  const CVector goal(16.0f, 0.0f, 0.0f);
  troop->PushCommand(1, Vec(goal.x, goal.y), GAIParam(), GAIParam());
  int tick = 0;
  // Stops at the first report of arrival. The limit of 1200 steps of 0.1 s allows two minutes of
  // game time.
  for (; tick < 1200 && EventsFrom(GE_TARGET_REACHED, troop->m_ObjID) == 0; ++tick) {
    Tick(*troop);
    for (const GTroop::UnitEntry& entry : troop->GetUnits()) {
      const GUnit& unit = *entry.Unit;
      // A unit may stand only where the cell's value does not exceed its priority. Checking on
      // each tick catches a unit that cuts through the wall on its way, which its final place
      // would not show.
      ASSERT_LE(ground.GetValueAt(unit.m_Pos.x, unit.m_Pos.y), unit.Priority)
          << "tick " << tick << " unit " << unit.m_ObjID << " at " << unit.m_Pos.x << ", " << unit.m_Pos.y;
    }
  }
  ASSERT_EQ(EventsFrom(GE_TARGET_REACHED, troop->m_ObjID), 1) << "after " << tick << " ticks";
  // The formation's front row stands on the goal, facing the way the troop set out.
  EXPECT_FLOAT_EQ(troop->TargetPos.x, goal.x);
  // The goal lies straight along x from the start, so the expected direction is (1, 0) although
  // the path bends around the wall.
  EXPECT_FLOAT_EQ(troop->m_Dir.x, 1.0f);
  const auto& units = troop->GetUnits();
  for (size_t i = 0; i < units.size(); ++i) {
    const GUnit& unit = *units[i].Unit;
    // The slot depends on the unit's index in the list, so the units have to be read in their
    // present order, after the walk.
    const CVector slot = GTroopFormation::GetFormationSlot(static_cast<int32_t>(i), troop->GetAmount(),
                                                           troop->GetSpacing(), goal, troop->m_Dir);
    // Units need not stand exactly on their slots; a distance below two collision radii counts as
    // arrived.
    EXPECT_LT(Planar(unit.m_Pos, slot), 2.0f * unit.m_ColRadius)
        << "unit " << i << " at " << unit.m_Pos.x << ", " << unit.m_Pos.y;
  }
  // The walk ends: the troop is free and defends where it stands.
  for (int i = 0; i < 3; ++i) Tick(*troop);
  EXPECT_EQ(EventsFrom(GE_FREE, troop->m_ObjID), 1);
  EXPECT_STREQ(troop->GetState2Name().c_str(), "Defend");
  EXPECT_TRUE(NoWaySounds().empty());
}

TEST_F(TroopPathTest, AnUnreachableGoalEndsTheWalkWithTheNoWaySoundNamingTheFirstUnit) {
  LoadTroopModels("amount=\"4\"", "DecisionMatrix=\"unit.txt\"", "DecisionMatrix=\"troop.txt\"");
  GTroop* troop = MakeTroop(CVector(0.0f, 0.0f, 0.0f), kPathFriend);
  // A closed ring of walls around the goal on the coarse grid.
  m_coarse.AddRect(10.0f, -10.0f, 26.0f, -8.0f, 255);
  // The four strips overlap at the corners and leave x 12 to 24 and y -8 to 8 open, with the goal
  // at (18, 0) in the middle and no gap leading in.
  m_coarse.AddRect(10.0f, 8.0f, 26.0f, 10.0f, 255);
  m_coarse.AddRect(10.0f, -10.0f, 12.0f, 10.0f, 255);
  m_coarse.AddRect(24.0f, -10.0f, 26.0f, 10.0f, 255);
  TakeServerRecords();
  troop->PushCommand(1, Vec(18.0f, 0.0f), GAIParam(), GAIParam());
  for (int tick = 0; tick < 30; ++tick) Tick(*troop);
  // Comparing with a list of one also rejects a sound that is repeated on later ticks.
  EXPECT_EQ(NoWaySounds(), std::vector<int32_t>{troop->GetUnits().front().Unit->m_ObjID});
  EXPECT_EQ(EventsFrom(GE_TARGET_REACHED, troop->m_ObjID), 0);
  // The failed walk must still free the troop, once, or it would stay bound to a command it cannot
  // carry out.
  EXPECT_EQ(EventsFrom(GE_FREE, troop->m_ObjID), 1);
  EXPECT_EQ(troop->GetState2Name(), CStr("Defend"));
}

TEST_F(TroopPathTest, AWalkThatLosesItsPathEndsAndFreesTheTroop) {
  LoadTroopModels("amount=\"4\"", "DecisionMatrix=\"unit.txt\"", "DecisionMatrix=\"troop.txt\"");
  GTroop* troop = MakeTroop(CVector(0.0f, 0.0f, 0.0f), kPathFriend);
  troop->PushCommand(1, Vec(20.0f, 0.0f), GAIParam(), GAIParam());
  for (int tick = 0; tick < 20 && troop->GetState1Name() != CStr("MoveAlongPath"); ++tick) Tick(*troop);
  // Removing the path proves something only while the troop is walking, so the test stops here if
  // that state was not reached.
  ASSERT_STREQ(troop->GetState1Name().c_str(), "MoveAlongPath");
  // The walk handler answers a lost path with its failure signal, and the decision file then has
  // to free the troop without reporting an arrival.
  troop->Path.reset();
  for (int tick = 0; tick < 3; ++tick) Tick(*troop);
  EXPECT_EQ(EventsFrom(GE_FREE, troop->m_ObjID), 1);
  EXPECT_EQ(EventsFrom(GE_TARGET_REACHED, troop->m_ObjID), 0);
}

TEST_F(TroopPathTest, SevenTroopsSearchingInOneTickAdvanceSixAndTheSeventhNextTick) {
  LoadTroopModels("amount=\"1\"");
  std::vector<GTroop*> troops;
  for (int i = 0; i < 7; ++i) {
    // The starts lie 10 apart, at y -30 to 30, so the troops do not stand in each other's way.
    troops.push_back(SearchingTroop(CVector(-40.0f, -30.0f + 10.0f * static_cast<float>(i), 0.0f),
                                    CVector(40.0f, 0.0f, 0.0f)));
  }
  NewTick();
  // The result is 0 for all seven, whether a troop finished its search in this call or had to
  // wait. The end of a search is reported only by the next call, so the counters and IsSearching
  // have to tell the two apart.
  for (GTroop* troop : troops) EXPECT_EQ(Result(TroopAIOnPathFind(troop)), 0);
  EXPECT_EQ(GPathSearch::GetTickCounters().troopSteps, 6);
  EXPECT_EQ(GPathSearch::GetTickCounters().searches, 6);
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(troops[static_cast<size_t>(i)]->Path->IsSearching()) << i;
  EXPECT_TRUE(troops[6]->Path->IsSearching());
  NewTick();
  EXPECT_EQ(Result(TroopAIOnPathFind(troops[6])), 0);
  EXPECT_FALSE(troops[6]->Path->IsSearching());
  // All seven get their answer within one tick despite the limit of six, because a finished search
  // takes no further step.
  for (GTroop* troop : troops) EXPECT_EQ(Result(TroopAIOnPathFind(troop)), 1);
  EXPECT_EQ(troops[0]->PathNum, GTroop::kOwnSpeedPathNum);
}

TEST_F(TroopPathTest, ASearchWaitsWhileTheTicksPathTimeIsSpentAndCountsItsOwnTime) {
  LoadTroopModels("amount=\"1\"");
  GTroop* troop = SearchingTroop(CVector(0.0f, 0.0f, 0.0f), CVector(40.0f, 0.0f, 0.0f));
  uint32_t now = 0;
  // The clock reads now by reference, so the test moves time by changing the variable.
  UnitPathBudget::SetClock([&now] { return now; });
  UnitPathBudget::SetTickMs(4);
  NewTick();
  const uint32_t start = UnitPathBudget::Now();
  now += 4;
  // Charges the time since start, 4 ms, which is the whole budget of the tick.
  UnitPathBudget::Spend(start);
  EXPECT_EQ(Result(TroopAIOnPathFind(troop)), 0);
  // A waiting search returns the same 0 as a running one, so the untouched counter is what shows
  // that no step was taken.
  EXPECT_EQ(GPathSearch::GetTickCounters().troopSteps, 0);
  EXPECT_TRUE(troop->Path->IsSearching());
  // Each reading of the clock moves it on by a millisecond: the slice costs one.
  UnitPathBudget::SetClock([&now] { return now++; });
  NewTick();
  EXPECT_EQ(Result(TroopAIOnPathFind(troop)), 0);
  EXPECT_EQ(GPathSearch::GetTickCounters().troopSteps, 1);
  EXPECT_FALSE(troop->Path->IsSearching());
  // The slice reads the clock when it starts and when it ends, one millisecond apart, so 4 - 1 = 3
  // are left.
  EXPECT_EQ(UnitPathBudget::Remaining(), 3u);
}

TEST_F(TroopPathTest, TheSearchGoesToAPointAnObjectsPlaceABuildingsEntranceOrAnEnemyTroop) {
  LoadTroopModels("amount=\"4\"");
  auto* building = new TestBuilding();
  building->AddRef();
  building->m_Pos = CVector(30.0f, 30.0f, 0.0f);
  // The entrance is far from the building's own position at (30, 30), so the end of the path tells
  // which of the two was used.
  building->Enter = CVector(20.0f, -20.0f, 0.0f);
  m_container.Add(building, -1);
  GTroop* enemy = MakeTroop(CVector(-20.0f, 20.0f, 0.0f), kPathFoe);
  GUnit* loose = AddSoldier(CVector(-30.0f, -30.0f, 0.0f));
  const struct {
    const char* what;
    GAIParam goal;
    CVector end;
  } cases[] = {
      {"a point", Vec(25.0f, 5.0f), CVector(25.0f, 5.0f, 0.0f)},
      {"a building", GAIParam(building->m_ObjID), building->Enter},
      {"a standing troop", GAIParam(enemy->m_ObjID), enemy->GetCenter()},
      {"a unit", GAIParam(loose->m_ObjID), loose->m_Pos},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh troop at the origin; it is removed at the end so that it does not
    // stand in the way of the next.
    GTroop* troop = MakeTroop(CVector(0.0f, 0.0f, 0.0f), kPathFriend);
    SetInner(*troop, {c.goal});
    ASSERT_EQ(Result(TroopAIOnStartSearch(troop)), 1) << c.what;
    NewTick();
    TroopAIOnPathFind(troop);
    // The first call runs the search and this second one reports it, so both fit into one tick.
    ASSERT_EQ(Result(TroopAIOnPathFind(troop)), 1) << c.what;
    const CVector end = troop->GetPathPoint(static_cast<int32_t>(troop->Path->GetPointCount()) - 1);
    // The goal is moved to a free place for the first unit when something stands there.
    EXPECT_LT(Planar(end, c.end), 2.5f) << c.what;
    const CVector facing = c.end - troop->GetCenter();
    // Angles are compared because FormationDir keeps its length and is not a unit vector. The 0.2
    // radians, about 11 degrees, leave room for a goal that was moved to a free place.
    EXPECT_NEAR(std::atan2(troop->FormationDir.y, troop->FormationDir.x), std::atan2(facing.y, facing.x), 0.2f) << c.what;
    troop->Remove();
  }
}

TEST_F(TroopPathTest, ASearchWithoutUsableParametersStartsNothing) {
  LoadTroopModels("amount=\"4\"");
  GTroop* troop = MakeTroop(CVector(0.0f, 0.0f, 0.0f), kPathFriend);
  GAIParam number;
  number.SetFloat(3.0f);
  const struct {
    const char* what;
    std::vector<GAIParam> params;
  } cases[] = {
      {"no goal", {}},
      {"a number as goal", {number}},
      {"a missing object as goal", {GAIParam(9999)}},
      {"a missing object as start", {Vec(10.0f, 0.0f), GAIParam(9999)}},
      {"a number as start", {Vec(10.0f, 0.0f), number}},
  };
  for (const auto& c : cases) {
    // An old path and a path number of 3 are planted before each case. A failed start has to clear
    // both, or the troop could go on along a path that does not belong to its new goal.
    troop->Path = std::make_unique<GPathSearch>();
    troop->PathNum = 3;
    SetInner(*troop, c.params);
    EXPECT_EQ(Result(TroopAIOnStartSearch(troop)), 2) << c.what;
    EXPECT_EQ(troop->Path, nullptr) << c.what;
    EXPECT_EQ(troop->PathNum, GTroop::kOwnSpeedPathNum) << c.what;
  }
  // A start point of its own turns the formation from there towards the goal.
  SetInner(*troop, {Vec(10.0f, 0.0f), Vec(10.0f, 10.0f)});
  EXPECT_EQ(Result(TroopAIOnStartSearch(troop)), 1);
  // Goal (10, 0) minus start (10, 10) gives (0, -10): the troop's own place at the origin plays no
  // part, and the length is kept.
  EXPECT_NEAR(troop->FormationDir.x, 0.0f, 1e-5f);
  EXPECT_NEAR(troop->FormationDir.y, -10.0f, 1e-5f);
}

TEST_F(TroopPathTest, ATroopWithoutAPathOrUnitsGetsTheFailureSignals) {
  LoadTroopModels("amount=\"4\"");
  GTroop* troop = MakeTroop(CVector(0.0f, 0.0f, 0.0f), kPathFriend);
  TakeServerRecords();
  NewTick();
  EXPECT_EQ(Result(TroopAIOnPathFind(troop)), 3);
  // The sound names the first unit as long as there is one; further down, with the units gone, it
  // names the troop itself.
  EXPECT_EQ(NoWaySounds(), std::vector<int32_t>{troop->GetUnits().front().Unit->m_ObjID});
  // The walk handlers report failure with 2, the search with 3.
  EXPECT_EQ(Result(TroopAIOnMoveAlongPath(troop)), 2);
  EXPECT_EQ(Result(TroopAIOnReturnAlongPath(troop)), 2);

  SetInner(*troop, {Vec(30.0f, 0.0f)});
  ASSERT_EQ(Result(TroopAIOnStartSearch(troop)), 1);
  // The units go only after the search has started, so the troop has a path and the failure must
  // come from the lack of units.
  troop->RemoveLastUnits(troop->GetAmount());
  EXPECT_EQ(Result(TroopAIOnPathFind(troop)), 3);
  EXPECT_EQ(NoWaySounds(), std::vector<int32_t>{troop->m_ObjID});
  EXPECT_EQ(Result(TroopAIOnMoveAlongPath(troop)), 2);
  EXPECT_EQ(Result(TroopAIOnStartSearch(troop)), 2);
}

TEST_F(TroopPathTest, AStraightWalkSendsTheFormationToTheEndFacingAndEndsWhenEveryUnitIsThere) {
  LoadTroopModels("amount=\"4\"");
  GTroop* troop = TroopWithPath(CVector(0.0f, 0.0f, 0.0f), "0,0;20,0");
  ASSERT_EQ(troop->Path->GetPointCount(), 2u);
  // This direction lies across the path and has length 3 on purpose. A facing of (0, 1) at the end
  // shows that it was taken from here and normalised, not from the way walked.
  troop->FormationDir = CVector(0.0f, 3.0f, 0.0f);
  const GUnit* first = troop->GetUnits().front().Unit;
  EXPECT_EQ(Result(TroopAIOnMoveAlongPath(troop)), 0);
  EXPECT_EQ(troop->GetUnits().front().Unit, first) << "the path starts ahead: no reversal";
  EXPECT_FLOAT_EQ(troop->TargetPos.x, 20.0f);
  EXPECT_FLOAT_EQ(troop->m_Dir.y, 1.0f) << "the formation faces the formation direction at the end";
  // The path has the points 0 and 1, so 2 means that the formation has been sent to the last one.
  // The units' own number, 1, is the index of the point they are heading for.
  EXPECT_EQ(troop->PathNum, 2);
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) EXPECT_EQ(entry.PathNum, 1);
  // The units have not moved since the first call, so having sent them to the end must not yet
  // count as arrival.
  EXPECT_EQ(Result(TroopAIOnMoveAlongPath(troop)), 0);
  StandUnitsAtTheirPoints(*troop);
  EXPECT_EQ(Result(TroopAIOnMoveAlongPath(troop)), 1);

  // Back again: the formation is sent to the first point.
  troop->PathNum = GTroop::kOwnSpeedPathNum;
  EXPECT_EQ(Result(TroopAIOnReturnAlongPath(troop)), 0);
  EXPECT_EQ(troop->PathNumIncrement, -1);
  EXPECT_FLOAT_EQ(troop->TargetPos.x, troop->GetPathPoint(0).x);
  // On the way back the number runs down, so past the first point it is -1, just as it was 2 past
  // the last one.
  EXPECT_EQ(troop->PathNum, -1);
  StandUnitsAtTheirPoints(*troop);
  EXPECT_EQ(Result(TroopAIOnReturnAlongPath(troop)), 1);
}

TEST_F(TroopPathTest, APathThatStartsBehindTheTroopPutsTheRearUnitsInFrontOnce) {
  LoadTroopModels("amount=\"4\"");
  GTroop* troop = TroopWithPath(CVector(0.0f, 0.0f, 0.0f), "0,0;-20,0");
  // The troop faces +x while the path leads to -x, so its rear units are the nearer ones to where
  // it is going.
  troop->m_Dir = CVector(1.0f, 0.0f, 0.0f);
  std::vector<GUnit*> order;
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) order.push_back(entry.Unit);
  TroopAIOnMoveAlongPath(troop);
  std::vector<GUnit*> reversed(order.rbegin(), order.rend());
  std::vector<GUnit*> now;
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) now.push_back(entry.Unit);
  EXPECT_EQ(now, reversed);
  // Turning the troop to +x again brings back the condition for a reversal, but the walk is
  // already under way, so the order must stay as it is.
  troop->m_Dir = CVector(1.0f, 0.0f, 0.0f);
  TroopAIOnMoveAlongPath(troop);
  now.clear();
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) now.push_back(entry.Unit);
  EXPECT_EQ(now, reversed);
}

TEST_F(TroopPathTest, AStalledUnitAloneIsSentAgainEveryThreeSeconds) {
  LoadTroopModels("amount=\"4\"");
  GTroop* troop = TroopWithPath(CVector(0.0f, 0.0f, 0.0f), "0,0;20,0");
  TroopAIOnMoveAlongPath(troop);
  StandUnitsAtTheirPoints(*troop);
  GUnit& stalled = *troop->GetUnits()[2].Unit;
  // Standing well short of the end and unable to move, this unit keeps the walk going while the
  // other three have arrived.
  stalled.m_Pos = CVector(5.0f, 0.0f, 0.0f);
  stalled.MaxVelocity = 0.0f;
  std::vector<int> resends;
  // 70 steps make 7 s, enough for two resends about 31 steps apart.
  for (int call = 0; call < 70; ++call) {
    // The last command of each unit is marked with 99, so a 2 found after the call can only come
    // from an order given in that very call.
    for (const GTroop::UnitEntry& entry : troop->GetUnits()) entry.Unit->m_Commands.back().ID = 99;
    EXPECT_EQ(Result(TroopAIOnMoveAlongPath(troop)), 0);
    for (const GTroop::UnitEntry& entry : troop->GetUnits()) {
      if (entry.Unit->m_Commands.back().ID != 2) continue;
      EXPECT_EQ(entry.Unit, &stalled);
      resends.push_back(call);
    }
  }
  ASSERT_GE(resends.size(), 2u);
  // Three seconds of 0.1 s steps counted down, then the step that sends.
  EXPECT_NEAR(resends[1] - resends[0], 31, 1);
}

TEST_F(TroopPathTest, ReachingTheArmyTellsItOnceAndAnotherObjectDirectly) {
  LoadTroopModels("amount=\"1\"");
  GTroop* troop = MakeTroop(CVector(0.0f, 0.0f, 0.0f), kPathFriend);
  troop->m_ParentID = 500;
  // Counts by recipient, as one arrival may tell both the object reached and the troop's army.
  const auto entersFor = [this](int32_t recipient) {
    int32_t n = 0;
    for (const GAIEvent& event : m_events.Events) {
      n += event.EventID == GE_OBJECT_ENTERS_OBJECT && event.RecipientID == recipient ? 1 : 0;
    }
    return n;
  };
  SetOuter(*troop, {GAIParam(500)});
  // Here the object reached is the army itself, the parent with id 500, so the two notices fall
  // together and only one may be sent.
  EXPECT_EQ(Result(TroopAIOnTargetReached(troop)), 1);
  EXPECT_EQ(entersFor(500), 1);
  EXPECT_EQ(m_events.Count(GE_TARGET_REACHED), 1);
  SetOuter(*troop, {GAIParam(600)});
  TroopAIOnTargetReached(troop);
  EXPECT_EQ(entersFor(600), 1);
  // The call for 600 raises three events: one to 600, one to the army and the report of arrival.
  // The index size - 3 is therefore the first of them.
  EXPECT_EQ(m_events.Events[m_events.Events.size() - 3].Param1.GetInt(), 600);
  EXPECT_EQ(entersFor(500), 2);
  SetOuter(*troop, {GAIParam(GE_RECIPIENT_ALL)});
  TroopAIOnTargetReached(troop);
  // The target's id serves as the recipient, so this value must be held back or the notice would
  // go to everyone.
  EXPECT_EQ(entersFor(GE_RECIPIENT_ALL), 0);
  SetOuter(*troop, {Vec(1.0f, 1.0f)});
  TroopAIOnTargetReached(troop);
  // After the call for 600 there were three such events, two for the army and one for 600, so the
  // last two calls add one between them. The arrival itself is reported by each of the four calls.
  EXPECT_EQ(m_events.Count(GE_OBJECT_ENTERS_OBJECT), 4);
  EXPECT_EQ(m_events.Count(GE_TARGET_REACHED), 4);
}

}  // namespace
