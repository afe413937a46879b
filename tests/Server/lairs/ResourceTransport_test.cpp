// A troop's stays at a real mine and at its lair: the mine's load goes into the troop's goods
// and, when the troop announces itself at the lair, into the lair's treasure.

#include <gtest/gtest.h>

#include "LairTestSupport.h"
#include "Server/sites/GMine.h"
#include "Server/units/TroopResourceHandlers.h"

namespace {

class ResourceTransportTest : public LairTest {
 protected:
  void SetUp() override {
    LairTest::SetUp();
    m_container.m_GameRules.ResourceHarvest = 1.0f;
    LoadLairModels("Troop=\"wolves\" MaxPopulation=\"1\"", "",
                   "<Mine ModelName=\"pit\" ModelFile=\"soldier\" Type=\"TYPE_DECOR\" Class=\"GMine\" Scale=\"1\">"
                   "<Properties ResourceModel=\"bones\" LoadingAmount=\"30\"/></Mine>");
  }

  // Steps the handler on the troop, at the site, until it answers; that answer.
  int32_t Stay(GTroop& troop, GAIParam (*handler)(GObj*), int32_t siteId) {
    troop.m_Stack1 = {AIStackElement{0, {GAIParam(siteId)}}};
    for (int32_t step = 0; step < 100; ++step) {
      const int32_t signal = handler(&troop).GetInt();
      if (signal != 0) return signal;
    }
    return 0;
  }
};

TEST_F(ResourceTransportTest, AMineLoadCarriedHomeEndsInTheLairsTreasure) {
  GLair* lair = PlaceLair(CVector(0.0f, 0.0f, 0.0f));
  ASSERT_NE(lair, nullptr);
  const int32_t mineId =
      m_container.CreateNewObject(m_container.m_Models.GetModelNum("pit"), "Pit", CVector(30.0f, 0.0f, 0.0f), 0.0f, -1, 1000);
  auto* mine = dynamic_cast<GMine*>(m_container.GetEntityByObjID(static_cast<uint32_t>(mineId)));
  ASSERT_NE(mine, nullptr);
  GTroop* carrier = lair->GetTroops().front();
  const int32_t bones = m_container.m_Models.GetModelNum("bones");

  EXPECT_EQ(Stay(*carrier, &TroopAIOnResourceLoading, mineId), 1);
  EXPECT_EQ(carrier->m_Repository.GetAmountByModel(bones), 30);
  Deliver();

  EXPECT_EQ(Stay(*carrier, &TroopAIOnResourceUnloading, lair->m_ObjID), 1);
  Deliver();
  EXPECT_EQ(lair->m_Repository.GetAmountByModel(bones), 30);
  EXPECT_TRUE(carrier->m_Repository.IsEmpty());
  // At home again: the home monster hides.
  EXPECT_EQ(carrier->m_Commands.back().ID, GLair::kHideCommand);
}

TEST_F(ResourceTransportTest, LoadingAtTheLairInsteadOfAMineBringsNothingAndSaysSo) {
  GLair* lair = PlaceLair(CVector(0.0f, 0.0f, 0.0f));
  ASSERT_NE(lair, nullptr);
  GTroop* carrier = lair->GetTroops().front();
  EXPECT_EQ(Stay(*carrier, &TroopAIOnResourceLoading, lair->m_ObjID), 2);
  EXPECT_TRUE(carrier->m_Repository.IsEmpty());
}

}  // namespace
