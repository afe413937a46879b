// The unit's properties by name and id, its perks and spell children, and its run-time state
// written into a save game and read back into a fresh unit.
#include <gtest/gtest.h>

#include <string>

#include "Server/gameserver/XmlFixture.h"
#include "Server/param/GPerk.h"
#include "UnitTestSupport.h"
#include "core/XmlDocument.h"
#include "support/EngineTest.h"

namespace {

using testing_support::LogCapture;

// Gives each test a "veteran" model with levels 0 to 2 and a document in which saved elements are
// created. State written by one unit is read back into another, so a value can't pass merely
// because it was still in the first unit.
class GUnitSaveTest : public UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    // The spell comes first and so has model number 0, the number the run-time state test puts
    // into AppliedMagic. The veteran's maxhp goes 60, 90, 120 over its levels.
    LoadModels("<Models>" + UnitModel("spell", "") +
               UnitModel("veteran", "ColRadius=\"0.5\" maxhp=\"60\" fov=\"18\" AttackRadius=\"12\" ShotDist=\"9\" "
                                    "MeleeDamage=\"3 5\"",
                         "<Upgrade maxhp=\"90\"/><Upgrade maxhp=\"120\"/>") +
               "</Models>");
    m_document = NewXmlDocument();
  }

  GUnit* AddVeteran() { return AddUnit("veteran", CVector(1.0f, 2.0f, 0.0f)); }

  // A fresh "Runtime" element holding the unit's saved state.
  ref_ptr<XmlNode> SaveStateOf(GUnit& unit) {
    // The element is not appended to the document; the returned reference is what the caller holds
    // it by.
    ref_ptr<XmlNode> element = m_document->CreateNode(XML_ELEMENT, "Runtime");
    unit.SaveState(m_document.get(), element.get());
    return element;
  }

  static std::string Attr(XmlNode& element, const char* name) {
    // A missing attribute gives a null pointer, which std::string must not be built from; the
    // marker text also keeps it apart from an attribute that is present but empty.
    const char* text = element.GetAttribute(name);
    return text ? text : "<absent>";
  }

  ref_ptr<XmlDocument> m_document;
};

TEST_F(GUnitSaveTest, PropertyNamesResolveInAnyCaseAndNameTheirIds) {
  GUnit* unit = AddVeteran();
  EXPECT_EQ(unit->GetPropertyId("MAXHP"), UNIT_PROP_MAXHP);
  EXPECT_EQ(unit->GetPropertyId("meleedamage"), UNIT_PROP_MELEE_DAMAGE);
  EXPECT_EQ(unit->GetPropertyId("Name"), PROP_NAME) << "names the unit does not know go to the object";
  EXPECT_EQ(unit->GetPropertyName(UNIT_PROP_MAGIC_LIST), CStr("MagicList"));
  // The set must hold the unit's own ids as well as those of the object it builds on, such as the
  // position.
  PropertyIdSet ids;
  unit->CollectPropertyIds(ids);
  EXPECT_EQ(ids.count(UNIT_PROP_LIFE_LIMITED_BY_TTL), 1u);
  EXPECT_EQ(ids.count(PROP_POS), 1u);
}

// Getting "fov" gives the current attack radius, setting it changes the sight, and its default
// is the level's attack radius: three fields, so a saved game writes "fov" only when the attack
// radius of the moment differs from the level's, and a fresh unit keeps its level's sight.
TEST_F(GUnitSaveTest, TheSightPropertyGetsTheAttackRadiusSetsTheSightAndDefaultsToTheLevelsRadius) {
  GUnit* unit = AddVeteran();
  EXPECT_FLOAT_EQ(unit->GetProperty("fov").GetFloat(), 12.0f);
  EXPECT_FLOAT_EQ(unit->GetDefaultPropertyByName("fov").GetFloat(), 12.0f);
  unit->SetProperty("FOV", GAIParam(CStr("14")));
  EXPECT_FLOAT_EQ(unit->fov, 14.0f);
  EXPECT_FLOAT_EQ(unit->GetProperty("fov").GetFloat(), 12.0f) << "the current attack radius";

  GUnit* fresh = AddVeteran();
  // A fresh unit's attack radius equals its level's, 12, so nothing is written. Had "fov" been
  // saved, it would have held 12, and loading it would have replaced the sight of 18.
  ref_ptr<XmlNode> element = m_document->CreateNode(XML_ELEMENT, "object");
  fresh->SaveToXML(m_document.get(), element.get());
  EXPECT_EQ(Attr(*element, "fov"), "<absent>");
  GUnit* loaded = AddVeteran();
  loaded->LoadFromXML(m_document.get(), element.get());
  EXPECT_FLOAT_EQ(loaded->fov, 18.0f) << "the level's sight";
}

