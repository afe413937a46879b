// Chests: the model's record, lying down and idling, being taken, the amount as a property and
// a modifier, replication with the chest information, the carried artifact and save games.

#include <cstring>
#include <string>
#include <vector>

#include "../gameserver/SentRecords.h"
#include "../gameserver/XmlFixture.h"
#include "Server/gameserver/ChestServices.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/sites/GChest.h"
#include "Server/sites/GChestModelProperties.h"
#include "SitesTestSupport.h"
#include "core/XmlDocument.h"

using testing_support::LogCapture;

namespace {

constexpr float kStep = QuarterStep::kStep;

// A troop of the tests that lists its units as its children, as the real one does.
class CarrierTroop : public GObj {
 public:
  static rtClass* GetClassRecord() {
    static rtClass record = {"GTroop", static_cast<int32_t>(sizeof(CarrierTroop)), &CreateInstance,
                             &GObj::GetClassRecord, -1, nullptr, 0};
    return &record;
  }
  static Object* CreateInstance() { return new CarrierTroop(); }
  rtClass* GetClass() const override { return GetClassRecord(); }
  // Null outside the list lets a caller that walks the children stop there.
  GObj* GetChild(int index) override {
    return index >= 0 && index < static_cast<int>(Units.size()) ? Units[static_cast<size_t>(index)] : nullptr;
  }
  std::vector<GObj*> Units;
};

// The caller gets a new record and either owns it or hands it to AddRecordModel. The XML goes away
// when the function returns, so the record has to hold its own copies of what it read.
GChestModelProperties* LoadRecord(const std::string& xml) {
  XmlFixture fixture(xml);
  auto* record = new GChestModelProperties();
  record->LoadFromXML(fixture.Document(), fixture.Root());
  return record;
}

class ChestTest : public SiteObjectTest {
 protected:
  void SetUp() override {
    SiteObjectTest::SetUp();
    UseTestClasses({CarrierTroop::GetClassRecord()});
    // Action and Restore mirror each other, + 10 and - 10 on armor, so a test can tell by the
    // operation which of the two has run. The two effects name different models for the same
    // reason.
    m_gold = AddRecordModel("Gold", "GChest",
                            LoadRecord("<Chest><Properties ResourceType=\"RT_GOLD\" DefaultAmount=\"100\" "
                                       "PickUpEffect=\"banner 2.5\" LieDownEffect=\"tree\" "
                                       "TargetClasses=\"GTroop GUnit\">"
                                       "<Action type=\"Immediate\" target=\"all\" armor=\"+ 10\"/>"
                                       "<Restore type=\"Immediate\" target=\"all\" armor=\"- 10\"/>"
                                       "</Properties></Chest>"));
  }

  GChest* NewChest(const CVector& pos = CVector(1.0f, 1.0f, 0.0f)) {
    return RT_DYNCAST(Create(m_gold, "Thing", pos), GChest);
  }

  // Updates the chest until it lies idle.
  void LayDown(GChest& chest) {
    // The first update takes a new chest to CHEST_LYING_DOWN, the second to CHEST_LYING.
    chest.Update(kStep, 2);
    chest.Update(kStep, 2);
    ASSERT_EQ(chest.m_State, CHEST_LYING);
  }

  // Place and direction differ from those a chest starts with, so following the carrier shows in
  // the chest's own values.
  CarrierTroop* NewCarrier(int32_t units) {
    auto* troop = AddObject<CarrierTroop>();
    troop->m_Pos = CVector(5.0f, 6.0f, 0.0f);
    troop->m_Dir = CVector(1.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i < units; ++i) troop->Units.push_back(AddObject<UnitStandIn>());
    return troop;
  }

  // Empties the recorded packets as it reads them: records of other kinds are dropped, and a
  // second call sees only what was sent in between.
  std::vector<CChestInfoPacket> ChestInfos() {
    std::vector<CChestInfoPacket> infos;
    for (const std::vector<uint8_t>& record : sent_records::TakeRecords(m_net)) {
      // The size is compared first, so the type byte at index 5 is read only from a record long
      // enough to have one.
      if (record.size() != sizeof(CChestInfoPacket) || record[5] != PACKET_CHEST_INFO) continue;
      CChestInfoPacket info;
      std::memcpy(&info, record.data(), sizeof(info));
      infos.push_back(info);
    }
    return infos;
  }

