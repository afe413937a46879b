// The object hint on the client's mirrors with the game's tables of the test's own: what a
// troop's hint tells by relation, perk and rank, a civilian's items, the site hints (lair,
// mana pool, town, chest), the line layout, and showing and hiding with the hint key.
#include "viskor/ui_game/ObjectHintWnd.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ClientMirrors.h"
#include "viskor/client/ClientTest.h"

namespace {

using client_tests::ClientTest;

// The numbers are the test's own keys. TableFacts answers by comparing against them, so those that
// one lookup tells apart must stay different.
constexpr int32_t kTroopModel = 40;
constexpr int32_t kPeasantModel = 41;
constexpr int32_t kLairModel = 50;
constexpr int32_t kPoolModel = 51;
constexpr int32_t kGoldChest = 60;
constexpr int32_t kSwordChest = 61;
constexpr int32_t kSpell = 70;
constexpr int32_t kSword = 71;

// The game facts a hint asks for, answered from public fields, so that a test can change a
// relation, a perk or the number of levels just before it builds the hint.
class TableFacts final : public HintFacts {
 public:
  // An owner missing from the map gets relation 2. Of the two listed, 1000 is the test's own side
  // and 2000 its enemy.
  int32_t Relation(int32_t belong) const override { return relations.count(belong) ? relations.at(belong) : 2; }
  // For an unknown model the result is false and out keeps what it held. The level count comes
  // from a field because the rank test needs a model with a single level.
  bool TroopModel(int32_t modelNum, HintTroopModel& out) const override {
    if (modelNum == kTroopModel) out = {CStr("Knights"), levels, 0x40000 | 0x80000};
    if (modelNum == kPeasantModel) out = {CStr("Peasants"), 1, 0x10000};
    return modelNum == kTroopModel || modelNum == kPeasantModel;
  }
  uint32_t TownRace(int32_t) const override { return 4; }
  // out is filled for every number, so only the result tells whether the model is known. The 30 is
  // the full time that the lair lines count against, as in "0/30".
  bool LairModel(int32_t modelNum, HintLairModel& out) const override {
    out = {modelNum == kPoolModel, 30.0f, true};
    return modelNum == kLairModel || modelNum == kPoolModel;
  }
  // Gold has type 0, for which the hint adds the chest's amount to the heading; the sword's type 5
  // gives the bare name.
  bool ChestContent(int32_t modelNum, int32_t& type, CStr& name) const override {
    type = modelNum == kGoldChest ? 0 : 5;
    name = CStr(modelNum == kGoldChest ? "Gold" : "Sword");
    return modelNum == kGoldChest || modelNum == kSwordChest;
  }
  CStrW ObjDisplayName(int32_t) const override { return CStrW(u"Model Unknown"); }
  CStrW ModelDisplayName(const CStr& name) const override { return CStrW().FromCStr(name, plat::CodePage(1252)); }
  CStrW ModelDisplayNameByNum(int32_t modelNum) const override {
    // The hint shows just the part before the bar, so the spell's line reads "Fireball".
    if (modelNum == kSpell) return CStrW(u"Fireball|burns");
    if (modelNum == kSword || modelNum == kSwordChest) return CStrW(u"Sword");
    if (modelNum == kGoldChest) return CStrW(u"Gold");
    return CStrW(u"Thing");
  }
  bool OwnsPerk(int32_t id) const override { return perks.count(id) != 0; }

