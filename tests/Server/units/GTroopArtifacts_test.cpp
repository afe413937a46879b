// The troop's artifacts: chests of artifact models that it puts on from its goods, carries
// over its head, takes off into its goods or onto the ground, makes anew for bought units and
// writes after its units into its saved element.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Server/gameserver/ChestServices.h"
#include "Server/gameserver/GMagic.h"
#include "Server/param/ObjectPlacer.h"
#include "Server/units/GArmy.h"
#include "Server/support/TestClasses.h"
#include "Server/units/GTroop.h"
#include "UnitTestSupport.h"
#include "core/XmlDocument.h"

namespace {

constexpr char kArtifactChestName[] = "GChest";

// A chest as the troop sees it: a spell that ends its effect and goes. Its first update gives
// the units its carrier has then 10 armour, which the end of its effect takes back.
class ArtifactChestStandIn final : public NamedStandIn<ArtifactChestStandIn, kArtifactChestName, GMagic> {
 public:
  void Update(float, int32_t) override {
    auto* troop = dynamic_cast<GTroop*>(GetParent());
    // Without a troop as parent Started stays false, so the effect can still begin at a later
    // update. Once it has begun, units that join the troop get nothing from this chest.
    if (Started || !troop) return;
    Started = true;
    for (const GTroop::UnitEntry& entry : troop->GetUnits()) {
      entry.Unit->Armor += kArmour;
      Armoured.push_back(entry.Unit);
    }
  }
  void EndEffect() override {
    ++Ended;
    // The armour is taken from the units recorded at the start and not from those the carrier has
    // now, so these pointers must still be valid when the effect ends. Clearing the list keeps a
    // second call from taking the armour twice, though Ended would count it.
    for (GUnit* unit : Armoured) unit->Armor -= kArmour;
    Armoured.clear();
    SetDeletedStatus(-1);
  }
  static constexpr float kArmour = 10.0f;
  int32_t Ended = 0;
  bool Started = false;
  std::vector<GUnit*> Armoured;
};

// Registers itself as the chest services for as long as it lives and notes which chests are given
// an offset. The global pointer refers to this very object, which is why it can't be copied.
class CarriedChests final : public ChestServices {
 public:
  CarriedChests() { SetChestServices(this); }
  ~CarriedChests() override { SetChestServices(nullptr); }
  CarriedChests(const CarriedChests&) = delete;
  CarriedChests& operator=(const CarriedChests&) = delete;

  bool CanTake(GObj&, bool) override { return false; }
  RepositoryItem TakeContents(GObj&) override { return RepositoryItem(); }
  // Each call adds an id, even for a chest seen before, while only the latest offset is kept.
  void SetOffset(GObj& chest, const CVector& offset) override {
    Carried.push_back(chest.m_ObjID);
    Offset = offset;
  }
  std::vector<int32_t> Carried;
  CVector Offset;
};

// The goods a troop drops on the ground, counted by model.
class DroppedGoods final : public IObjectPlacer {
 public:
  DroppedGoods() { g_ObjectPlacer = this; }
  ~DroppedGoods() { g_ObjectPlacer = nullptr; }
  DroppedGoods(const DroppedGoods&) = delete;
  DroppedGoods& operator=(const DroppedGoods&) = delete;

  // The id handed out is the index into Models, so the first object gets 0. SetChestAmount relies
  // on this to get from an id back to its model.
  int32_t CreateNewObject(int32_t modelNum, const CStr&, const CVector&, float, int32_t, int32_t) override {
    Models.push_back(modelNum);
    return static_cast<int32_t>(Models.size()) - 1;
  }
  void SetChestAmount(int32_t objId, int32_t amount) override {
    // Amounts add up by model, so goods split over several chests still give one total. The id
    // must be one that CreateNewObject returned, as it is used as an index unchecked.
    Amounts[Models[static_cast<size_t>(objId)]] += amount;
  }
  CVector FindFreePlace(const CVector& position, float) override { return position; }