  int32_t m_gold = -1;
};

TEST_F(ChestTest, TheRecordReadsItsAttributesAndTheRulesEffects) {
  // The rules' effects stand in for an attribute the chest leaves out. Below, PickUpEffect is
  // missing and becomes "tree 4", while the chest's own LieDownEffect wins over the rules' banner.
  m_container.m_GameRules.Effects[GameRules::EFFECT_PICK_UP].Parse("tree 4");
  m_container.m_GameRules.Effects[GameRules::EFFECT_LIE_DOWN].Parse("banner");
  std::unique_ptr<GChestModelProperties> record(
      LoadRecord("<Chest><Properties ResourceType=\"RT_WOOD\" DefaultAmount=\"7\" InfluenceRadius=\"3.5\" "
                 "PlayerPickUp=\"1\" LieDownEffect=\"tree 2.5 L\"/></Chest>"));
  EXPECT_EQ(record->ResourceType, RT_WOOD);
  EXPECT_EQ(record->GetChestResourceType(), RT_WOOD);
  EXPECT_EQ(record->DefaultAmount, 7);
  EXPECT_EQ(record->InfluenceRadius, 3.5f);
  EXPECT_EQ(record->PlayerPickUp, 1);
  EXPECT_EQ(record->PickUpEffect.EffectId, m_engine.GetModelNumberByName("tree"));
  EXPECT_EQ(record->PickUpEffect.TimeOut, 4.0f);
  // The text holds the model's name, then the seconds, then flags: "tree 2.5 L" gives the tree for
  // 2.5 s with FLAG_L.
  EXPECT_EQ(record->LieDownEffect.EffectId, m_engine.GetModelNumberByName("tree"));
  EXPECT_EQ(record->LieDownEffect.TimeOut, 2.5f);
  EXPECT_EQ(record->LieDownEffect.Flags, EffectRef::FLAG_L);

  // Without a "Properties" element the defaults stand, the rules' effects too.
  std::unique_ptr<GChestModelProperties> bare(LoadRecord("<Chest/>"));
  EXPECT_EQ(bare->ResourceType, RT_NONE);
  // Stays -1 although the rules name a pick-up effect, because the rules are consulted only while
  // a Properties element is being read.
  EXPECT_EQ(bare->PickUpEffect.EffectId, -1);
  EXPECT_EQ(bare->InfluenceRadius, 2.0f);
}

TEST(ChestResourceTypeTest, NamesCompareExactlyAndFourHasNone) {
  // Nothing is trimmed, folded or read as a number: a trailing blank, lower case and the digit "4"
  // all give RT_NONE.
  const std::vector<std::pair<const char*, int32_t>> cases = {
      {"RT_GOLD", RT_GOLD},       {"RT_STONE", RT_STONE},   {"RT_FOOD", RT_FOOD},     {"RT_WOOD", RT_WOOD},
      {"RT_ARTIFACT", RT_ARTIFACT}, {"RT_WEAPON", RT_WEAPON}, {"RT_BANNER", RT_BANNER}, {"RT_ARMOUR", RT_ARMOUR},
      {"RT_MISC", RT_MISC},       {"RT_POTION", RT_POTION}, {"rt_gold", RT_NONE},     {"RT_GOLD ", RT_NONE},
      {"", RT_NONE},              {"4", RT_NONE},
  };
  for (const auto& [name, value] : cases) EXPECT_EQ(GChestModelProperties::ResourceTypeOf(name), value) << name;
}

TEST_F(ChestTest, ANewChestLiesDownOnTheGroundOnTheGridShowsItsEffectAndIdlesWithoutRepeatingTheRareAnimation) {
  GChest* chest = NewChest();
  ASSERT_NE(chest, nullptr);
  // Put where a level puts it, at the height 0 under the raised ground (in tenths).
  m_engine.GroundHeight = 42.0f;
  chest->m_Pos.z = 0.0f;
  EXPECT_EQ(chest->m_Amount, 100);
  EXPECT_EQ(chest->m_State, CHEST_NEW);
  EXPECT_EQ(chest->m_ColRadius, 2.0f);
  EXPECT_EQ(chest->m_Belong, GObj::kNoPlayer);
  // The first update does the placing: it sets the height from the ground, 42 / 10 = 4.2, links
  // the chest into the grid's cells and starts the lie-down animation.
  chest->Update(kStep, 2);
  EXPECT_EQ(chest->m_State, CHEST_LYING_DOWN);
  EXPECT_FLOAT_EQ(chest->m_Pos.z, 4.2f);
  EXPECT_EQ(chest->m_ActionID, GChest::kLieDownAnimation);
  EXPECT_GT(chest->GetCellLinkCount(), 0u);
  // Clears what the first update sent, so the single packet counted below is the lie-down effect,
  // which belongs to the step from lying down to lying.
  TakePackets();
  chest->Update(kStep, 2);
  EXPECT_EQ(chest->m_State, CHEST_LYING);
  const std::vector<SentPacket> effect = TakePackets();
  ASSERT_EQ(effect.size(), 1u);
  EXPECT_EQ(effect[0].Command, SRV_CMD_CREATEUNIT);

  int32_t previous = chest->m_ActionID;
  // The idle animation is chosen anew in each update, and 300 updates give a forbidden repeat many
  // chances to show. Animation 0 may follow itself; animation 1 and the rare one may not.
  for (int i = 0; i < 300; ++i) {
    chest->Update(kStep, 2);
    const int32_t now = chest->m_ActionID;
    EXPECT_TRUE(now == 0 || now == 1 || now == GChest::kRareIdleAnimation) << now;
    if (previous == GChest::kRareIdleAnimation) {
      EXPECT_NE(now, GChest::kRareIdleAnimation);
    }
    if (previous == 1) {
      EXPECT_NE(now, 1);
    }
    previous = now;
  }
}

TEST_F(ChestTest, TakingAChestGivesItsItemAndItGoesWithItsEffectInItsNextUpdate) {
  // An empty chest is taken like a full one and gives an item with the amount 0; the amount is no
  // condition for taking it.
  for (int32_t amount : {100, 0}) {
    SCOPED_TRACE(amount);
    GChest* chest = NewChest();
    chest->SetAmount(amount);
    LayDown(*chest);
    ChestServices* services = GetChestServices();
    ASSERT_NE(services, nullptr);
    EXPECT_TRUE(services->CanTake(*chest, false));
    // Returns what the chest held, sets its amount to 0 and marks it as taken. The chest stays
    // alive until its next update, which sends the pick-up effect.
    const RepositoryItem item = services->TakeContents(*chest);
    EXPECT_EQ(item.ModelNum, m_gold);
    EXPECT_EQ(item.ResourceType, RT_GOLD);
    EXPECT_EQ(item.Amount, amount);
    EXPECT_EQ(chest->m_Amount, 0);
    EXPECT_EQ(chest->m_State, CHEST_TAKEN);
    // The state refuses a second taking even with the flag set, so the contents cannot be handed
    // out twice before the chest is gone.
    EXPECT_FALSE(services->CanTake(*chest, true));
    TakePackets();
    chest->Update(kStep, 2);
    EXPECT_FALSE(chest->IsAlive());
    // The object can still be read after it was marked as deleted, as it stays in the container
    // for now. Its last animation is the rare idle one.
    EXPECT_EQ(chest->m_ActionID, GChest::kRareIdleAnimation);
    const std::vector<SentPacket> sent = TakePackets();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].Command, SRV_CMD_CREATEUNIT);
  }
}

