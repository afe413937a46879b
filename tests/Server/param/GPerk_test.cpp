/*
 * Checks how perks read from XML are stored, and that a stored perk changes a target object just
 * when its limitations hold. The PerkXml fixture writes kProperties to a temporary file, loads it
 * as a document and fills m_table, so each test starts from the same six perks. Tests fetch a perk
 * by name and look at its fields, or pass a FakePerkTarget to CheckLimitations and read back what
 * was applied. Several expected values depend on the order of elements in the XML.
 */
#include "Server/param/GPerk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeModels.h"
#include "FakePerkTarget.h"
#include "Server/param/GPerkTable.h"
#include "core/FileStream.h"
#include "core/XmlDocument.h"
#include "support/EngineTest.h"

namespace {

using Names = std::vector<std::string>;

// Perks as a level's properties file gives them.
constexpr const char* kProperties = R"(<?xml version="1.0"?>
<Properties>
  <Perk Name="Bare"/>
  <Perk Name="Toughness" xp="25" ID="3">
    <Action TargetClass="GUnit" HP="+ 5" Spells="+ Archer Knight">
      <Limitations Race="Human" modelname="!Knight"/>
      <Limitations Race="Orc"/>
    </Action>
    <Action TargetClass="GPlayer" Mana="* 0.5"/>
    <Action TargetClass="GUnit" pos="+ 1 1 1">
      <Limitations hp="!0.0"/>
    </Action>
    <Action HP="+ 100"/>
    <Action TargetClass="" HP="+ 100"/>
  </Perk>
  <Perk Name="Spy" ClientSide="1" ID="PERK_X_RAY" xp="40">
    <Action TargetClass="GUnit" HP="+ 1"/>
  </Perk>
  <Perk Name="Lower" ClientSide="2" ID="perk_x_ray"/>
  <Perk Name="Twin" ID="3" ClientSide="0"/>
  <Perk xp="-4"/>
  <NotAPerk Name="Stray"/>
</Properties>
)";

class PerkXml : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body. FirstChild has to put m_root on the
  // Properties element first, because LoadFromXML starts from that node.
  void SetUp() override {
    m_dir.Write("properties.xml", kProperties);
    ref_ptr<RawFile> file(new RawFile(m_dir.File("properties.xml").c_str(), cmn::FILE_MODE_READ, true));
    m_document = NewXmlDocument();
    ASSERT_TRUE(m_document->Load(file.get())) << m_document->GetError();
    m_root = m_document->CreateNode(XML_NONE, nullptr);
    ASSERT_TRUE(m_document->FirstChild(m_root.get(), "Properties"));
    m_table.LoadFromXML(m_document.get(), m_root.get());
  }
  void TearDown() override {
    m_root = nullptr;
    m_document = nullptr;
  }

  // A missing perk is recorded as a failure and m_empty is returned, so the test goes on without a
  // null dereference. A found perk is a reference into m_table, which lets
  // LookupsFindTheFirstMatch compare addresses.
  const GPerk& Perk(const char* name) const {
    const GPerk* perk = m_table.FindByName(name);
    EXPECT_NE(perk, nullptr) << name;
    return perk ? *perk : m_empty;
  }

  FakeModels m_models;
  testing_support::TempDir m_dir;
  ref_ptr<XmlDocument> m_document;
  ref_ptr<XmlNode> m_root;
  GPerkTable m_table;
  GPerk m_empty;
};

Names ModifierNames(const GPerkClassEntry& entry) {
  Names names;
  for (const GModifier& modifier : entry.Modifiers) names.emplace_back(modifier.PropertyName.c_str());
  return names;
}

// The perk without a Name is kept under an empty name, while NotAPerk is passed over.
TEST_F(PerkXml, ReadsEveryPerkElementInOrder) {
  Names names;
  for (const GPerk& perk : m_table.GetPerks()) names.emplace_back(perk.Name.c_str());
  EXPECT_EQ(names, (Names{"Bare", "Toughness", "Spy", "Lower", "Twin", ""}));
}