// One saved attribute, the count expected after loading and whether a warning is expected. The
// unit starts with a count of 2, so a Loaded of 2 means the saved number was refused and the old
// one kept.
struct CounterCase {
  const char* Key;
  const char* Saved;
  int32_t Loaded;
  bool Warned;
};

// The fixture already derives from the gtest base class, so the parameter comes through the
// interface alone; TestWithParam would bring in that base a second time.
class SavedStrikesTest : public GUnitSaveTest, public ::testing::WithParamInterface<CounterCase> {};

// The strikes on one target are counted up by one from the saved number: a number an int
// cannot count on from is refused.
TEST_P(SavedStrikesTest, ASavedStrikeCountOutsideTheGamesRangeIsRefused) {
  GUnit* unit = AddVeteran();
  unit->m_Name = "vet";
  // The start value differs from every saved one, so a kept count can't be mistaken for a loaded
  // one.
  unit->StrikeNumber = 2;
  XmlFixture xml(std::string("<Runtime ") + GetParam().Key + "=\"" + GetParam().Saved + "\"/>");
  // Capturing begins only after the unit is set up, so a message with its name in it comes from
  // LoadState.
  LogCapture log;
  unit->LoadState(xml.Document(), xml.Root());
  EXPECT_EQ(unit->StrikeNumber, GetParam().Loaded);
  EXPECT_EQ(log.Contains("vet"), GetParam().Warned);
}

// 2147483647 fits an int32_t but one more strike would overflow it, 99999999999 does not fit at
// all, and -1 is no count: all three leave 2 and warn, while 5 loads silently.
INSTANTIATE_TEST_SUITE_P(Counts, SavedStrikesTest,
                         ::testing::Values(CounterCase{"StrikeNumber", "5", 5, false},
                                           CounterCase{"StrikeNumber", "2147483647", 2, true},
                                           CounterCase{"StrikeNumber", "-1", 2, true},
                                           CounterCase{"StrikeNumber", "99999999999", 2, true}));

TEST_F(GUnitSaveTest, PropertiesReadAndSetTheUnitsFields) {
  GUnit* unit = AddVeteran();
  unit->Mana = 7.0f;
  EXPECT_FLOAT_EQ(unit->GetPropertyValue(UNIT_PROP_MANA).GetFloat(), 7.0f);
  const GAIParam damage = unit->GetProperty("MeleeDamage");
  EXPECT_EQ(damage.GetKind(), GAIPARAM_RANGE);
  EXPECT_EQ(damage, unit->GetDefaultPropertyByName("MeleeDamage"));
  // The text holds both ends of the range, lower first, and they land in elements 0 and 1.
  unit->SetProperty("MeleeDamage", GAIParam(CStr("4 9")));
  EXPECT_FLOAT_EQ(unit->MeleeDamage[0], 4.0f);
  EXPECT_FLOAT_EQ(unit->MeleeDamage[1], 9.0f);
  // Any non-zero number such as 3 turns the flag on, but it reads back as 1, so the original
  // number is not kept.
  unit->SetProperty("LifeLimitedByTTL", GAIParam(CStr("3")));
  EXPECT_TRUE(unit->LifeLimitedByTTL);
  EXPECT_EQ(unit->GetProperty("LifeLimitedByTTL"), GAIParam(1));
  EXPECT_EQ(unit->GetDefaultPropertyByName("LifeLimitedByTTL"), GAIParam(0));
  unit->SetPromoLevel(2);
  EXPECT_FLOAT_EQ(unit->GetDefaultPropertyByName("maxhp").GetFloat(), 120.0f) << "defaults follow the level";
}