  std::vector<int32_t> Models;
  std::map<int32_t, int32_t> Amounts;
};

// Gives each test a troop of player 2 at the origin with two swordsmen and two items in its goods:
// three stones at index 0 and six rings at index 1. The tests pass these indices to EquipArtifact,
// so the order of the AddItem calls matters.
class GTroopArtifactsTest : public UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    UseTestClasses({ArtifactChestStandIn::GetClassRecord()});
    LoadModels("<Models>" + UnitModel("swordsman", "ColRadius=\"1\" WalkSpeed=\"2\"") +
               "<Troop ModelName=\"swords\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GTroop\" Scale=\"1\">"
               "<Properties ChildModel=\"swordsman\" amount=\"4\" RANK_dist=\"3.5\"/></Troop></Models>");
    // Ring and stone share the same class, so what tells an artifact from other goods here is the
    // type of the item and not its model.
    m_ring = m_container.m_Models.AddModel(GModelEntry{"ring", 0, "ring", 1.0f, -1, "GChest"});
    m_stone = m_container.m_Models.AddModel(GModelEntry{"stone", 0, "stone", 1.0f, -1, "GChest"});
    const int32_t id = m_container.CreateNewObject(m_container.m_Models.GetModelNum("swords"), "troop",
                                                   CVector(0.0f, 0.0f, 0.0f), 0.0f, -1, 2);
    m_troop = dynamic_cast<GTroop*>(m_container.GetEntityByObjID(static_cast<uint32_t>(id)));
    // The model brings four units and two are taken away, so the units are children 0 and 1 and
    // the first artifact is child 2.
    m_troop->RemoveLastUnits(2);
    m_troop->m_Repository.AddItem(RepositoryItem(m_stone, 1, 3));
    m_troop->m_Repository.AddItem(RepositoryItem(m_ring, kArtifactType, 6));
  }

  ArtifactChestStandIn* Artifact(int32_t index) const { return dynamic_cast<ArtifactChestStandIn*>(m_troop->GetArtifact(index)); }
  int32_t Rings() const { return m_troop->m_Repository.GetAmountByModel(m_ring); }

  static constexpr int32_t kArtifactType = 5;
  // As a member it is registered before SetUp makes the troop, and it unregisters before the base
  // fixture is destroyed.
  CarriedChests m_chests;
  int32_t m_ring = -1;
  int32_t m_stone = -1;
  GTroop* m_troop = nullptr;
};

TEST_F(GTroopArtifactsTest, OnlyArtifactItemsArePutOnAndAtMostFour) {
  m_troop->EquipArtifact(0);
  m_troop->EquipArtifact(7);
  EXPECT_EQ(m_troop->GetArtifactCount(), 0) << "stones and missing items are no artifacts";
  // The fifth try finds four artifacts worn and must leave the goods alone: 6 - 4 = 2 rings
  // remain. The item never runs empty, so index 1 stays valid throughout.
  for (int i = 0; i < 5; ++i) m_troop->EquipArtifact(1);
  ASSERT_EQ(m_troop->GetArtifactCount(), 4);
  EXPECT_EQ(Rings(), 2);
  ArtifactChestStandIn* first = Artifact(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->m_ParentID, m_troop->m_ObjID);
  EXPECT_EQ(first->m_Belong, 2);
  EXPECT_EQ(m_chests.Carried.size(), 4u);
  EXPECT_FLOAT_EQ(m_chests.Offset.z, 2.0f);
  EXPECT_TRUE(m_troop->ArtifactListChanged);
  EXPECT_EQ(m_troop->GetChild(2), first) << "the artifacts follow the units among the children";
  // Two units and four artifacts fill the children 0 to 5, so 6 is the first index past the end.
  EXPECT_EQ(m_troop->GetChild(6), nullptr);
}

