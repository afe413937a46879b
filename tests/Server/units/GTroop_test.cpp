/*
 * Drives a troop from model text to its units. The fixture loads a unit model and a troop model
 * that refers to it by name, creates the troop through the container, and the tests read back
 * slots, radius, promotion level, commands and deletion flags. Expected positions come from
 * GTroopFormation::GetFormationSlot, fed with the troop's own spacing, position and direction, so
 * a test must read those after the call that sets them. The numbers in the tests rest on the unit
 * radius, gap and thresholds written in the fixture's text.
 */
#include "Server/units/GTroop.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Server/units/GTroopFormation.h"
#include "Server/units/GTroopModelProperties.h"
#include "UnitTestSupport.h"

namespace {

class GTroopTest : public UnitTest {
 protected:
  // A sword troop of the amount, of units of radius 1 and a formation gap of 3.5, with three
  // promotion levels.
  GTroop* AddSwordTroop(int32_t amount, const CVector& pos, const char* chaos = "0", const char* unitScale = "1") {
    // The unit model has a base level and two upgrades, maxhp 100, 150 and 200, and the troop has
    // three xp thresholds, 0, 100 and 300, so promotion levels 0 to 2 each have unit figures.
    // unitScale goes to the unit model, while the troop's own Scale stays 1.
    LoadModels("<Models>" +
               UnitModel("swordsman", "ColRadius=\"1\" WalkSpeed=\"2\" maxhp=\"100\"",
                         "<Upgrade maxhp=\"150\"/><Upgrade maxhp=\"200\"/>", unitScale) +
               "<Troop ModelName=\"swords\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GTroop\" Scale=\"1\">"
               "<Properties ChildModel=\"swordsman\" amount=\"" + std::to_string(amount) +
               "\" RANK_dist=\"3.5\" FormChaos=\"" + chaos + "\" lp=\"3\"/>"
               "<upgrade xp=\"0\"/><upgrade xp=\"100\"/><upgrade xp=\"300\"/></Troop></Models>");
    const int32_t id = m_container.CreateNewObject(m_container.m_Models.GetModelNum("swords"), "troop", pos, 0.0f, -1, 1);
    // The cast gives null if the object is not a GTroop, which is why the tests assert on the
    // result before using it.
    return dynamic_cast<GTroop*>(m_container.GetEntityByObjID(static_cast<uint32_t>(id)));
  }
};

TEST_F(GTroopTest, SwordTroopIsCreatedWithNineUnitsOnTheirSlots) {
  GTroop* troop = AddSwordTroop(9, CVector(10.0f, 10.0f, 0.0f));
  ASSERT_NE(troop, nullptr);
  ASSERT_EQ(troop->GetAmount(), 9);
  EXPECT_EQ(troop->GetDefaultAmount(), 9);
  const float spacing = troop->GetSpacing();
  // Two radii of 1 plus the gap of 3.5 make 5.5.
  EXPECT_FLOAT_EQ(spacing, 5.5f);
  for (int32_t i = 0; i < 9; ++i) {
    const GUnit* unit = troop->GetUnits()[static_cast<size_t>(i)].Unit;
    const CVector slot = GTroopFormation::GetFormationSlot(i, 9, spacing, troop->m_Pos, troop->m_Dir);
    EXPECT_NEAR(unit->m_Pos.x, slot.x, 1e-4f) << i;
    EXPECT_NEAR(unit->m_Pos.y, slot.y, 1e-4f) << i;
    EXPECT_EQ(unit->m_ParentID, troop->m_ObjID);
    EXPECT_EQ(unit->m_Belong, 1);
    EXPECT_EQ(unit->TroopModelNum, troop->m_ModelNum);
  }
  // 6.5 is one spacing of 5.5 plus a unit radius of 1.
  EXPECT_FLOAT_EQ(troop->m_ColRadius, 6.5f);
  EXPECT_FLOAT_EQ(troop->MaxVelocity, 2.0f);
  EXPECT_EQ(troop->lp, 3);
}

// The units of a scaled model are as large as the scale makes them from the first on: every
// slot, the first too, is spaced by the scaled radius.
TEST_F(GTroopTest, UnitsOfAScaledModelStandOnSlotsOfOneSpacing) {
  GTroop* troop = AddSwordTroop(4, CVector(10.0f, 10.0f, 0.0f), "0", "2");
  ASSERT_NE(troop, nullptr);
  ASSERT_EQ(troop->GetAmount(), 4);
  const float spacing = troop->GetSpacing();
  EXPECT_FLOAT_EQ(spacing, 7.5f) << "2 x (2 x 1) + 3.5";
  for (int32_t i = 0; i < 4; ++i) {
    const GUnit* unit = troop->GetUnits()[static_cast<size_t>(i)].Unit;
    const CVector slot = GTroopFormation::GetFormationSlot(i, 4, spacing, troop->m_Pos, troop->m_Dir);
    EXPECT_NEAR(unit->m_Pos.x, slot.x, 1e-4f) << i;
    EXPECT_NEAR(unit->m_Pos.y, slot.y, 1e-4f) << i;
  }
}

// With a single unit no spacing enters the radius: it is the unit's 1, not 5.5 or more.
TEST_F(GTroopTest, TroopOfOneUnitHasTheUnitsRadius) {
  GTroop* troop = AddSwordTroop(1, CVector(0.0f, 0.0f, 0.0f));
  ASSERT_NE(troop, nullptr);
  EXPECT_FLOAT_EQ(troop->m_ColRadius, 1.0f);
}

TEST_F(GTroopTest, PromotionNeedsExperienceAndStopsAtTheLastLevel) {
  GTroop* troop = AddSwordTroop(4, CVector(0.0f, 0.0f, 0.0f));
  ASSERT_NE(troop, nullptr);
  EXPECT_FALSE(troop->CanUpgrade());
  GModifier gain;
  // Experience reaches the troop as a modifier. 150 passes the threshold of 100 but not that of
  // 300, so it pays for one promotion.
  gain.Set("cur_exp", MO_ADD, GAIParam(CStr("150")));
  troop->ApplyModifier(gain);
  EXPECT_FLOAT_EQ(troop->Cur_Exp, 150.0f);
  EXPECT_TRUE(troop->CanUpgrade());
  EXPECT_TRUE(troop->Upgrade());
  EXPECT_EQ(troop->PromoLevel, 1);
  // Promotion reaches the units too: 150 is the maxhp of the first Upgrade.
  EXPECT_FLOAT_EQ(troop->GetUnits()[0].Unit->maxhp, 150.0f);
  // Far above the 300 threshold, so the refusals below can come from nothing but the last level
  // being reached.
  troop->Cur_Exp = 1.0e9f;
  troop->SetPromoLevel(2);
  EXPECT_FALSE(troop->CanUpgrade());
  EXPECT_FALSE(troop->Upgrade());
  // A level past the end is brought back to the last one, 2.
  troop->SetPromoLevel(9);
  EXPECT_EQ(troop->PromoLevel, 2);
}

TEST_F(GTroopTest, ModifiersOfTheTroop) {
  GTroop* troop = AddSwordTroop(4, CVector(0.0f, 0.0f, 0.0f));
  ASSERT_NE(troop, nullptr);
  GModifier transfer;
  transfer.Set("exp_transfer", MO_SET, GAIParam(CStr("0.5")));
  // The return value 1 says that the troop knows the name, even though the 0.5 asked for ends as
  // 0.2.
  EXPECT_EQ(troop->ApplyModifier(transfer), 1);
  EXPECT_FLOAT_EQ(troop->ExpTransfer, 0.2f);
  GModifier rank;
  rank.Set("rank", MO_SET, GAIParam(CStr("2")));
  troop->ApplyModifier(rank);
  EXPECT_EQ(troop->PromoLevel, 2);
  GModifier other;
  other.Set("nothing", MO_SET, GAIParam(CStr("2")));
  // 0 tells the caller that the name was not handled.
  EXPECT_EQ(troop->ApplyModifier(other), 0);
}

TEST_F(GTroopTest, RemovingMoreUnitsThanThereAreRemovesTheTroop) {
  GTroop* troop = AddSwordTroop(4, CVector(0.0f, 0.0f, 0.0f));
  ASSERT_NE(troop, nullptr);
  // The pointer is read again after the removal, so RemoveLastUnits has to flag the unit as
  // deleted and leave its memory in place for the time being.
  const GUnit* last = troop->GetUnits().back().Unit;
  troop->RemoveLastUnits(1);
  EXPECT_EQ(troop->GetAmount(), 3);
  EXPECT_TRUE(last->m_Flags & GOBJ_DELETED);
  // Three units are left and ten are asked for: the count stops at 0 and the emptied troop is
  // flagged as well.
  troop->RemoveLastUnits(10);
  EXPECT_EQ(troop->GetAmount(), 0);
  EXPECT_TRUE(troop->m_Flags & GOBJ_DELETED);
}

TEST_F(GTroopTest, FormationMoveSendsEveryUnitToItsSlot) {
  GTroop* troop = AddSwordTroop(4, CVector(0.0f, 0.0f, 0.0f));
  ASSERT_NE(troop, nullptr);
  // The direction is only 0.0005 long. Normalised it would give x 1 and y 0, but the troop is
  // expected to face y -1, so so short a vector does not count as a heading.
  troop->MoveUnitsInFormation(CVector(20.0f, 0.0f, 0.0f), CVector(0.0005f, 0.0f, 0.0f));
  EXPECT_FLOAT_EQ(troop->m_Dir.y, -1.0f);
  for (int32_t i = 0; i < 4; ++i) {
    const GUnit* unit = troop->GetUnits()[static_cast<size_t>(i)].Unit;
    ASSERT_EQ(unit->m_Commands.size(), 1u);
    EXPECT_EQ(unit->m_Commands[0].ID, GTroop::kGoToCommand);
    // The slots are laid out around the destination, not the troop's position, and with the
    // direction the move has just set.
    const CVector slot = GTroopFormation::GetFormationSlot(i, 4, troop->GetSpacing(), CVector(20.0f, 0.0f, 0.0f),
                                                          troop->m_Dir);
    EXPECT_NEAR(unit->m_Commands[0].Params[0].GetVector().x, slot.x, 1e-4f);
  }
}

TEST_F(GTroopTest, CentreIsTheFrontRanksMean) {
  GTroop* troop = AddSwordTroop(9, CVector(0.0f, 0.0f, 0.0f));
  ASSERT_NE(troop, nullptr);
  const CVector centre = troop->GetCenter();
  EXPECT_NEAR(centre.x, 0.0f, 1e-4f);
  EXPECT_NEAR(centre.y, 0.0f, 1e-4f);
  // No move has been ordered, so the point to intercept the troop at has the x of its centre.
  EXPECT_NEAR(troop->GetInterceptPoint(CVector(30.0f, 0.0f, 0.0f), 5.0f).x, centre.x, 1e-4f);
}

}  // namespace
