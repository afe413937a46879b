// A troop among its player's armies: the share of its experience that the player's other
// troops receive, and the player's perks offered to the units it buys.
#include <gtest/gtest.h>

#include <string>

#include "Server/gameserver/XmlFixture.h"
#include "Server/support/TestClasses.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"
#include "UnitTestSupport.h"

namespace {

// A named array, since a string literal cannot be a template argument, while an object with static
// storage can.
constexpr char kPlayerName[] = "GPlayer";

// The player as the troops see it: its perks as the "Perks" property.
class PlayerStandIn final : public NamedStandIn<PlayerStandIn, kPlayerName, GObj> {
 public:
  // Answers "Perks" from the field, so a test can change the perks at any time, and leaves other
  // names to GObj.
  GAIParam GetProperty(const CStr& name) override {
    return name == CStr("Perks") ? GAIParam(Perks) : GObj::GetProperty(name);
  }
  CStr Perks;
};

class TroopPlayerTest : public UnitTest {
 protected:
  // The player's class is registered before any object is made. The troop model has four units,
  // which AddTroopTo then cuts down to the amount a test wants.
  void SetUp() override {
    UnitTest::SetUp();
    UseTestClasses({PlayerStandIn::GetClassRecord()});
    LoadModels("<Models>" + UnitModel("swordsman", "ColRadius=\"1\" WalkSpeed=\"2\"") +
               "<Troop ModelName=\"swords\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GTroop\" Scale=\"1\">"
               "<Properties ChildModel=\"swordsman\" amount=\"4\" RANK_dist=\"3.5\"/></Troop></Models>");
    // Perk 12 lifts a unit by 5; perk 3 is for troops only.
    XmlFixture perks(
        "<Properties><Perk Name=\"Drill\" ID=\"3\"><Action TargetClass=\"GTroop\" lp=\"+ 1\"/></Perk>"
        "<Perk Name=\"Wings\" ID=\"12\"><Action TargetClass=\"GUnit\" pos=\"+ 0 0 5\"/></Perk></Properties>");
    m_container.m_Perks.LoadFromXML(perks.Document(), perks.Root());
  }

  // The parent must be set before the object goes into the container. Its m_ObjID can be used as a
  // parent id once Add has returned, which is how the tests build the chain from player to army to
  // troop.
  template <class T>
  T* AddObject(int32_t parentId) {
    auto* object = new T();
    object->AddRef();
    object->m_ParentID = parentId;
    m_container.Add(object, -1);
    return object;
  }

  // The troop is created with the model's four units and loses the surplus: for the default amount
  // of 2, the last two go.
  GTroop* AddTroopTo(const GObj& army, int32_t amount = 2) {
    const int32_t id = m_container.CreateNewObject(m_container.m_Models.GetModelNum("swords"), "troop",
                                                   CVector(0.0f, 0.0f, 0.0f), 0.0f, army.m_ObjID, 1);
    auto* troop = dynamic_cast<GTroop*>(m_container.GetEntityByObjID(static_cast<uint32_t>(id)));
    troop->RemoveLastUnits(troop->GetAmount() - amount);
    return troop;
  }