TEST_F(GTroopArtifactsTest, TakenOffArtifactsEndTheirEffectAndGoBackIntoTheGoods) {
  m_troop->EquipArtifact(1);
  m_troop->EquipArtifact(1);
  ArtifactChestStandIn* first = Artifact(0);
  // Only two artifacts are worn, so index 5 must change nothing.
  m_troop->UnequipArtifact(5);
  EXPECT_EQ(m_troop->GetArtifactCount(), 2);
  m_troop->UnequipArtifact(0);
  // The chest is read after it came off. Ending its effect only marks it deleted, and the test
  // depends on the object still being in memory.
  EXPECT_EQ(first->Ended, 1);
  EXPECT_EQ(m_troop->GetArtifactCount(), 1);
  EXPECT_EQ(Rings(), 5);
  CVector place;
  // Preparing the drop takes off whatever is still worn. The rings go from 4 with two worn to 5
  // after the first comes off, and back to 6 here.
  EXPECT_TRUE(m_troop->PrepareDrop(place));
  EXPECT_EQ(m_troop->GetArtifactCount(), 0);
  EXPECT_EQ(Rings(), 6);
}

TEST_F(GTroopArtifactsTest, AnEquippedArtifactCountsAsAThingOnlyWhenTheGoodsHaveNone) {
  m_troop->m_Repository.Clear();
  m_troop->m_Repository.AddItem(RepositoryItem(m_ring, kArtifactType, 1));
  // This puts on the only ring, so the goods hold none and the 1 counted below can come only from
  // the worn artifact.
  m_troop->EquipArtifact(0);
  ASSERT_EQ(m_troop->GetArtifactCount(), 1);
  EXPECT_EQ(m_troop->GetThingAmount("ring"), 1);
  EXPECT_EQ(m_troop->GetThingAmount("stone"), 0);
  ArtifactChestStandIn* ring = Artifact(0);
  // Three are asked for but one exists, and the result is the number really given up. The worn
  // ring has to end its effect on the way out.
  EXPECT_EQ(m_troop->GiveUpThing("ring", 3), 1);
  EXPECT_EQ(ring->Ended, 1);
  EXPECT_EQ(m_troop->GetArtifactCount(), 0);
  EXPECT_EQ(m_troop->GiveUpThing("ring", 1), 0);
}

TEST_F(GTroopArtifactsTest, BoughtUnitsGetTheArtifactsMadeAnew) {
  m_troop->EquipArtifact(1);
  ArtifactChestStandIn* old = Artifact(0);
  // A chest armours only the units present at its first update, so a new unit would go without
  // unless the artifact were replaced. The old one must end first, or its armour would stay on the
  // units beside that of the new one.
  m_troop->AddNewUnits(1);
  EXPECT_EQ(m_troop->GetAmount(), 3);
  ASSERT_EQ(m_troop->GetArtifactCount(), 1);
  EXPECT_EQ(old->Ended, 1);
  EXPECT_NE(Artifact(0), old);
  EXPECT_EQ(Artifact(0)->m_ModelNum, m_ring);

  ArtifactChestStandIn* renewed = Artifact(0);
  // Rebuilding works without new units too: the artifact is replaced by another object even though
  // the units are the same.
  m_troop->RebuildArtifacts();
  ASSERT_EQ(m_troop->GetArtifactCount(), 1);
  EXPECT_NE(Artifact(0), renewed);
  EXPECT_TRUE(renewed->m_Flags & GOBJ_DELETED);
}

TEST_F(GTroopArtifactsTest, ADroppedArtifactLiesNearTheTroopAsAThingOfNobody) {
  m_troop->EquipArtifact(1);
  // Read before the drop, this is the id the next new object will get, which lets the test find
  // the thing on the ground.
  const int32_t before = m_container.m_NextObjID;
  m_troop->DropArtifact(0);
  EXPECT_EQ(m_troop->GetArtifactCount(), 0);
  EXPECT_EQ(Rings(), 5) << "a dropped artifact does not go back into the goods";
  GObj* thing = m_container.GetEntityByObjID(static_cast<uint32_t>(before));
  ASSERT_NE(thing, nullptr);
  EXPECT_EQ(thing->m_ModelNum, m_ring);
  EXPECT_EQ(thing->m_ParentID, -1);
  EXPECT_EQ(thing->m_Belong, GObj::kNoPlayer);
  // The troop stands at the origin, so the length of the position is the distance from the troop.
  EXPECT_LT(thing->m_Pos.length(), 20.0f);
}