TEST_F(ChestTest, AModelOfAnotherClassOrWithoutARecordRemovesTheChest) {
  LogCapture log;
  // The first model has the right class but no record. The second has a chest's record but another
  // class. Either is enough to have the chest removed.
  const int32_t bare = AddRecordModel("Bare", "GChest", nullptr);
  const int32_t stone = AddRecordModel("Stone", "GAllocObj", LoadRecord("<Chest/>"));
  for (int32_t model : {bare, stone}) {
    // Built by hand so that the model number can be set to one whose class does not make chests,
    // and InitFromProperties is then called directly.
    auto* chest = new GChest();
    chest->AddRef();
    chest->m_Name = "Odd";
    chest->m_ModelNum = model;
    m_container.Add(chest, -1);
    chest->InitFromProperties();
    EXPECT_FALSE(chest->IsAlive());
  }
  EXPECT_TRUE(log.Contains("Warning: GChest Name=Odd. Properties undefined!"));
}

TEST_F(ChestTest, TheAmountIsAPropertyAndAModifierFromTheModelsDefault) {
  GChest* chest = NewChest();
  EXPECT_EQ(chest->GetProperty(CStr("amount")).GetInt(), 100);
  EXPECT_EQ(chest->GetPropertyValue(PROP_CHEST_AMOUNT).GetKind(), GAIPARAM_ID);
  EXPECT_EQ(chest->GetDefaultPropertyValue(PROP_CHEST_AMOUNT).GetInt(), 100);
  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> element = document->CreateNode(XML_ELEMENT, "object");
  chest->SaveToXML(document.get(), element.get());
  // An amount equal to the model's default is not written, so a saved chest without the attribute
  // keeps following its model.
  EXPECT_EQ(element->GetAttribute("Amount"), nullptr);
  // The value arrives as text and is stored as the number 30. The name is matched regardless of
  // case, as the lower-case "amount" above shows.
  chest->SetProperty(CStr("Amount"), GAIParam(CStr("30")));
  EXPECT_EQ(chest->m_Amount, 30);
  ref_ptr<XmlNode> changed = document->CreateNode(XML_ELEMENT, "object");
  chest->SaveToXML(document.get(), changed.get());
  EXPECT_STREQ(changed->GetAttribute("Amount"), "30");

  GAIParam half;
  half.SetFloat(0.5f);
  GModifier modifier;
  modifier.Set("Amount", MO_MULT, half);
  // The result counts as taken for a property the chest has, and is 0 for one it does not know,
  // such as "weight" below.
  EXPECT_EQ(chest->ApplyModifier(modifier), 1);
  // Relative changes work from the model's default amount: 30 + 100 x 0.5.
  EXPECT_EQ(chest->m_Amount, 80);
  GModifier other;
  other.Set("weight", MO_ADD, half);
  EXPECT_EQ(chest->ApplyModifier(other), 0);
}