  // The operation is an addition in either case, so a loss is written as a negative amount such as
  // "-5".
  static GModifier Gain(const char* property, const char* amount) {
    GModifier gain;
    gain.Set(property, MO_ADD, GAIParam(CStr(amount)));
    return gain;
  }
};

// The player has two armies and the rival one, so the test tells apart a troop of the same army,
// one of another army of the same player, and one of another player.
TEST_F(TroopPlayerTest, AShareOfAGainGoesToEveryOtherTroopOfThePlayersArmies) {
  PlayerStandIn* player = AddObject<PlayerStandIn>(-1);
  PlayerStandIn* rival = AddObject<PlayerStandIn>(-1);
  GArmy* first = AddObject<GArmy>(player->m_ObjID);
  GArmy* second = AddObject<GArmy>(player->m_ObjID);
  GArmy* foreign = AddObject<GArmy>(rival->m_ObjID);
  GTroop* winner = AddTroopTo(*first);
  GTroop* comrade = AddTroopTo(*first);
  GTroop* distant = AddTroopTo(*second);
  GTroop* stranger = AddTroopTo(*foreign);
  winner->ExpTransfer = 0.2f;

  winner->ApplyModifier(Gain("cur_exp", "10"));
  // Each of the two other troops gets a fifth of the 10, which is 2, and the winner keeps 10 - 2 x
  // 2 = 6.
  EXPECT_FLOAT_EQ(winner->Cur_Exp, 6.0f);
  // The share is queued as a modifier and not added at once. It uses its own property name, which
  // is what keeps it from being shared again.
  for (GTroop* troop : {comrade, distant}) {
    ASSERT_EQ(troop->m_Modifiers.size(), 1u);
    EXPECT_EQ(troop->m_Modifiers[0].PropertyName, CStr("cur_exp_notrans"));
  }
  EXPECT_TRUE(winner->m_Modifiers.empty());
  EXPECT_TRUE(stranger->m_Modifiers.empty());

  comrade->ExpTransfer = 0.2f;
  // The queued 2 points arrive in full although this troop now has a transfer of its own.
  comrade->ApplyModifiers();
  EXPECT_FLOAT_EQ(comrade->Cur_Exp, 2.0f);
  EXPECT_TRUE(winner->m_Modifiers.empty()) << "what a troop receives is not passed on";
}

// The multiplier acts on gains and losses alike: 10 becomes 20, then -5 takes away 10. A loss
// stays with the troop even when a transfer is set.
TEST_F(TroopPlayerTest, NoShareWithoutTransferOrForALoss) {
  PlayerStandIn* player = AddObject<PlayerStandIn>(-1);
  GArmy* army = AddObject<GArmy>(player->m_ObjID);
  GTroop* troop = AddTroopTo(*army);
  GTroop* comrade = AddTroopTo(*army);
  troop->ExpMult = 2.0f;
  troop->ApplyModifier(Gain("cur_exp", "10"));
  EXPECT_FLOAT_EQ(troop->Cur_Exp, 20.0f);
  troop->ExpTransfer = 0.2f;
  troop->ApplyModifier(Gain("cur_exp", "-5"));
  EXPECT_FLOAT_EQ(troop->Cur_Exp, 10.0f);
  EXPECT_TRUE(comrade->m_Modifiers.empty());
}

// The player holds a perk for troops, one for units and one with an unknown id. Only perk 12 can
// move a bought unit, so a height of 5 above the ground shows that it was taken.
TEST_F(TroopPlayerTest, BoughtUnitsAreOfferedThePlayersPerks) {
  PlayerStandIn* player = AddObject<PlayerStandIn>(-1);
  player->Perks = "3 12 99";
  GArmy* army = AddObject<GArmy>(player->m_ObjID);
  GTroop* troop = AddTroopTo(*army);
  // Measured after the troop was created, so that only what happens on buying counts.
  const float ground = troop->GetUnits()[0].Unit->m_Pos.z;
  troop->AddNewUnits(2);
  ASSERT_EQ(troop->GetAmount(), 4);
  EXPECT_FLOAT_EQ(troop->GetUnits()[0].Unit->m_Pos.z, ground) << "the units there already are not offered again";
  for (int i : {2, 3}) EXPECT_FLOAT_EQ(troop->GetUnits()[i].Unit->m_Pos.z, ground + 5.0f) << i;

  // While the player is loading, the new unit is still made but stays at ground height.
  player->m_Loading = true;
  troop->AddNewUnits(1);
  EXPECT_FLOAT_EQ(troop->GetUnits()[4].Unit->m_Pos.z, ground) << "refused while the player loads";
}

}  // namespace
