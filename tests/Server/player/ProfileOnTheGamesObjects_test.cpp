// A profile stored from one level and applied on the next to the game's own classes: the mage
// takes its values back once, the perks its values hold included, and its army comes back with
// real troops and units at their levels and hit points.

#include <gtest/gtest.h>

#include <string>

#include "Server/ai/AIServerPart.h"
#include "Server/gameserver/XmlFixture.h"
#include "Server/player/GPlayer.h"
#include "Server/player/GProfile.h"
#include "Server/player/PlayerServerPart.h"
#include "Server/support/ModelsFileLevel.h"
#include "Server/support/TestClasses.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"
#include "Server/units/GUnit.h"
#include "Server/units/UnitsServerPart.h"

namespace {

// The test's expected numbers come from here: a walker has 50 hit points at first and 80 after its
// upgrade, and a troop of walkers holds 4 of them and uses 2 lp of the player's 10.
constexpr const char* kProfiledModels =
    "<Models><Player ModelName=\"Player1\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GPlayer\" Scale=\"1\">"
    "<Properties PlayerID=\"1\" maxmana=\"100\" lp=\"10\"/></Player>"
    "<Army ModelName=\"Army\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GArmy\" Scale=\"1\"/>"
    "<Unit ModelName=\"walker\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GUnit\" Scale=\"1\">"
    "<Properties ColRadius=\"0.5\" WalkSpeed=\"2\" maxhp=\"50\"/><Upgrade maxhp=\"80\"/></Unit>"
    "<Troop ModelName=\"walkers\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GTroop\" Scale=\"1\">"
    "<Properties ChildModel=\"walker\" amount=\"4\" RANK_dist=\"1.5\" lp=\"2\"/>"
    "<upgrade xp=\"0\"/><upgrade xp=\"10\"/></Troop></Models>";

// Wisdom costs 10 experience and adds 50 to the mage's maximum mana, so 100 becomes 150.
constexpr const char* kPerks =
    "<Properties><Perk Name=\"Wisdom\" ID=\"1\" xp=\"10\"><Action TargetClass=\"GPlayer\" maxmana=\"+ 50\"/></Perk>"
    "</Properties>";

class ProfileOnTheGamesObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Other tests of this program put stand-ins under these names.
    UseTestClasses({GPlayer::GetClassRecord(), GArmy::GetClassRecord(), GTroop::GetClassRecord(),
                    GUnit::GetClassRecord()});
  }

  // A fresh level with its mage.
  GPlayer* StartLevel() {
    // Both levels of the test start here with the same m_profile, which is how values stored in
    // the first reach the second. The mage is not created here but looked up by name, and a null
    // result is left to the caller's assert.
    m_level.Start();
    XmlFixture perks(kPerks);
    Container().m_Perks.LoadFromXML(perks.Document(), perks.Root());
    auto* mage = RT_DYNCAST(Container().GetEntityByObjName("Player1"), GPlayer);
    if (mage) mage->SetProfile(&m_profile);
    return mage;
  }

  // The model's name serves as the object's name too. The object is made without a parent; the
  // caller joins it to one with AddChild.
  GObj* Make(const char* model, int32_t belong) {
    const int32_t id =
        Container().CreateNewObject(Container().m_Models.GetModelNum(model), model, CVector(), 0.0f, -1, belong);
    return Container().GetEntityByObjID(static_cast<uint32_t>(id));
  }

  GObjContainer& Container() const { return m_level.Container(); }

  // The parts are declared ahead of the level, so they are built before it and destroyed after it.
  AIServerPart m_ai;
  UnitsServerPart m_units;
  PlayerServerPart m_players;
  ModelsFileLevel m_level{kProfiledModels};
  GProfile m_profile;
};

TEST_F(ProfileOnTheGamesObjectsTest, TheNextLevelsMageAndArmyAreThoseOfTheLevelBefore) {
  GPlayer* mage = StartLevel();
  ASSERT_NE(mage, nullptr);
  auto* troop = RT_DYNCAST(Make("walkers", mage->m_Belong), GTroop);
  ASSERT_NE(troop, nullptr);
  mage->AddChild(troop);
  // Values a fresh troop would not show, so that a restored troop cannot be mistaken for a new
  // one: 20 experience, level 1 and one unit at 30 of its 80 hit points.
  troop->Cur_Exp = 20.0f;
  troop->SetPromoLevel(1);
  troop->GetUnits()[0].Unit->hp = 30.0f;
  mage->SendState();
  // The perk takes 10 of these 100, which leaves the 90 expected on the next level.
  mage->Cur_Exp = 100.0f;
  ASSERT_TRUE(mage->AddPerkByName("Wisdom"));
  ASSERT_FLOAT_EQ(mage->MaxMana, 150.0f);
  ASSERT_TRUE(m_profile.StoreLevel(mage, "first", true));

  // The first mage and troop belong to the former level, so from here on the test reads next
  // alone.
  GPlayer* next = StartLevel();
  ASSERT_NE(next, nullptr);
  // Applied with the army, then once more without.
  for (bool withChildren : {true, false}) {
    ASSERT_TRUE(next->ApplyProfile("first", withChildren));
    next->SendState();
    // The stored 150 already includes the perk's 50; adding the perk again on either pass would
    // give 200.
    EXPECT_FLOAT_EQ(next->MaxMana, 150.0f) << "the stored value holds the perk";
    EXPECT_FLOAT_EQ(next->Cur_Exp, 90.0f);
    EXPECT_EQ(next->GetProperty("Perks").ToString(), CStr("1"));
  }
  // One army after both passes: the pass without children neither removes it nor adds a second.
  ASSERT_EQ(next->GetArmies().size(), 1u);
  const std::vector<GTroop*>& troops = next->GetArmies().front()->GetTroops();
  ASSERT_EQ(troops.size(), 1u);
  const GTroop& carried = *troops.front();
  EXPECT_EQ(carried.GetClass(), GTroop::GetClassRecord());
  EXPECT_EQ(carried.PromoLevel, 1);
  EXPECT_FLOAT_EQ(carried.Cur_Exp, 20.0f);
  EXPECT_EQ(next->GetUsedLP(), 2);
  ASSERT_EQ(carried.GetAmount(), 4);
  for (const GTroop::UnitEntry& entry : carried.GetUnits()) {
    EXPECT_EQ(entry.Unit->GetClass(), GUnit::GetClassRecord());
    EXPECT_EQ(entry.Unit->PromoLevel, 1);
    EXPECT_FLOAT_EQ(entry.Unit->maxhp, 80.0f);
    EXPECT_EQ(entry.Unit->m_ParentID, carried.m_ObjID);
  }
  // The wound was set on the unit at index 0, so this also relies on the units keeping their
  // order.
  EXPECT_FLOAT_EQ(carried.GetUnits()[0].Unit->hp, 30.0f);
}

}  // namespace