TEST_F(ChestTest, ItsRecordGoesOutFirstAndTheChestInformationOnlyWhenItChanges) {
  GChest* chest = NewChest();
  TakePackets();
  // The first call sends only the record that creates the object. The chest information needs the
  // object to exist on the other side and follows with the second call.
  chest->SendState();
  std::vector<std::vector<uint8_t>> records = sent_records::TakeRecords(m_net);
  ASSERT_EQ(records.size(), 1u);
  CServerPacket packet;
  std::memcpy(&packet, records[0].data(), sizeof(packet));
  EXPECT_EQ(packet.hdr.Command, SRV_CMD_CREATEUNIT);
  EXPECT_EQ(packet.NetClass, CLASS_GCHEST);

  chest->SendState();
  std::vector<CChestInfoPacket> infos = ChestInfos();
  ASSERT_EQ(infos.size(), 1u);
  // EXPECT_EQ takes its arguments by reference, so the packet's fields are copied into locals
  // first. The field State carries the amount.
  const int32_t id = infos[0].hdr.ObjID;
  const int32_t amount = infos[0].State;
  const int32_t model = infos[0].ModelNum;
  EXPECT_EQ(id, chest->m_ObjID);
  EXPECT_EQ(infos[0].hdr.Command, SRV_CMD_CHESTINFO);
  EXPECT_EQ(amount, 100);
  EXPECT_EQ(model, m_gold);

  // Nothing has changed since the last information went out, so nothing is sent; the new amount
  // below makes it go out again.
  chest->SendState();
  EXPECT_TRUE(ChestInfos().empty());
  chest->SetAmount(40);
  chest->SendState();
  infos = ChestInfos();
  ASSERT_EQ(infos.size(), 1u);
  const int32_t changed = infos[0].State;
  EXPECT_EQ(changed, 40);
}