TEST_F(GUnitSaveTest, PerksAreRefusedWhileLoadingAndSpellsDetachByIdentity) {
  GUnit* unit = AddVeteran();
  GPerk perk;
  // The perk is matched by class name: with this entry it can apply to a unit, while the empty
  // perk further down gives 0.
  perk.entries[CStr("GUnit")] = GPerkClassEntry{};
  EXPECT_EQ(unit->AcceptPerk(perk, true), 0);
  // The same perk is refused while m_Loading is set and taken once it is cleared, so the flag
  // alone makes the difference here. Before that, passing true as the second argument was enough
  // to refuse it.
  unit->m_Loading = true;
  EXPECT_EQ(unit->AcceptPerk(perk, false), 0);
  unit->m_Loading = false;
  EXPECT_EQ(unit->AcceptPerk(perk, false), 1);
  GPerk other;
  EXPECT_EQ(unit->AcceptPerk(other, false), 0) << "a perk for no unit";

  GObj spell;
  GObj stranger;
  // The link is made by hand, so the parent id has to be set as well. Both objects are
  // default-built and differ only by address until then; removing the stranger must leave the list
  // alone, and removing the spell must also reset its parent id to -1.
  unit->m_Spells.push_back(&spell);
  spell.m_ParentID = unit->m_ObjID;
  EXPECT_FALSE(unit->RemoveChild(&stranger));
  EXPECT_EQ(unit->m_Spells.size(), 1u);
  EXPECT_TRUE(unit->RemoveChild(&spell));
  EXPECT_TRUE(unit->m_Spells.empty());
  EXPECT_EQ(spell.m_ParentID, -1);
}

TEST_F(GUnitSaveTest, RunTimeStateComesBackInAFreshUnit) {
  GUnit* unit = AddVeteran();
  unit->SetPromoLevel(1);
  unit->BlockDelay = 0.25f;
  unit->MaxVelocity = 3.5f;
  unit->StrikeDist = 1.25f;
  unit->LastDamageTimeStamp = 12.5f;
  unit->PathNum = 4;
  unit->Tension = 0.75f;
  unit->LifeLimitedByTTL = true;
  unit->m_TTL = 30.0f;
  unit->Mana = 5.0f;
  unit->MaxMana = 50.0f;
  unit->RunSpeed = 6.0f;
  unit->AttackRadius = 11.0f;
  unit->Resist = CVector(0.1f, 0.2f, 0.3f);
  unit->AttackDelay = 1.5f;
  unit->StrikeNumber = 3;
  unit->LastEnemyID = 17;
  unit->PoisoningTimeout = 2.0f;
  // A negative timeout has to survive the round trip as it is, without being raised to zero.
  unit->SlowingTimeout = -1.0f;
  unit->FreezingTimeout = 0.5f;
  unit->AppliedMagic.AddItem(RepositoryItem(0, 2));
  unit->Priority = PRIORITY_UNIT_ATTACK;
  // No search is run: a path object that merely exists is enough to be saved and to come back as a
  // non-null Path.
  unit->NewPath();
  unit->PushCommand(2, GAIParam(3), GAIParam(), GAIParam());
  ref_ptr<XmlNode> state = SaveStateOf(*unit);
  // The priority is saved by its name and not as a number, flags as 1, and vectors with three
  // decimals, so finer fractions of Resist are lost in a save.
  EXPECT_EQ(Attr(*state, "Priority"), "PRIORITY_UNIT_ATTACK");
  EXPECT_EQ(Attr(*state, "PromoLevel"), "1");
  EXPECT_EQ(Attr(*state, "LifeLimitedByTTL"), "1");
  EXPECT_EQ(Attr(*state, "Resist"), "0.100 0.200 0.300");

  GUnit* loaded = AddVeteran();
  loaded->LoadState(m_document.get(), state.get());
  EXPECT_EQ(loaded->Priority, PRIORITY_UNIT_ATTACK) << "the handlers set it only when they enter a state";
  EXPECT_EQ(loaded->PromoLevel, 1);
  EXPECT_FLOAT_EQ(loaded->BlockDelay, 0.25f);
  EXPECT_FLOAT_EQ(loaded->MaxVelocity, 3.5f);
  EXPECT_FLOAT_EQ(loaded->StrikeDist, 1.25f);
  EXPECT_FLOAT_EQ(loaded->LastDamageTimeStamp, 12.5f);
  EXPECT_EQ(loaded->PathNum, 4);
  EXPECT_FLOAT_EQ(loaded->Tension, 0.75f);
  EXPECT_TRUE(loaded->LifeLimitedByTTL);
  EXPECT_FLOAT_EQ(loaded->m_TTL, 30.0f);
  EXPECT_FLOAT_EQ(loaded->Mana, 5.0f);
  EXPECT_FLOAT_EQ(loaded->MaxMana, 50.0f);
  EXPECT_FLOAT_EQ(loaded->RunSpeed, 6.0f);
  EXPECT_FLOAT_EQ(loaded->AttackRadius, 11.0f);
  EXPECT_FLOAT_EQ(loaded->Resist.z, 0.3f);
  EXPECT_FLOAT_EQ(loaded->AttackDelay, 1.5f);
  EXPECT_EQ(loaded->StrikeNumber, 3);
  EXPECT_EQ(loaded->LastEnemyID, 17);
  EXPECT_FLOAT_EQ(loaded->PoisoningTimeout, 2.0f);
  EXPECT_FLOAT_EQ(loaded->SlowingTimeout, -1.0f);
  EXPECT_FLOAT_EQ(loaded->FreezingTimeout, 0.5f);
  EXPECT_EQ(loaded->AppliedMagic.GetAmountByModel(0), 2);
  EXPECT_EQ(loaded->BlockedMagic.GetSize(), unit->BlockedMagic.GetSize());
  ASSERT_NE(loaded->Path, nullptr);
  ASSERT_EQ(loaded->m_Commands.size(), 1u);
  EXPECT_EQ(loaded->m_Commands[0].Params[0], GAIParam(3));
  // Saving the loaded unit once more shows that the flag also survives a second round.
  EXPECT_EQ(Attr(*SaveStateOf(*loaded), "LifeLimitedByTTL"), "1");
}