  std::map<int32_t, int32_t> relations{{1000, 4}, {2000, 1}};
  std::set<int32_t> perks;
  int32_t levels = 4;
};

class ObjectHintTest : public ClientTest {
 protected:
  // The troop is set up with a different figure for almost each line, so that a swapped pair of
  // lines shows in the expected texts. Tests change single fields of it before they build a hint.
  ObjectHintTest() {
    // Each rank's string is its own key, which lets the headings be compared as plain words.
    for (const char* key : {"Recruit", "Regular", "Veteran", "Elite"}) {
      m_game.GetStrings().SetString(CStr(key), CStrW().FromCStr(CStr(key), plat::CodePage(1252)));
    }
    m_troop.modelNum = kTroopModel;
    m_troop.belong = 1000;
    m_troop.unitCount = 8;
    m_troop.maxUnits = 10;
    m_troop.lifeValue = 30;
    m_troop.maxLife = 120;
    m_troop.lp = 4;
    m_troop.attack = 12;
    m_troop.meanDamage = 7;
    m_troop.armor = 3;
    m_troop.shotDist = 250;
    // -1 is an empty slot. The spell sits in the middle slot, so the hint has to skip an empty one
    // before it and another after it.
    m_troop.rangeMagic[0] = m_troop.rangeMagic[2] = -1;
    m_troop.rangeMagic[1] = kSpell;
    // The kernel's settings outlive the test, so the value found is kept for the destructor. Debug
    // mode is then turned off because it would add lines to a troop's hint.
    m_debugMode = g_Kernel->GetEngineCfg().m_debugMode.GetText();
    g_Kernel->GetEngineCfg().m_debugMode.SetValue("0");
  }
  // Restoring in the destructor also works when an ASSERT leaves the test early; otherwise the
  // game mode and debug setting would leak into the next test.
  ~ObjectHintTest() override {
    GameMode = GS_SUSPENDED;
    g_Kernel->GetEngineCfg().m_debugMode.SetValue(m_debugMode.c_str());
  }

  std::vector<std::u16string> Texts() const {
    std::vector<std::u16string> texts;
    for (const HintLine& line : m_hint.m_Lines) texts.emplace_back(line.text.c_str());
    return texts;
  }
  std::u16string Heading() const { return m_hint.m_Heading.text.c_str(); }
  // The lair goes through the mirrors as a packet would, and a test then names it by setting
  // m_ObjId. The pairs are shown as population 4/9, fighters 2/5 and guards 1/3.
  void AddLair(int32_t id, int32_t model, int16_t timer) {
    CLairInfoPacket lair;
    lair.hdr.ObjID = id;
    lair.CurFighters = 2, lair.MaxFighters = 5, lair.CurGuards = 1, lair.MaxGuards = 3;
    lair.CurPopulation = 4, lair.MaxPopulation = 9, lair.Time = timer;
    lair.ModelNum = model;
    lair.TroopModelNum = -1;
    m_game.GetMirrors().ApplyLairInfo(lair);
  }

