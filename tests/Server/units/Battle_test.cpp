// Two armies fight on a headless game server with the sample game's decision files until one
// is gone: player 1's swordsmen attack player 2's militia 30 units away, which strike back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BattleFieldTest.h"

namespace battle {
namespace {

// At the field's 100 ms per tick this is 120 s of game time, which is why the failure message
// divides by 10.
constexpr int32_t kMaxTicks = 1200;

class BattleTest : public BattleFieldTest {
 protected:
  GObj* Find(int32_t id) const { return m_field->Container().GetEntityByObjID(static_cast<uint32_t>(id)); }

  // The units of the army's troops, by id.
  static std::vector<int32_t> UnitIds(const GArmy& army) {
    std::vector<int32_t> ids;
    for (const GTroop* troop : army.GetTroops()) {
      for (const GTroop::UnitEntry& entry : troop->GetUnits()) ids.push_back(entry.Unit->m_ObjID);
    }
    return ids;
  }
};

TEST_F(BattleTest, TheWeakerArmyDiesUnitByUnitAndItsTroopAndArmyGoAway) {
  Player* first = m_field->Add<Player>(1);
  Player* second = m_field->Add<Player>(2);
  GArmy* strong = m_field->AddArmy(*first, "Swordsmen", 1, -15.0f);
  GArmy* weak = m_field->AddArmy(*second, "Militia", 1, 15.0f);
  ASSERT_EQ(strong->GetTroops().size(), 1u);
  ASSERT_EQ(weak->GetTroops().size(), 1u);
  const int32_t weakArmyId = weak->m_ObjID;
  const int32_t weakTroopId = weak->GetTroops()[0]->m_ObjID;
  GTroop* winners = strong->GetTroops()[0];
  // Ids are kept instead of pointers because units leave the container during the battle; Find
  // then answers null where a pointer would dangle.
  const std::vector<int32_t> strongUnits = UnitIds(*strong);
  const std::vector<int32_t> weakUnits = UnitIds(*weak);
  ASSERT_EQ(weakUnits.size(), 9u);

  // The watcher subscribes before the first tick, so no death can go unheard. It belongs to -1,
  // neither of the two players.
  auto* watcher = m_field->Add<Watcher>(-1);
  weak->Subscribe(GE_OBJECT_DIE, watcher->m_ObjID);
  for (int32_t id : weakUnits) {
    Find(id)->Subscribe(GE_OBJECT_DIE_SENSE, watcher->m_ObjID);
    Find(id)->Subscribe(GE_OBJECT_DIE, watcher->m_ObjID);
  }

  // The target is the id of the enemy's troop, not of its army.
  ASSERT_GT(strong->Command(GArmy::kAttack, GAIParam(weakTroopId), GAIParam()), 0);

  // The dying states each weak unit stood in, and those that left the container; the corpses
  // lie on after their troop and army are gone.
  std::map<int32_t, std::vector<std::string>> dying;
  std::set<int32_t> deleted;
  std::set<int32_t> struckBack;
  int32_t tick = 0;
  // The loop must outlast the army itself: it runs while the army or at least one of its units can
  // still be found, so that the last corpse's removal is recorded too.
  const auto standing = [this, &weakUnits, weakArmyId] {
    return Find(weakArmyId) || std::any_of(weakUnits.begin(), weakUnits.end(), [this](int32_t id) { return Find(id); });
  };
  for (; tick < kMaxTicks && standing(); ++tick) {
    m_field->Tick();
    for (int32_t id : weakUnits) {
      auto* unit = dynamic_cast<GUnit*>(Find(id));
      if (!unit) {
        deleted.insert(id);
        continue;
      }
      const std::string state = unit->GetState1Name().c_str();
      std::vector<std::string>& seen = dying[id];
      // A prefix test, so every state whose name begins with "Death" counts. A state is added only
      // when it differs from the last one, so a corpse lying for many ticks still gives a single
      // "DeathLie".
      if (state.rfind("Death", 0) == 0 && (seen.empty() || seen.back() != state)) seen.push_back(state);
    }
    for (int32_t id : strongUnits) {
      const auto* unit = dynamic_cast<GUnit*>(Find(id));
      if (unit && std::find(weakUnits.begin(), weakUnits.end(), unit->LastAttackerID) != weakUnits.end()) {
        struckBack.insert(id);
      }
    }
  }
  ASSERT_LT(tick, kMaxTicks) << "the weaker army still stands after " << kMaxTicks / 10 << " s";

  std::map<int32_t, std::vector<int32_t>> heard;
  // Grouping by sender keeps the order of arrival, so the comparisons below check order and number
  // at once: a second GE_OBJECT_DIE from one unit would fail.
  for (const GAIEvent& event : watcher->Heard) heard[event.SenderID].push_back(event.EventID);
  for (int32_t id : weakUnits) {
    SCOPED_TRACE("unit " + std::to_string(id));
    EXPECT_EQ(heard[id], (std::vector<int32_t>{GE_OBJECT_DIE_SENSE, GE_OBJECT_DIE}));
    EXPECT_EQ(dying[id], (std::vector<std::string>{"DeathFall", "DeathLie"}));
    // The tick that ends the loop also passes through the unit scan, so the last unit to vanish is
    // in the set as well.
    EXPECT_TRUE(deleted.count(id));
  }
  EXPECT_EQ(Find(weakTroopId), nullptr);
  EXPECT_EQ(std::count(m_field->LogTexts().begin(), m_field->LogTexts().end(), "loseT"), 1);
  EXPECT_EQ(heard[weakArmyId], (std::vector<int32_t>{GE_OBJECT_DIE}));
  EXPECT_GT(winners->Cur_Exp, 0.0f);
  EXPECT_FALSE(struckBack.empty());
  for (int32_t id : strongUnits) EXPECT_NE(Find(id), nullptr);
}

}  // namespace
}  // namespace battle
