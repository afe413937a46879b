// A town's peasants on their harvest round: the stay at the mine fills their goods with the
// mine's load, the stay at the town hands the load to the town's stock.

#include <gtest/gtest.h>

#include "Server/ai/GAITask.h"
#include "Server/units/GTroop.h"
#include "Server/units/TroopResourceHandlers.h"
#include "TownTestSupport.h"

namespace {

class PeasantHarvest : public TownServerTest {
 protected:
  int32_t Stock(const char* model) const { return Town()->m_Repository.GetAmountByModel(Model(model)); }

  // Runs the handler once a tick, with the site as its inner parameter, until it answers.
  int32_t Stay(GTroop& troop, GAIParam (*handler)(GObj*), int32_t siteId) {
    for (int32_t tick = 0; tick < 200; ++tick) {
      troop.m_Stack1.assign(1, AIStackElement{0, {GAIParam(siteId)}});
      const int32_t signal = handler(&troop).GetInt();
      Tick();
      if (signal != 0) return signal;
    }
    return 0;
  }
};

TEST_F(PeasantHarvest, ARoundTripAddsTheMinesLoadToTheTownsStock) {
  StartLevel();
  GTown* town = Town();
  ASSERT_NE(town, nullptr);
  town->CurPopulation = 3;
  for (int second = 0; second < 30 && town->GetTroops().empty(); ++second) Tick(4);
  ASSERT_FALSE(town->GetTroops().empty());
  GTroop* peasants = town->GetTroops()[0];
  GObj* mine = Find("Sawmill");
  ASSERT_NE(mine, nullptr);
  const int32_t before = Stock("Wood");

  EXPECT_EQ(Stay(*peasants, &TroopAIOnResourceLoading, mine->m_ObjID), 1);
  // The mine's model names no amount: 50 a visit.
  EXPECT_EQ(peasants->m_Repository.GetAmountByModel(Model("Wood")), 50);
  EXPECT_EQ(Stock("Wood"), before);

  EXPECT_EQ(Stay(*peasants, &TroopAIOnResourceUnloading, town->m_ObjID), 1);
  Tick();
  EXPECT_EQ(Stock("Wood"), before + 50);
  EXPECT_EQ(peasants->m_Repository.GetAmountByModel(Model("Wood")), 0);
}

}  // namespace