TEST_F(PerkXml, ANameAloneIsAServerPerkWithDefaults) {
  const GPerk& bare = Perk("Bare");
  EXPECT_TRUE(bare.ServerSide);
  EXPECT_EQ(bare.xp, 10);
  EXPECT_EQ(bare.ID, 0);
  EXPECT_TRUE(bare.entries.empty());
  EXPECT_EQ(Perk("").xp, -4);
}

TEST_F(PerkXml, ActionsOfOneClassJoinInDocumentOrder) {
  const GPerk& perk = Perk("Toughness");
  EXPECT_TRUE(perk.ServerSide);
  EXPECT_EQ(perk.xp, 25);
  EXPECT_EQ(perk.ID, 3);
  // Five actions give two entries: two join under GUnit, one goes to GPlayer, and the two with a
  // missing or empty TargetClass are dropped.
  ASSERT_EQ(perk.entries.size(), 2u);

  const GPerkClassEntry& unit = perk.entries.at("GUnit");
  // Property names of modifiers are stored in lower case, so HP in the XML becomes hp.
  EXPECT_EQ(ModifierNames(unit), (Names{"hp", "spells", "pos"}));
  EXPECT_EQ(unit.Modifiers[0].Operation, MO_ADD);
  EXPECT_EQ(unit.Modifiers[0].Value.GetInt(), 5);
  EXPECT_EQ(unit.Modifiers[1].Value.GetKind(), GAIPARAM_NAME_LIST);
  EXPECT_EQ(unit.Modifiers[2].Value.GetKind(), GAIPARAM_VECTOR);
  for (const GModifier& modifier : unit.Modifiers) {
    EXPECT_EQ(modifier.SenderID, -1);
    EXPECT_EQ(modifier.MagicModelNum, -1);
    EXPECT_FLOAT_EQ(modifier.TimeOut, 0.0f);
  }

  // Only the first "Limitations" of an action counts; names stay as written.
  ASSERT_EQ(unit.Limitations.size(), 3u);
  EXPECT_EQ(std::string(unit.Limitations[0].PropertyName.c_str()), "Race");
  EXPECT_FALSE(unit.Limitations[0].Negate);
  EXPECT_EQ(std::string(unit.Limitations[0].Value.ToString().c_str()), "Human");
  // The leading ! sets Negate and is cut from the value, so !Knight is stored as Knight.
  EXPECT_TRUE(unit.Limitations[1].Negate);
  EXPECT_EQ(std::string(unit.Limitations[1].Value.ToString().c_str()), "Knight");
  EXPECT_TRUE(unit.Limitations[2].Negate);
  EXPECT_EQ(unit.Limitations[2].Value.GetKind(), GAIPARAM_FLOAT);

  const GPerkClassEntry& player = perk.entries.at("GPlayer");
  EXPECT_EQ(ModifierNames(player), (Names{"mana"}));
  EXPECT_EQ(player.Modifiers[0].Operation, MO_MULT);
  EXPECT_TRUE(player.Limitations.empty());
}

// Spy's action is not stored because the perk is client side. ID text must match the constant's
// name in case too, so perk_x_ray gives 0.
TEST_F(PerkXml, ClientSidePerksTakeTheirFlagByExactNameAndNoActions) {
  const GPerk& spy = Perk("Spy");
  EXPECT_FALSE(spy.ServerSide);
  EXPECT_EQ(spy.ID, PERK_X_RAY);
  EXPECT_EQ(spy.xp, 40);
  EXPECT_TRUE(spy.entries.empty());

  const GPerk& lower = Perk("Lower");
  EXPECT_FALSE(lower.ServerSide);
  EXPECT_EQ(lower.ID, 0);
}

TEST_F(PerkXml, LookupsFindTheFirstMatch) {
  // Toughness and Twin both have ID 3, and the earlier one is returned.
  EXPECT_EQ(m_table.FindByID(3), &Perk("Toughness"));
  EXPECT_EQ(m_table.FindByID(8), &Perk("Spy"));
  EXPECT_EQ(m_table.FindByID(99), nullptr);
  EXPECT_EQ(m_table.FindByName("toughness"), nullptr);
  EXPECT_EQ(m_table.FindByName("Stray"), nullptr);
}

