// The troop's properties by name and id, the perks it takes and passes to its units, its
// children's detaching, and its run-time state written into a save game and read back.
#include <gtest/gtest.h>

#include <string>

#include "Server/gameserver/XmlFixture.h"
#include "Server/units/GTroop.h"
#include "UnitTestSupport.h"
#include "core/XmlDocument.h"
#include "support/EngineTest.h"

namespace {

class GTroopSaveTest : public UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    // The troop has levels at 0, 100 and 300 experience, so its highest level is 2, and the two
    // Upgrade elements let its units follow.
    LoadModels("<Models>" + UnitModel("swordsman", "ColRadius=\"1\" WalkSpeed=\"2\" maxhp=\"100\"", "<Upgrade/><Upgrade/>") +
               "<Troop ModelName=\"swords\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GTroop\" Scale=\"1\">"
               "<Properties ChildModel=\"swordsman\" amount=\"3\" RANK_dist=\"3.5\" lp=\"3\"/>"
               "<upgrade xp=\"100\"/><upgrade xp=\"300\"/></Troop></Models>");
    // Perk 3 is for troops and gives them a leadership point, perk 12 for units.
    XmlFixture perks(
        "<Properties><Perk Name=\"Drill\" ID=\"3\"><Action TargetClass=\"GTroop\" lp=\"+ 1\"/></Perk>"
        "<Perk Name=\"Shields\" ID=\"12\"><Action TargetClass=\"GUnit\" Armor=\"+ 1\"/></Perk></Properties>");
    m_container.m_Perks.LoadFromXML(perks.Document(), perks.Root());
    m_document = NewXmlDocument();
  }

  GTroop* AddTroop(int32_t belong = 1) {
    const int32_t id = m_container.CreateNewObject(m_container.m_Models.GetModelNum("swords"), "troop",
                                                   CVector(10.0f, 10.0f, 0.0f), 0.0f, -1, belong);
    return dynamic_cast<GTroop*>(m_container.GetEntityByObjID(static_cast<uint32_t>(id)));
  }

  // Meant for the ids loaded in SetUp, 3 and 12, since the result of the search is dereferenced.
  const GPerk& Perk(int32_t id) const { return *m_container.m_Perks.FindByID(id); }

  // Writes into a new element on each call, so a key found there comes from this save and not from
  // an earlier one.
  ref_ptr<XmlNode> SaveStateOf(GTroop& troop) {
    ref_ptr<XmlNode> element = m_document->CreateNode(XML_ELEMENT, "Runtime");
    troop.SaveState(m_document.get(), element.get());
    return element;
  }

  // Gives a missing attribute a text of its own, which keeps it apart from one that was written
  // empty.
  static std::string Attr(XmlNode& element, const char* name) {
    const char* text = element.GetAttribute(name);
    return text ? text : "<absent>";
  }

  ref_ptr<XmlDocument> m_document;
};

// Names are matched without regard to case, but the name given back for an id keeps its usual
// spelling. The ids are fixed numbers, so a change in their order shows up here.
TEST_F(GTroopSaveTest, PropertyNamesResolveInAnyCase) {
  GTroop* troop = AddTroop();
  ASSERT_NE(troop, nullptr);
  EXPECT_EQ(troop->GetPropertyId("promolevel"), 37);
  EXPECT_EQ(troop->GetPropertyId("CUR_EXP"), 19);
  EXPECT_EQ(troop->GetPropertyId("perks"), 25);
  EXPECT_EQ(troop->GetPropertyId("repository"), 38);
  EXPECT_EQ(troop->GetPropertyId("belong"), PROP_BELONG);
  EXPECT_EQ(troop->GetPropertyName(37), CStr("PromoLevel"));
  PropertyNameMap names;
  troop->CollectPropertyNames(names);
  EXPECT_EQ(names.count(CStr("REPOSITORY")), 1u);
  // A name from the base object, showing that the troop adds to the inherited names and does not
  // replace them.
  EXPECT_EQ(names.count(CStr("ModelName")), 1u);
}

TEST_F(GTroopSaveTest, PerksReadInAscendingOrderAndOnlyKnownOnesAreSet) {
  GTroop* troop = AddTroop();
  // A troop without perks reads as the default value.
  EXPECT_EQ(troop->GetProperty("Perks"), troop->GetDefaultPropertyByName("Perks"));
  // The doubled 12 is held once, 99 is in no perk table, and the rest reads back in ascending
  // order.
  troop->SetProperty("Perks", GAIParam(CStr("12 99 3 12")));
  EXPECT_EQ(troop->GetProperty("Perks").ToString(), CStr("3 12"));
  // Setting perks adds to those held. A list with only unknown ids therefore changes nothing and
  // does not empty the list.
  troop->SetProperty("Perks", GAIParam(CStr("7")));
  EXPECT_EQ(troop->GetProperty("Perks").ToString(), CStr("3 12")) << "held perks stay, unknown ids are skipped";
}