TEST_F(GUnitSaveTest, AUnitWithoutPathSavesNoneAndLoadsNone) {
  GUnit* unit = AddVeteran();
  ref_ptr<XmlNode> state = SaveStateOf(*unit);
  // This empty node is there to receive the child that is found; with no "Path" element the search
  // returns false.
  ref_ptr<XmlNode> path = m_document->CreateNode(XML_NONE, nullptr);
  EXPECT_FALSE(state->FirstChild(path.get(), "Path"));
  GUnit* loaded = AddVeteran();
  loaded->LoadState(m_document.get(), state.get());
  EXPECT_EQ(loaded->Path, nullptr);
}

// The saved level as text, the level expected after clipping and whether a warning about upgrade
// levels is expected.
struct LevelCase {
  const char* Saved;
  int32_t Loaded;
  bool Warned;
};

class SavedLevelTest : public GUnitSaveTest, public ::testing::WithParamInterface<LevelCase> {};

// The veteran has three levels.
TEST_P(SavedLevelTest, ASavedLevelIsClippedToTheModelsLevels) {
  GUnit* unit = AddVeteran();
  unit->m_Name = "vet";
  // The other two attributes are the same in each case: clipping the level must not keep
  // LifeLimitedByTTL from being read, and the priority name is one that is not recognised.
  XmlFixture xml(std::string("<Runtime PromoLevel=\"") + GetParam().Saved +
                 "\" LifeLimitedByTTL=\"7\" Priority=\"PRIORITY_UNIT_NONE\"/>");
  LogCapture log;
  unit->LoadState(xml.Document(), xml.Root());
  EXPECT_EQ(unit->PromoLevel, GetParam().Loaded);
  EXPECT_TRUE(unit->LifeLimitedByTTL);
  EXPECT_EQ(unit->Priority, PRIORITY_UNIT_STAY) << "a priority of no known name leaves it";
  EXPECT_EQ(log.Contains("upgrade level"), GetParam().Warned);
  // The exact wording is checked only where a level above the top was clipped down to 2; the cases
  // that end at 0 are checked just for the mention of the upgrade level.
  if (GetParam().Loaded == 2 && GetParam().Warned) {
    EXPECT_TRUE(log.Contains("warning: not enough upgrade levels for object vet. PromoLevel cliped to prototype."));
  }
}

// Levels 1 and 2 load as they are, 3 and 5 are cut to the top level 2. 4294967295, which has the
// bits of -1 in 32 bits, and -7 both end at level 0.
INSTANTIATE_TEST_SUITE_P(Levels, SavedLevelTest,
                         ::testing::Values(LevelCase{"1", 1, false}, LevelCase{"2", 2, false}, LevelCase{"3", 2, true},
                                           LevelCase{"5", 2, true}, LevelCase{"4294967295", 0, true},
                                           LevelCase{"-7", 0, true}));

}  // namespace
