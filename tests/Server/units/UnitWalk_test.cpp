// A unit of the sample game's decision file walks to a point behind a wall, headless, in steps
// of 0.1 s: the order arrives as AI command 2, the walk state searches the path and steps along.
#include <gtest/gtest.h>

#include <cmath>

#include "Server/units/GTroop.h"
#include "UnitTestSupport.h"

namespace {

// The sample data folder is made readable before the level is set up, because the models below
// name the decision file unit.txt from it.
class UnitWalkTest : public WithSampleData<UnitTest> {};

// The wall crosses the straight line from start to goal, so the unit must find a way round an end
// at y = 4 or -4. 300 ticks of 0.1 s at speed 2 allow 60 units of walking, far more than the
// detour needs.
TEST_F(UnitWalkTest, UnitWalksAroundAWallToItsGoalAndNeverStandsInIt) {
  LoadModels("<Models><Unit ModelName=\"walker\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GUnit\" Scale=\"1\" "
             "DecisionMatrix=\"unit.txt\"><Properties ColRadius=\"0.5\" WalkSpeed=\"2\"/></Unit></Models>");
  GUnit* unit = AddUnit("walker", CVector(0.0f, 0.0f, 0.0f));
  // Stops here when the decision file was not loaded; otherwise the test would fail later as a
  // unit that never moves.
  ASSERT_NE(unit->GetMatrix(), nullptr);
  AddTroop(*unit);
  m_fine.AddRect(3.0f, -4.0f, 4.0f, 4.0f, 255);
  const CVector goal(8.0f, 0.0f, 0.0f);
  GAIParam target;
  target.SetVector(goal);
  unit->PushCommand(2, target, GAIParam(), GAIParam());
  SetTimeStep(0.1f);
  for (int tick = 0; tick < 300; ++tick) {
    // The path search counters and the time budget count per tick. Nothing else in this loop
    // renews them, so both must be reset before the unit is updated.
    GPathSearch::ResetTickCounters();
    UnitPathBudget::BeginTick();
    unit->Update(0.1f, 2);
    // The test looks at the unit's centre only and leaves out the wall's edges, so standing
    // exactly on the border is allowed.
    const bool inWall = unit->m_Pos.x > 3.0f && unit->m_Pos.x < 4.0f && std::fabs(unit->m_Pos.y) < 4.0f;
    ASSERT_FALSE(inWall) << "tick " << tick << " at " << unit->m_Pos.x << ", " << unit->m_Pos.y;
  }
  const float dx = unit->m_Pos.x - goal.x;
  const float dy = unit->m_Pos.y - goal.y;
  EXPECT_LT(std::sqrt(dx * dx + dy * dy), 2.0f * unit->m_ColRadius);
  // Exactly one event in all 300 ticks: a unit that has arrived must not report it again while it
  // stands at the goal.
  EXPECT_EQ(m_events.Count(GE_TARGET_REACHED), 1);
}

}  // namespace

namespace {

class TroopWalkTest : public UnitWalkTest {};

// Nine units are ordered past a wall 20 units long. Each one's slot is read from its command, and
// after 600 ticks each must stand within two radii, 1.0, of it.
TEST_F(TroopWalkTest, FormationMoveBehindAWallBringsEveryUnitToItsSlot) {
  LoadModels("<Models><Unit ModelName=\"walker\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GUnit\" Scale=\"1\" "
             "DecisionMatrix=\"unit.txt\"><Properties ColRadius=\"0.5\" WalkSpeed=\"2\"/></Unit>"
             "<Troop ModelName=\"walkers\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GTroop\" Scale=\"1\">"
             "<Properties ChildModel=\"walker\" amount=\"9\" RANK_dist=\"1.5\"/></Troop></Models>");
  const int32_t id = m_container.CreateNewObject(m_container.m_Models.GetModelNum("walkers"), "troop",
                                                 CVector(0.0f, 0.0f, 0.0f), 0.0f, -1, 1);
  auto* troop = dynamic_cast<GTroop*>(m_container.GetEntityByObjID(static_cast<uint32_t>(id)));
  ASSERT_NE(troop, nullptr);
  ASSERT_EQ(troop->GetAmount(), 9);
  // The wall, on the fine grid and on a copy of the ground alone.
  PassMap ground;
  // Units never mark their footprints on this copy, so a value read from it comes from the wall
  // alone. It needs the cell size of the fine grid for the wall to cover the same cells.
  ground.Init(0.5f, 0.5f, kWorld, kWorld, 0.0f, 0.0f);
  ground.Clear();
  for (PassMap* map : {&m_fine, &ground}) map->AddRect(6.0f, -10.0f, 7.0f, 10.0f, 255);
  troop->MoveUnitsInFormation(CVector(16.0f, 0.0f, 0.0f), CVector(1.0f, 0.0f, 0.0f));
  std::vector<CVector> slots;
  // Read before the first update, while the formation move is still the last command in each
  // unit's list.
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) slots.push_back(entry.Unit->m_Commands.back().Params[0].GetVector());
  SetTimeStep(0.1f);
  for (int tick = 0; tick < 600; ++tick) {
    GPathSearch::ResetTickCounters();
    UnitPathBudget::BeginTick();
    for (const GTroop::UnitEntry& entry : troop->GetUnits()) {
      GUnit& unit = *entry.Unit;
      unit.Update(0.1f, 2);
      // A cell is allowed while its value does not exceed the unit's priority; the wall's 255 is
      // meant to be above it.
      ASSERT_LE(ground.GetValueAt(unit.m_Pos.x, unit.m_Pos.y), unit.Priority)
          << "tick " << tick << " unit " << unit.m_ObjID << " at " << unit.m_Pos.x << ", " << unit.m_Pos.y;
    }
  }
  // Slots and units are paired by index, which holds only while the troop keeps its units in the
  // same order and loses none.
  for (size_t i = 0; i < slots.size(); ++i) {
    const GUnit& unit = *troop->GetUnits()[i].Unit;
    const float dx = unit.m_Pos.x - slots[i].x;
    const float dy = unit.m_Pos.y - slots[i].y;
    EXPECT_LT(std::sqrt(dx * dx + dy * dy), 2.0f * unit.m_ColRadius) << "unit " << i << " at " << unit.m_Pos.x << ", "
                                                                      << unit.m_Pos.y;
  }
}

}  // namespace