TEST_F(GTroopSaveTest, PropertiesSetLevelExperienceAndGoods) {
  GTroop* troop = AddTroop();
  // Level 9 is clipped to 2, and the clipped level, not the one asked for, is passed on to each
  // unit.
  troop->SetProperty("PromoLevel", GAIParam(CStr("9")));
  EXPECT_EQ(troop->PromoLevel, 2) << "clipped to the troop's levels";
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) EXPECT_EQ(entry.Unit->PromoLevel, 2);
  troop->SetProperty("Cur_Exp", GAIParam(CStr("42.5")));
  EXPECT_FLOAT_EQ(troop->Cur_Exp, 42.5f);
  EXPECT_EQ(troop->GetDefaultPropertyByName("Cur_Exp").GetFloat(), 0.0f);
  // Goods have no default to compare with, so the kind is undefined, unlike experience with its 0.
  EXPECT_EQ(troop->GetDefaultPropertyByName("Repository").GetKind(), GAIPARAM_UNDEFINE);
  // Goods are given as a model name and an amount, and are looked up by the model's number
  // afterwards.
  troop->SetProperty("Repository", GAIParam(CStr("swordsman 4")));
  EXPECT_EQ(troop->m_Repository.GetAmountByModel(m_container.m_Models.GetModelNum("swordsman")), 4);
  EXPECT_EQ(troop->GetProperty("Repository").GetKind(), GAIPARAM_REPOSITORY);
}

// The result is 1 only when a unit takes the perk as well. The troop remembers an offered perk
// whatever the result, so the same id is not tried twice.
TEST_F(GTroopSaveTest, APerkIsTakenOnceAndOnlyWhenTheTroopAndAUnitCanUseIt) {
  GTroop* troop = AddTroop();
  EXPECT_EQ(troop->AcceptPerk(Perk(3), false), 0) << "no unit takes a perk for troops";
  // The model gives 3 leadership points and the perk adds 1. A second offer must leave this at 4.
  EXPECT_EQ(troop->lp, 4) << "the troop's own modifiers are applied all the same";
  EXPECT_EQ(troop->AcceptPerk(Perk(3), false), 0);
  EXPECT_EQ(troop->lp, 4) << "a held perk is not offered again";

  // A perk with entries for both classes is built from the one for units. The added troop entry is
  // empty, so it changes no value of the troop.
  GPerk both = Perk(12);
  both.ID = 40;
  both.entries[CStr("GTroop")] = GPerkClassEntry{};
  EXPECT_EQ(troop->AcceptPerk(both, true), 0) << "refused";
  // A new id for each offer, because the troop already holds the last one and would turn it away
  // for that reason alone.
  both.ID = 41;
  EXPECT_EQ(troop->AcceptPerk(both, false), 1);
  both.ID = 42;
  // While the troop loads, an offer gives 0, yet the id is still recorded.
  troop->m_Loading = true;
  EXPECT_EQ(troop->AcceptPerk(both, false), 0);
  troop->m_Loading = false;
  // The ids 40 and 42 are held although their offers gave 0.
  EXPECT_EQ(troop->GetProperty("Perks").ToString(), CStr("3 40 41 42"));
}

TEST_F(GTroopSaveTest, RemoveChildDetachesAUnitAndKeepsTheOthersPathNumbers) {
  GTroop* troop = AddTroop();
  ASSERT_EQ(troop->GetAmount(), 3);
  GObj stranger;
  // An object that is not one of the troop's units is turned down, and the units stay as they are.
  EXPECT_FALSE(troop->RemoveChild(&stranger));
  // The text holds one path number per unit, and CreateZones hands them out in order: 5, 7 and 9.
  troop->m_UnitPathText = "5 7 9";
  troop->CreateZones();
  GUnit* middle = troop->GetUnits()[1].Unit;
  EXPECT_TRUE(troop->RemoveChild(middle));
  // The unit lives on without a parent; it leaves the troop but is not deleted here.
  EXPECT_EQ(middle->m_ParentID, -1);
  ASSERT_EQ(troop->GetAmount(), 2);
  // The last unit moved up to index 1 and still has its 9. Path numbers belong to the unit entry,
  // not to the place in the list.
  EXPECT_EQ(troop->GetUnits()[1].PathNum, 9);
}

TEST_F(GTroopSaveTest, StateWritesItsKeysAndOnlyListsThatHoldAny) {
  GTroop* troop = AddTroop();
  // The numbers go through the units and come back out on saving, so the key shows what the units
  // hold.
  troop->m_UnitPathText = "5 7 -10";
  troop->CreateZones();
  troop->KnownTroopIDs = {4, 8};
  troop->TargetPos = CVector(1.0f, 2.0f, 3.0f);
  ref_ptr<XmlNode> state = SaveStateOf(*troop);
  EXPECT_EQ(Attr(*state, "UnitPathNums"), "5 7 -10");
  EXPECT_EQ(Attr(*state, "KnownTroopIDs"), "4 8");
  // An empty list writes no attribute at all, and loading takes a missing one as an empty list.
  EXPECT_EQ(Attr(*state, "FreeUnitIDs"), "<absent>");
  EXPECT_EQ(Attr(*state, "TargetPos"), "1.000 2.000 3.000");
  EXPECT_EQ(Attr(*state, "lp"), "3");
  EXPECT_EQ(Attr(*state, "Flags"), "<absent>") << "a troop keeps none of the base object's keys";
  ref_ptr<XmlNode> child = m_document->CreateNode(XML_NONE, nullptr);
  // No path search is under way, so there is no Path element, while the AI element is written
  // regardless.
  EXPECT_FALSE(state->FirstChild(child.get(), "Path"));
  EXPECT_TRUE(state->FirstChild(child.get(), "AI"));

  troop->RemoveLastUnits(2);
  troop->RemoveLastUnits(1);
  // With the last unit gone there are no path numbers left, so the key disappears as well.
  EXPECT_EQ(Attr(*SaveStateOf(*troop), "UnitPathNums"), "<absent>");
}