  std::string m_debugMode;
  TableFacts m_facts;
  // The hint keeps to the facts given here, so m_facts has to be declared before it and is
  // destroyed after it.
  ObjectHintWnd m_hint{m_game, m_game.GetMirrors(), m_facts, nullptr};
  TroopState m_troop{7};
};

using Texts_ = std::vector<std::u16string>;

TEST_F(ObjectHintTest, AnOwnTroopTellsItsRankFiguresAndSpells) {
  ASSERT_TRUE(m_hint.BuildTroopHint(&m_troop));
  EXPECT_EQ(Heading(), u"Recruit Knights") << "no display name of the object: the model's";
  // The order is units, lp, attack, mean damage, armor, shot distance and then the spells, which
  // take a full row each.
  EXPECT_EQ(Texts(), (Texts_{u"8/10", u"4", u"12", u"7", u"3", u"250", u"Fireball"}));
  EXPECT_TRUE(m_hint.m_Lines.back().fullWidth);
  // Life is 30 of 120, hence 25 percent, and the count 8 of 10, hence 80.
  EXPECT_EQ(m_hint.m_LifePercent, 25);
  EXPECT_EQ(m_hint.m_CountPercent, 80);
}

TEST_F(ObjectHintTest, AnEnemyTellsLittleWithoutXRay) {
  m_troop.belong = 2000;
  ASSERT_TRUE(m_hint.BuildTroopHint(&m_troop));
  EXPECT_EQ(Heading(), u"Knights");
  EXPECT_EQ(Texts(), Texts_{u"8/10"});
  m_hint.Reset();
  // The perk alone changes the result: the rank returns to the heading and the one line becomes
  // the same seven an own troop has.
  m_facts.perks.insert(PERK_X_RAY);
  ASSERT_TRUE(m_hint.BuildTroopHint(&m_troop));
  EXPECT_EQ(Heading(), u"Recruit Knights");
  EXPECT_EQ(m_hint.m_Lines.size(), 7u);
}

TEST_F(ObjectHintTest, RanksFollowExperienceAndPromotion) {
  struct Case {
    int32_t experience, level, levels;
    const char16_t* heading;
  };
  // At level 0 the experience decides, 0 for Recruit and 5 for Regular. Level 1 is Veteran and
  // level 2 Elite whatever the experience shown here; level 3 has no rank word, nor has a model
  // with just one level.
  for (const Case& c : {Case{0, 0, 4, u"Recruit Knights"}, Case{5, 0, 4, u"Regular Knights"},
                        Case{5, 1, 4, u"Veteran Knights"}, Case{0, 2, 4, u"Elite Knights"}, Case{0, 3, 4, u"Knights"},
                        Case{5, 1, 1, u"Knights"}}) {
    m_troop.experience = c.experience;
    m_troop.upgradeLevel = c.level;
    m_facts.levels = c.levels;
    m_hint.Reset();
    ASSERT_TRUE(m_hint.BuildTroopHint(&m_troop));
    EXPECT_EQ(Heading(), c.heading) << c.experience << " " << c.level << " " << c.levels;
  }
}

TEST_F(ObjectHintTest, DebugModeAddsTheTroopsInnerFigures) {
  g_Kernel->GetEngineCfg().m_debugMode.SetValue("1");
  m_troop.strength = 9;
  ASSERT_TRUE(m_hint.BuildTroopHint(&m_troop));
  const Texts_ texts = Texts();
  // The seven usual lines come first and the three debug lines follow, so the indices from 7 on
  // are the added ones.
  ASSERT_EQ(texts.size(), 10u);
  EXPECT_EQ(texts[7], u"Strength: 9");
  EXPECT_EQ(texts[8], u"AttackDelay: 0");
  EXPECT_EQ(texts[9], u"Speed: 0");
}

TEST_F(ObjectHintTest, ACivilianListsItsItemsAndNoFigures) {
  m_troop.modelNum = kPeasantModel;
  m_troop.maxLife = 0;
  // The items lie on different pages and in slots with gaps. An amount of 1 is not written out,
  // while 3 is added after the name.
  m_troop.itemsPage0[2] = kSword;
  m_troop.amountsPage0[2] = 1;
  m_troop.itemsPage1[0] = kSword;
  m_troop.amountsPage1[0] = 3;
  ASSERT_TRUE(m_hint.BuildTroopHint(&m_troop));
  EXPECT_EQ(Texts(), (Texts_{u"Sword", u"Sword 3"}));
  // lifeValue is still 30, so the percentage must not be divided by the maximum of 0; it stays 0.
  EXPECT_EQ(m_hint.m_LifePercent, 0) << "no maximum life";
}

TEST_F(ObjectHintTest, ATroopMissingFromTheMirrorsGivesNoHint) {
  // With no troop passed in, the hint has to look one up by this number, and no test data has
  // entered it in the mirrors.
  m_hint.m_ObjId = 12345;
  EXPECT_FALSE(m_hint.BuildTroopHint(nullptr));
}

TEST_F(ObjectHintTest, ALairsTimeIsClampedAndAManaPoolIsNoLair) {
  // The line shows the full time less the timer, held between 0 and 30: 30 - 40 = -10 becomes 0,
  // and 30 + 5 = 35 becomes 30 for the next lair.
  AddLair(30, kLairModel, 40);
  AddLair(31, kLairModel, -5);
  AddLair(32, kPoolModel, 0);
  m_facts.perks = {PERK_LAIR_EXPERT, PERK_NODE_MASTER};
  m_hint.m_ObjId = 30;
  ASSERT_TRUE(m_hint.BuildLairHint());
  EXPECT_EQ(Texts(), (Texts_{u"4/9", u"2/5", u"1/3", u"0/30"}));
  m_hint.Reset();
  m_hint.m_ObjId = 31;
  ASSERT_TRUE(m_hint.BuildLairHint());
  EXPECT_EQ(Texts().back(), u"30/30");
  m_hint.Reset();
  m_hint.m_ObjId = 32;
  ASSERT_TRUE(m_hint.BuildLairHint());
  EXPECT_EQ(Texts(), Texts_{u"1/3"}) << "the mana pool's defenders only";
}

TEST_F(ObjectHintTest, ChestsNameTheirContent) {
  CChestInfoPacket chest;
  chest.hdr.ObjID = 40;
  chest.State = 5;
  chest.ModelNum = kGoldChest;
  m_game.GetMirrors().ApplyChestInfo(chest);
  // The packet is reused, so the sword chest also has State 5; its heading still shows no number,
  // as that belongs to gold.
  chest.hdr.ObjID = 41;
  chest.ModelNum = kSwordChest;
  m_game.GetMirrors().ApplyChestInfo(chest);
  m_hint.m_ObjId = 40;
  ASSERT_TRUE(m_hint.BuildChestHint());
  EXPECT_EQ(Heading(), u"Gold(5)");
  EXPECT_TRUE(m_hint.m_Lines.empty());
  EXPECT_FLOAT_EQ(m_hint.Measure().y, 0.0f + 27.0f) << "no text measured, no picture: the margins and -3";
  m_hint.Reset();
  m_hint.m_ObjId = 41;
  ASSERT_TRUE(m_hint.BuildChestHint());
  EXPECT_EQ(Heading(), u"Sword");
}

TEST_F(ObjectHintTest, HalfWidthLinesShareARowAndFullWidthOnesTakeTheirOwn) {
  HintLine half, full;
  full.fullWidth = true;
  m_hint.m_Lines = {half, half, half, full, half};
  const std::vector<ObjectHintWnd::Cell> cells = m_hint.PlaceLines();
  // The third half line is alone in row 1, because the full one cannot use the free column beside
  // it and opens row 2. The last half line then starts row 3 instead of joining the full one.
  const int32_t expected[][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 2}, {0, 3}};
  ASSERT_EQ(cells.size(), 5u);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(cells[i].column, expected[i][0]) << i;
    EXPECT_EQ(cells[i].row, expected[i][1]) << i;
  }
}

