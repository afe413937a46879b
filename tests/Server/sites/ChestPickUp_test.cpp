// A real unit walking over real chests: a lying chest's contents go into its troop's goods and
// the chest goes; a chest only a player's units may take, and a chest a troop carries, stay.

#include <vector>

#include "../units/UnitTestSupport.h"
#include "Server/sites/GChest.h"
#include "Server/sites/SitesServerPart.h"
#include "Server/support/TestClasses.h"
#include "Server/units/GTroop.h"

namespace {

// Both subscriptions in the test use this id, so the check at the end can pick their events out of
// everything recorded.
constexpr int32_t kListener = 77;

class ChestPickUpTest : public UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    UseTestClasses({GUnit::GetClassRecord(), GTroop::GetClassRecord()});
    m_sites.RegisterClasses();
    m_sites.RegisterNames();
    LoadModels("<Models>" + Chest("Gold", "RT_GOLD", 0) + Chest("Crown", "RT_ARTIFACT", 1) +
               UnitModel("soldier_model", "ColRadius=\"0.5\"") + "</Models>");
  }

  // The flag sets two attributes together: with 1 the chest holds an amount of 1 and is kept for a
  // player's units, with 0 it holds 100 and any unit may take it.
  static std::string Chest(const char* name, const char* type, int32_t playerOnly) {
    return std::string("<Chest ModelName=\"") + name +
           "\" ModelFile=\"soldier\" Type=\"TYPE_DECOR\" Class=\"GChest\" Scale=\"1\"><Properties ResourceType=\"" +
           type + "\" DefaultAmount=\"" + (playerOnly ? "1" : "100") + "\" PlayerPickUp=\"" +
           (playerOnly ? "1" : "0") + "\"/></Chest>";
  }

  GChest* Lay(const char* model, const CVector& pos) {
    const int32_t id = m_container.CreateNewObject(m_container.m_Models.GetModelNum(model), "Thing", pos, 0.0f, -1,
                                                   GObj::kNoPlayer);
    auto* chest = RT_DYNCAST(m_container.GetEntityByObjID(static_cast<uint32_t>(id)), GChest);
    // One update takes a new chest to CHEST_LYING_DOWN. The crown gets no further update, so that
    // is still its state at the end.
    if (chest) chest->Update(0.1f, 2);
    return chest;
  }

  SitesServerPart m_sites;
};

TEST_F(ChestPickUpTest, AWalkingUnitTakesOnlyTheLyingChestsItMay) {
  GChest* gold = Lay("Gold", CVector(1.0f, 0.0f, 0.0f));
  GChest* crown = Lay("Crown", CVector(2.0f, 0.0f, 0.0f));
  GChest* carried = Lay("Gold", CVector(3.0f, 0.0f, 0.0f));
  ASSERT_TRUE(gold && crown && carried);
  // An offset marks the chest as carried, so the unit has to pass it by although it lies on the
  // path.
  carried->SetOffset(CVector(0.0f, 0.0f, 2.0f));
  GUnit* unit = AddSoldier(CVector(0.0f, 0.0f, 0.0f));
  TestTroop* troop = AddTroop(*unit);
  troop->Subscribe(GE_PICKUP_THING, kListener);
  gold->Subscribe(GE_PICKUP_THING, kListener);
  unit->m_Dir = CVector(1.0f, 0.0f, 0.0f);
  unit->MaxVelocity = 2.0f;
  GPathSearch& path = unit->NewPath();
  // The path runs from x = 0 to x = 4 and so crosses the chests at 1, 2 and 3.
  ASSERT_TRUE(path.TryStraightPath(GUnit::GetFinePassMap(), 0.0f, 0.0f, 4.0f, 0.0f, 0.5f, 255));
  unit->PathNum = 1;
  int32_t signal = MOVE_GOING;
  // Four units at speed 2 and 0.1 s a step need about 20 steps. The limit of 60 ends the loop if
  // the unit never arrives.
  for (int i = 0; i < 60 && signal == MOVE_GOING; ++i) signal = unit->FollowPath(0.1f);
  ASSERT_EQ(signal, MOVE_DONE);

  // The carried chest is of the same model, so taking it as well would give 200 here.
  EXPECT_EQ(troop->Goods.GetAmountByModel(m_container.m_Models.GetModelNum("Gold")), 100);
  EXPECT_EQ(troop->Goods.GetSize(), 1);
  EXPECT_EQ(gold->m_State, CHEST_TAKEN);
  EXPECT_EQ(crown->m_State, CHEST_LYING_DOWN);
  EXPECT_EQ(carried->m_State, CHEST_CARRIED);
  int32_t heard = 0;
  for (const GAIEvent& event : m_events.Events) {
    if (event.EventID != GE_PICKUP_THING || event.RecipientID != kListener) continue;
    EXPECT_EQ(event.Param1.GetInt(), gold->m_ModelNum);
    ++heard;
  }
  // One event comes through the troop's subscription and one through the chest's own.
  EXPECT_EQ(heard, 2);

  // Taking only marks the chest; its next update removes it.
  gold->Update(0.1f, 2);
  EXPECT_FALSE(gold->IsAlive());
  EXPECT_TRUE(crown->IsAlive());
}

}  // namespace
