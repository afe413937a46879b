// An army of three troops walks beyond a wall under the sample game's decision files, headless in
// steps of 0.1 s: every troop it ordered tells the army of its arrival.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Server/units/GArmy.h"
#include "Server/units/GTroopFormation.h"
#include "TroopTestSupport.h"

namespace {

constexpr float kStep = 0.1f;

class ArmyArrivalTest : public WithSampleData<TroopAITest> {
 protected:
  void SetUp() override {
    WithSampleData<TroopAITest>::SetUp();
    SetTimeStep(kStep);
    m_ai.m_UpdateMode = 2;
  }

  // One tick of the server as it updates the army, its troops and their units.
  void Tick(GArmy& army) {
    GPathSearch::ResetTickCounters();
    UnitPathBudget::BeginTick();
    const std::vector<GTroop*> troops = army.GetTroops();
    army.Update(kStep, 2);
    for (GTroop* troop : troops) {
      troop->Update(kStep, 2);
      for (const GTroop::UnitEntry& entry : troop->GetUnits()) entry.Unit->Update(kStep, 2);
    }
  }

  int32_t ArrivalsAt(const GArmy& army) const {
    int32_t n = 0;
    for (const GAIEvent& event : m_events.Events) {
      n += event.EventID == GE_TARGET_REACHED && event.RecipientID == army.m_ObjID ? 1 : 0;
    }
    return n;
  }
};

TEST_F(ArmyArrivalTest, AnArmyWalksAroundAWallAndHearsEveryTroopArrive) {
  LoadTroopModels("amount=\"4\"", "DecisionMatrix=\"unit.txt\" Profession=\"PROF_MELEE\"",
                  "DecisionMatrix=\"troop.txt\"");
  auto* army = new GArmy();
  army->AddRef();
  army->m_Belong = 1;
  m_container.Add(army, -1);
  for (float y : {-8.0f, 0.0f, 8.0f}) army->AddChild(MakeTroop(CVector(-10.0f, y, 0.0f), 1));
  ASSERT_EQ(army->GetTroops().size(), 3u);
  army->m_Dir = CVector(1.0f, 0.0f, 0.0f);
  PassMap ground;
  ground.Init(0.5f, 0.5f, kWorld, kWorld, 0.0f, 0.0f);
  ground.Clear();
  for (PassMap* map : {&m_fine, &ground, &m_coarse}) map->AddRect(6.0f, -10.0f, 7.0f, 10.0f, 255);
  GAIParam goal;
  goal.SetVector(CVector(24.0f, 0.0f, 0.0f));
  GAIParam facing;
  facing.SetVector(CVector(1.0f, 0.0f, 0.0f));
  ASSERT_EQ(army->Command(GArmy::kWalk, goal, facing), 1);
  std::vector<CVector> slots;
  for (const GTroop* troop : army->GetTroops()) slots.push_back(troop->m_Commands.back().Params[0].GetVector());

  float widest = 0.0f;
  int tick = 0;
  for (; tick < 2000 && ArrivalsAt(*army) < 3; ++tick) {
    Tick(*army);
    for (const GTroop* troop : army->GetTroops()) {
      for (const GTroop::UnitEntry& entry : troop->GetUnits()) {
        const GUnit& unit = *entry.Unit;
        widest = std::max(widest, std::fabs(unit.m_Pos.y));
        ASSERT_LE(ground.GetValueAt(unit.m_Pos.x, unit.m_Pos.y), unit.Priority)
            << "tick " << tick << " unit " << unit.m_ObjID << " at " << unit.m_Pos.x << ", " << unit.m_Pos.y;
      }
    }
  }
  ASSERT_EQ(ArrivalsAt(*army), 3) << "after " << tick << " ticks";
  EXPECT_GT(widest, 10.0f) << "the wall is walked around";
  // Each troop stands on its own slot beyond the wall, and the army is where its troops are.
  for (size_t i = 0; i < slots.size(); ++i) {
    const GTroop& troop = *army->GetTroops()[i];
    EXPECT_FLOAT_EQ(troop.TargetPos.x, slots[i].x) << i;
    EXPECT_FLOAT_EQ(troop.TargetPos.y, slots[i].y) << i;
    EXPECT_LT(std::hypot(troop.GetCenter().x - slots[i].x, troop.GetCenter().y - slots[i].y), troop.m_ColRadius + 1.0f)
        << i;
  }
  Tick(*army);
  EXPECT_GT(army->m_Pos.x, 7.0f);
  EXPECT_FALSE(army->m_Flags & GOBJ_DELETED);
}

}  // namespace