TEST_F(GTroopArtifactsTest, AnArtifactWithNoFreePlaceToFallStaysWithTheTroop) {
  m_troop->EquipArtifact(1);
  const int32_t before = m_container.m_NextObjID;
  // The rectangle covers the fine map from -kWorld to kWorld on both axes, which leaves the search
  // for a place nothing to find.
  m_fine.AddRect(-kWorld, -kWorld, kWorld, kWorld, 200);
  SetPassMaps(&m_coarse, &m_fine);
  m_troop->DropArtifact(0);
  // The maps are global pointers to members of the fixture, so they are unset again before the
  // test ends.
  SetPassMaps(nullptr, nullptr);
  EXPECT_EQ(m_troop->GetArtifactCount(), 1);
  EXPECT_EQ(m_container.m_NextObjID, before) << "nothing was made on the ground";
}

TEST_F(GTroopArtifactsTest, ArtifactsAreSavedAfterTheUnitsAndDetachLikeThem) {
  m_troop->EquipArtifact(1);
  ArtifactChestStandIn* ring = Artifact(0);
  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> element = document->CreateNode(XML_ELEMENT, "object");
  m_troop->SaveToXML(document.get(), element.get());
  std::vector<CStr> classes;
  ref_ptr<XmlNode> child = document->CreateNode(XML_NONE, nullptr);
  // The one node serves as a cursor: each call reads the position from child and writes the next
  // match back into it.
  for (bool more = element->FirstChild(child.get(), "object"); more; more = child->NextSibling(child.get(), "object")) {
    classes.emplace_back(child->GetAttribute("ClassName"));
  }
  EXPECT_EQ(classes, (std::vector<CStr>{"GUnit", "GUnit", "GChest"}));
  EXPECT_TRUE(m_troop->RemoveChild(ring));
  EXPECT_EQ(ring->m_ParentID, -1);
  EXPECT_EQ(m_troop->GetArtifactCount(), 0);
  EXPECT_FALSE(m_troop->RemoveChild(ring));
}

// The artifacts come off while their carrier still lives, so that they go with its goods.
TEST_F(GTroopArtifactsTest, ATroopWipedOutWearingAnArtifactDropsItWithItsGoods) {
  // The placer must be in place before the troop is removed, since the goods are dropped during
  // the removal.
  DroppedGoods ground;
  m_troop->EquipArtifact(1);
  ArtifactChestStandIn* ring = Artifact(0);
  // The units are only flagged here. The troop finds them dead in AfterMove and removes itself
  // there.
  for (const GTroop::UnitEntry& entry : m_troop->GetUnits()) entry.Unit->m_Flags |= GOBJ_DESTROYED;
  m_troop->AfterMove(0.1f);
  EXPECT_TRUE(m_troop->m_Flags & GOBJ_DELETED);
  EXPECT_EQ(ring->Ended, 1);
  EXPECT_EQ(m_troop->GetArtifactCount(), 0);
  EXPECT_EQ(ground.Amounts[m_ring], 6) << "the five in the goods and the one worn";
  EXPECT_EQ(ground.Amounts[m_stone], 3);
}

// Taking away the last units removes the troop as its own removal does: deselected, its
// artifacts off and its goods on the ground.
TEST_F(GTroopArtifactsTest, RemovingEveryUnitRemovesTheTroopWithItsGoods) {
  DroppedGoods ground;
  m_troop->EquipArtifact(1);
  m_troop->Select();
  // More units are asked for than the two that exist, and the amount must stop at 0.
  m_troop->RemoveLastUnits(5);
  EXPECT_EQ(m_troop->GetAmount(), 0);
  EXPECT_TRUE(m_troop->m_Flags & GOBJ_DELETED);
  EXPECT_FALSE(m_troop->m_Flags & GOBJ_SELECTED);
  EXPECT_EQ(m_troop->GetArtifactCount(), 0);
  EXPECT_EQ(ground.Amounts[m_ring], 6);
}