// A second load adds six more perks behind the first six, so the lookups still stop at indexes 1
// and 2.
TEST_F(PerkXml, LoadingAgainAppends) {
  m_table.LoadFromXML(m_document.get(), m_root.get());
  EXPECT_EQ(m_table.GetPerks().size(), 12u);
  EXPECT_EQ(m_table.FindByID(3), &m_table.GetPerks()[1]);
  EXPECT_EQ(m_table.FindByName("Spy"), &m_table.GetPerks()[2]);
}

// ---------------------------------------------------------------------------------------
// CheckLimitations.

TEST_F(PerkXml, AppliesEveryModifierWhenAllLimitationsHold) {
  FakePerkTarget unit("GUnit");
  unit.Spells = {FakeModels::KNIGHT};
  EXPECT_EQ(Perk("Toughness").CheckLimitations(unit), GPerk::PERK_APPLIED);
  EXPECT_EQ(unit.Applied, (Names{"hp", "spells", "pos"}));
  EXPECT_FLOAT_EQ(unit.Hp, 15.0f);
  // Knight is already in the list, so adding Archer Knight appends just Archer.
  EXPECT_EQ(unit.Spells, (std::vector<int32_t>{FakeModels::KNIGHT, FakeModels::ARCHER}));
  EXPECT_FLOAT_EQ(unit.Pos.z, 4.0f);
}

// Each row breaks one limitation and meets the others. The hp limitation comes from the third
// GUnit action, yet it also blocks the modifiers of the first, because an entry's limitations are
// checked together. In the last row 0.00005 counts as equal to 0.0, so !0.0 fails.
TEST_F(PerkXml, AFailedLimitationAppliesNothing) {
  struct {
    const char* Label;
    const char* Race;
    int32_t Model;
    float Hp;
  } cases[] = {
      {"race differs", "Orc", FakeModels::ARCHER, 10.0f},
      {"negated model equals", "Human", FakeModels::KNIGHT, 10.0f},
      {"negated float equals within tolerance", "Human", FakeModels::ARCHER, 0.00005f},
  };
  for (const auto& c : cases) {
    FakePerkTarget unit("GUnit");
    unit.Race = c.Race;
    unit.Model = c.Model;
    unit.Hp = c.Hp;
    EXPECT_EQ(Perk("Toughness").CheckLimitations(unit), GPerk::PERK_LIMITED) << c.Label;
    EXPECT_TRUE(unit.Applied.empty()) << c.Label;
    EXPECT_FLOAT_EQ(unit.Hp, c.Hp) << c.Label;
  }
}

TEST_F(PerkXml, AnEntryWithoutLimitationsAlwaysApplies) {
  FakePerkTarget player("GPlayer");
  player.Race = "Orc";
  EXPECT_EQ(Perk("Toughness").CheckLimitations(player), GPerk::PERK_APPLIED);
  EXPECT_EQ(player.Applied, (Names{"mana"}));
}

// Class names must match exactly: another case or a trailing blank finds no entry. PERK_LIMITED,
// in contrast, means that an entry was found but held back.
TEST_F(PerkXml, NoEntryForTheClassAppliesNothing) {
  for (const char* className : {"GTroop", "gunit", "GUnit "}) {
    FakePerkTarget object(className);
    EXPECT_EQ(Perk("Toughness").CheckLimitations(object), GPerk::PERK_NOT_FOR_CLASS) << className;
    EXPECT_TRUE(object.Applied.empty());
  }
  FakePerkTarget unit("GUnit");
  EXPECT_EQ(Perk("Bare").CheckLimitations(unit), GPerk::PERK_NOT_FOR_CLASS);
  EXPECT_EQ(Perk("Spy").CheckLimitations(unit), GPerk::PERK_NOT_FOR_CLASS);
}

// Emptying the copy must leave the table's perk with its three modifiers, so entries may not be
// shared.
TEST_F(PerkXml, CopiesKeepTheirOwnModifiers) {
  GPerk copy = Perk("Toughness");
  copy.entries.at("GUnit").Modifiers.clear();
  FakePerkTarget unit("GUnit");
  EXPECT_EQ(Perk("Toughness").CheckLimitations(unit), GPerk::PERK_APPLIED);
  EXPECT_EQ(unit.Applied.size(), 3u);
}

}  // namespace