TEST_F(ChestTest, ACarriedChestFollowsItsTroopWorksOnItAndItsUnitsAndGoesWithIt) {
  GChest* chest = NewChest();
  CarrierTroop* troop = NewCarrier(2);
  // The parent id is how the chest finds its carrier in an update. Setting the offset is what
  // turns its state to carried.
  chest->m_ParentID = troop->m_ObjID;
  ChestServices* services = GetChestServices();
  services->SetOffset(*chest, CVector(0.0f, 0.0f, 2.0f));
  EXPECT_EQ(chest->m_State, CHEST_CARRIED);
  EXPECT_FALSE(services->CanTake(*chest, true));
  // The place is the troop's plus the offset, (5, 6, 0) + (0, 0, 2) = (5, 6, 2), and the direction
  // is the troop's.
  chest->Update(kStep, 2);
  EXPECT_EQ(chest->m_Pos.x, 5.0f);
  EXPECT_EQ(chest->m_Pos.y, 6.0f);
  EXPECT_EQ(chest->m_Pos.z, 2.0f);
  EXPECT_EQ(chest->m_Dir.x, 1.0f);
  std::vector<GObj*> targets;
  // The troop comes first and its units follow in the order of its children. The chest itself is
  // not among the targets.
  chest->CollectTargets(targets, troop);
  EXPECT_EQ(targets, (std::vector<GObj*>{troop, troop->Units[0], troop->Units[1]}));
  // Its action worked on the troop and each unit once.
  for (GObj* target : targets) {
    ASSERT_EQ(target->m_Modifiers.size(), 1u);
    EXPECT_EQ(target->m_Modifiers[0].PropertyName, CStr("armor"));
    EXPECT_EQ(target->m_Modifiers[0].Value.GetFloat(), 10.0f);
  }
  chest->Update(kStep, 2);
  // An Immediate action runs once. Were it started again in each update, the armor would grow by
  // 10 every time.
  EXPECT_EQ(troop->m_Modifiers.size(), 1u);

  // Not shown while carried by a model that hides it.
  TakePackets();
  chest->SendState();
  EXPECT_TRUE(TakePackets().empty());

  // Only the carrier is marked as deleted here. The chest notices this in its own next update and
  // goes as well.
  troop->SetDeletedStatus(-1);
  chest->Update(kStep, 2);
  EXPECT_FALSE(chest->IsAlive());
}

TEST_F(ChestTest, LettingGoRunsTheRestoresAndRemovesTheChest) {
  GChest* chest = NewChest();
  CarrierTroop* troop = NewCarrier(1);
  chest->m_ParentID = troop->m_ObjID;
  chest->SetOffset(CVector(0.0f, 0.0f, 2.0f));
  chest->Update(kStep, 2);
  // Drops the action's modifier, so that whatever is listed afterwards can only come from the
  // restore.
  troop->m_Modifiers.clear();
  // The restore runs within this call, but the chest has to live on until an update finds it
  // finished.
  chest->EndEffect();
  EXPECT_EQ(chest->m_State, CHEST_RESTORING);
  // The restore takes back what the action gave; the chest goes once it has finished.
  ASSERT_EQ(troop->m_Modifiers.size(), 1u);
  EXPECT_EQ(troop->m_Modifiers[0].PropertyName, CStr("armor"));
  EXPECT_EQ(troop->m_Modifiers[0].Operation, MO_SUB);
  EXPECT_TRUE(chest->IsAlive());
  chest->Update(kStep, 2);
  EXPECT_FALSE(chest->IsAlive());
  // The update that removes the chest must not run the restore a second time, or the armor would
  // end 10 too low.
  EXPECT_EQ(troop->m_Modifiers.size(), 1u);

  // A chest whose carrier is already gone goes in its next update.
  GChest* orphan = NewChest();
  // No object has this id, so there is nothing to restore on. The chest still waits for its next
  // update and is not removed inside the call.
  orphan->m_ParentID = 9999;
  orphan->SetOffset(CVector());
  orphan->EndEffect();
  EXPECT_TRUE(orphan->IsAlive());
  orphan->Update(kStep, 2);
  EXPECT_FALSE(orphan->IsAlive());
}

TEST_F(ChestTest, ALoadedChestLiesDownAgainAndALevelChestReadsItsAmount) {
  GChest* chest = NewChest();
  LayDown(*chest);
  // Set only around the saving, so that the element is written the way a save of a running game
  // is. The amount 12 differs from the default 100 and is therefore written.
  m_container.m_RuntimeSave = 1;
  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> element = document->CreateNode(XML_ELEMENT, "object");
  chest->SetAmount(12);
  chest->SaveToXML(document.get(), element.get());
  m_container.m_RuntimeSave = 0;

  for (int32_t version : {1, 2}) {
    SCOPED_TRACE(version);
    m_container.m_SceneVersion = version;
    // Starts with the model's 100, so the 12 found afterwards can only have come from the element.
    GChest* loaded = NewChest();
    loaded->LoadFromXML(document.get(), element.get());
    // The saved chest was lying idle, yet the loaded one begins as new. Its first updates then
    // place it and link it into the grid again.
    EXPECT_EQ(loaded->m_State, CHEST_NEW);
    EXPECT_EQ(loaded->m_Amount, 12);
  }
}

}  // namespace