TEST_F(GTroopArtifactsTest, ADestroyedTroopEndsTheEffectOfTheArtifactsItStillWears) {
  // This troop is never given to the container, so the reference taken here is its own and the
  // Release below destroys it. The ring belongs to the container and can still be read afterwards.
  auto* troop = new GTroop();
  troop->AddRef();
  const int32_t id = m_container.CreateNewObject(m_ring, "Artifact", CVector(), 0.0f, -1, 2);
  auto* ring = dynamic_cast<ArtifactChestStandIn*>(m_container.GetEntityByObjID(static_cast<uint32_t>(id)));
  ASSERT_NE(ring, nullptr);
  troop->AddChild(ring);
  ASSERT_EQ(troop->GetArtifactCount(), 1);
  troop->Release();
  EXPECT_EQ(ring->Ended, 1);
}

// One way to spread the artifacts over the two troops, with the armour every unit must have after
// the merge and the rings then in the receiver's goods, not counting a worn one.
struct MergeCase {
  bool ReceiverWears;
  bool MergedWears;
  float Armour;
  int32_t RingsOfTheReceiver;
};

class ArtifactMergeTest : public GTroopArtifactsTest, public ::testing::WithParamInterface<MergeCase> {
 protected:
  // A troop of four swordsmen that merges the fixture's two into itself.
  GTroop* NewReceiver() {
    const int32_t id = m_container.CreateNewObject(m_container.m_Models.GetModelNum("swords"), "receiver",
                                                   CVector(10.0f, 0.0f, 0.0f), 0.0f, -1, 2);
    return dynamic_cast<GTroop*>(m_container.GetEntityByObjID(static_cast<uint32_t>(id)));
  }

  // The effect starts only with an update, so the test runs the updates by hand at the points
  // where armour should appear.
  void UpdateArtifacts(GTroop& troop) {
    for (int32_t i = 0; i < troop.GetArtifactCount(); ++i) troop.GetArtifact(i)->Update(0.1f, 2);
  }
};

// The merged troop's artifact comes off its units and goes with its goods; the receiver's are
// put on anew and act on every unit it has afterwards.
TEST_P(ArtifactMergeTest, ArtifactsActOnTheMergedTroopAsOnTheReceiversOwnUnits) {
  GTroop* receiver = NewReceiver();
  ASSERT_NE(receiver, nullptr);
  receiver->m_Repository.AddItem(RepositoryItem(m_ring, kArtifactType, 1));
  if (GetParam().ReceiverWears) receiver->EquipArtifact(0);
  if (GetParam().MergedWears) m_troop->EquipArtifact(1);
  UpdateArtifacts(*receiver);
  UpdateArtifacts(*m_troop);
  auto* army = new GArmy();
  army->AddRef();
  m_container.Add(army, -1);
  army->AddChild(receiver);
  army->AddChild(m_troop);

  army->MergeTroops();
  // A receiver's artifact made anew now armours all six units. Its four own units lost their first
  // 10 when the old chest ended, so they have 10 again and not 20.
  UpdateArtifacts(*receiver);

  ASSERT_EQ(receiver->GetAmount(), 6);
  for (const GTroop::UnitEntry& entry : receiver->GetUnits()) EXPECT_FLOAT_EQ(entry.Unit->Armor, GetParam().Armour);
  EXPECT_EQ(receiver->GetArtifactCount(), GetParam().ReceiverWears ? 1 : 0);
  EXPECT_EQ(Rings(), 0);
  EXPECT_EQ(receiver->m_Repository.GetAmountByModel(m_ring), GetParam().RingsOfTheReceiver);
}

// When the receiver wears its ring, its goods are empty and gain the other troop's 6. When the
// merged troop wears one, its 5 and the one taken off join the receiver's 1, which makes 7, and
// the armour falls back to 0.
INSTANTIATE_TEST_SUITE_P(Wearers, ArtifactMergeTest,
                         ::testing::Values(MergeCase{true, false, ArtifactChestStandIn::kArmour, 6},
                                           MergeCase{false, true, 0.0f, 7}));

}  // namespace