TEST_F(GTroopSaveTest, LoadingReadsTheStateAndMarksTheArtifactsChanged) {
  // These three hold old values on purpose: loading must replace the known troops, empty the free
  // units, whose key is missing, and drop the path search, which has no element.
  GTroop* troop = AddTroop();
  troop->KnownTroopIDs = {1};
  troop->FreeUnitIDs = {2};
  troop->Path = std::make_unique<GPathSearch>();
  XmlFixture xml(
      "<Runtime lp=\"6\" TaskID=\"4\" UnitPathNums=\"3 -10 2\" ArtifactListChanged=\"0\" TargetPos=\"1 2 3\" "
      "KnownTroopIDs=\"5 -1 x 9\" ExpMult=\"1.5\" ExpTransfer=\"0.1\" FormationDir=\"0 1 0\" MaxVelocity=\"2.5\" "
      "PathNum=\"7\" PathNumIncrement=\"-1\"/>");
  troop->LoadState(xml.Document(), xml.Root());
  EXPECT_EQ(troop->lp, 6);
  EXPECT_EQ(troop->TaskID, 4);
  // Set although the saved value is 0. The flag makes the next pass send the artifacts, which a
  // client needs after a load.
  EXPECT_TRUE(troop->ArtifactListChanged);
  EXPECT_FLOAT_EQ(troop->TargetPos.z, 3.0f);
  // In "5 -1 x 9" the -1 is dropped, while the text that is no number reads as 0 and stays in the
  // list.
  EXPECT_EQ(troop->KnownTroopIDs, (std::vector<int32_t>{5, 0, 9}));
  EXPECT_TRUE(troop->FreeUnitIDs.empty());
  EXPECT_FLOAT_EQ(troop->ExpMult, 1.5f);
  EXPECT_FLOAT_EQ(troop->ExpTransfer, 0.1f);
  EXPECT_FLOAT_EQ(troop->FormationDir.y, 1.0f);
  EXPECT_FLOAT_EQ(troop->MaxVelocity, 2.5f);
  EXPECT_EQ(troop->PathNum, 7);
  EXPECT_EQ(troop->PathNumIncrement, -1);
  EXPECT_EQ(troop->Path, nullptr);
  // The saved path numbers reach the units only when the zones are created, so the check on the
  // second unit has to come after this call.
  troop->CreateZones();
  EXPECT_EQ(troop->GetUnits()[1].PathNum, -10);
}

// One row holds the attributes to load, the two values expected afterwards and whether a line is
// logged.
struct TroopCounterCase {
  const char* Attributes;
  int32_t Lp;
  int32_t Increment;
  bool Warned;
};

class SavedTroopCountersTest : public GTroopSaveTest, public ::testing::WithParamInterface<TroopCounterCase> {};

// The path walk steps one point at a time and an army sums its troops' leadership: saved
// values beyond what the game reaches are refused with a line naming the troop.
TEST_P(SavedTroopCountersTest, ASavedCounterBeyondTheGamesRangeIsRefused) {
  // The new troop starts with 3 leadership points from its model and a path step of 1. These are
  // the values that must survive a refused attribute.
  GTroop* troop = AddTroop();
  troop->m_Name = "guards";
  XmlFixture xml(std::string("<Runtime ") + GetParam().Attributes + "/>");
  testing_support::LogCapture log;
  troop->LoadState(xml.Document(), xml.Root());
  EXPECT_EQ(troop->lp, GetParam().Lp);
  EXPECT_EQ(troop->PathNumIncrement, GetParam().Increment);
  // The troop is given a name of its own, so finding it in the log shows that the line tells which
  // troop was meant.
  EXPECT_EQ(log.Contains("guards"), GetParam().Warned);
}

// The first row is within range and loads without a line. The others use the ends of int32_t,
// where one more step or a sum over an army would overflow.
INSTANTIATE_TEST_SUITE_P(Counters, SavedTroopCountersTest,
                         ::testing::Values(TroopCounterCase{"lp=\"5\" PathNumIncrement=\"-1\"", 5, -1, false},
                                           TroopCounterCase{"lp=\"2147483647\"", 3, 1, true},
                                           TroopCounterCase{"PathNumIncrement=\"2147483647\"", 3, 1, true},
                                           TroopCounterCase{"PathNumIncrement=\"-2147483648\"", 3, 1, true}));

}  // namespace
