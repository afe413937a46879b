// An army's walk order on a real game server, headless in steps of 0.1 s: the army places its
// troops in formation, each troop searches its way around a wall under the sample game's
// decision file and walks its units to their slots.
#include <gtest/gtest.h>

#include <cmath>

#include "BattleField.h"
#include "Server/gameserver/PassMap.h"
#include "Server/units/GTroopFormation.h"
#include "UnitTestSupport.h"

namespace {

class ArmyWalkTest : public WithSampleData<::testing::Test> {};

bool InWall(const CVector& p) { return p.x > 0.0f && p.x < 2.0f && std::fabs(p.y) < 14.0f; }

// Every unit of the troop stands on its slot of the troop's last formation move.
bool StandsInFormation(const GTroop& troop) {
  const auto& units = troop.GetUnits();
  for (size_t i = 0; i < units.size(); ++i) {
    const CVector slot = GTroopFormation::GetFormationSlot(static_cast<int32_t>(i), troop.GetAmount(),
                                                           troop.GetSpacing(), troop.TargetPos, troop.m_Dir);
    const CVector& p = units[i].Unit->m_Pos;
    if (std::hypot(p.x - slot.x, p.y - slot.y) >= 2.0f * units[i].Unit->m_ColRadius) return false;
  }
  return true;
}

TEST_F(ArmyWalkTest, EveryTroopOfAnArmyWalksAroundAWallToItsSlotAndIsFreeAgain) {
  battle::BattleField field(7);
  auto* player = field.Add<battle::Player>(1);
  GArmy* army = field.AddArmy(*player, "Swordsmen", 3, -20.0f);
  ASSERT_NE(army->GetChild(2), nullptr);
  field.Server().GetCoarseMap()->AddRect(0.0f, -14.0f, 2.0f, 14.0f, 255);
  field.Server().GetFineMap()->AddRect(0.0f, -14.0f, 2.0f, 14.0f, 255);
  GAIParam target;
  target.SetVector(CVector(20.0f, 0.0f, 0.0f));
  GAIParam facing;
  facing.SetVector(CVector(1.0f, 0.0f, 0.0f));
  army->Command(GArmy::kWalk, target, facing);
  std::vector<GTroop*> troops;
  for (int i = 0; i < 3; ++i) troops.push_back(dynamic_cast<GTroop*>(army->GetChild(i)));
  const auto arrived = [&troops] {
    for (GTroop* troop : troops) {
      if (troop->GetState2Name() != CStr("Defend") || !StandsInFormation(*troop)) return false;
    }
    return true;
  };
  int tick = 0;
  for (; tick < 1500 && (tick < 10 || !arrived()); ++tick) {
    field.Tick();
    for (GTroop* troop : troops) {
      for (const GTroop::UnitEntry& entry : troop->GetUnits()) {
        ASSERT_FALSE(InWall(entry.Unit->m_Pos)) << "tick " << tick << " at " << entry.Unit->m_Pos.x << ", "
                                                << entry.Unit->m_Pos.y;
      }
    }
  }
  ASSERT_TRUE(arrived()) << "after " << tick << " ticks";
  for (GTroop* troop : troops) {
    EXPECT_GT(troop->TargetPos.x, 2.0f) << "the troop's slot lies beyond the wall";
    EXPECT_NEAR(troop->m_Dir.x, 1.0f, 1e-4f) << "the troop faces the way the order asked";
  }
}

}  // namespace