TEST_F(ObjectHintTest, TheHintKeyShowsTheLabelsTroopAndItsReleaseHidesIt) {
  m_game.SetDefaultBindings();
  GameMode = GS_GAME;
  // The lookup returns the troop for any cursor position, so the key alone decides whether the
  // hint shows.
  m_hint.SetLabelLookup([this](const CVector2&) { return &m_troop; });
  m_hint.Update();
  EXPECT_FALSE(m_hint.IsShown());
  m_game.SetImpulseState(ObjectHintWnd::kHintImpulse, 1, 0, 0);
  m_hint.Update();
  EXPECT_TRUE(m_hint.IsShown());
  // Showing takes the cursor away and enters the hint in the game's window list. The release below
  // must undo both, and also forget the kind of object.
  EXPECT_EQ(m_game.m_showCursor, 0);
  EXPECT_EQ(m_game.GetGameWindows().Windows().size(), 1u);
  m_game.ClearImpulse(ObjectHintWnd::kHintImpulse);
  m_hint.Update();
  EXPECT_FALSE(m_hint.IsShown());
  EXPECT_EQ(m_game.m_showCursor, 1);
  EXPECT_TRUE(m_game.GetGameWindows().Windows().empty());
  EXPECT_EQ(m_hint.m_Kind, ObjectHintWnd::KIND_NONE);
}

}  // namespace
