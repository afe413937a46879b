// The mage's model record and the player made from it.

#include "PlayerFixture.h"
#include "Server/gameserver/XmlFixture.h"

namespace {

// Checks how a model element becomes a record and how a player takes its starting values from that
// record. Read() covers the first half alone: it loads the XML and resolves spell names to model
// numbers. The other tests hand a record to AddPlayerModel and create a player from it, then look
// at spell lists, charges, perks and modifiers. The seven spells are added in SetUp, because names
// can be resolved only against models that exist.
class ModelTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // Each spell gets 20, the full charge the later tests expect, and spells[0] to spells[6] stand
    // for A to G.
    for (const char* spell : {"A", "B", "C", "D", "E", "F", "G"}) spells.push_back(AddSpell(spell, 20));
  }

  // The record of a model element, resolved.
  std::unique_ptr<GPlayerModelProperties> Read(const std::string& element) {
    XmlFixture xml(element);
    auto record = std::make_unique<GPlayerModelProperties>();
    record->LoadFromXML(xml.Document(), xml.Root());
    // Until this step the lists hold no usable numbers; the cut to magic_skill is checked on the
    // resolved list.
    record->ResolveModelNames();
    return record;
  }

  std::vector<int32_t> spells;
};

TEST_F(ModelTest, AModelWithoutPropertiesKeepsTheDefaults) {
  const auto record = Read(R"(<Player ModelName="P" Class="GPlayer"/>)");
  EXPECT_EQ(record->PlayerID, 1001);
  EXPECT_FLOAT_EQ(record->mana, 100.0f);
  EXPECT_FLOAT_EQ(record->mpr, 5.0f);
  EXPECT_FLOAT_EQ(record->maxmana, 100.0f);
  EXPECT_EQ(record->lp, 1);
  EXPECT_TRUE(record->MagicList.empty());
  EXPECT_TRUE(record->Spells.empty());
  EXPECT_TRUE(record->Perks.empty());
}

TEST_F(ModelTest, TheQuickBarIsCutToTheMagicSkillAndPerksSplitAtAnySeparator) {
  const auto record = Read(
      R"(<Player><Properties PlayerID="2" magic_skill="2" MagicList="A B C D" Spells="E Nothing F" Perks="3; 7, 9" gold="40"/></Player>)");
  EXPECT_EQ(record->PlayerID, 2);
  EXPECT_EQ(record->MagicList, (std::vector<int32_t>{spells[0], spells[1]}));
  EXPECT_EQ(record->Spells, (std::vector<int32_t>{spells[4], spells[5]})) << "unknown names are left out";
  EXPECT_EQ(record->Perks, (std::vector<int32_t>{3, 7, 9}));
  EXPECT_EQ(record->gold, 40);
  // A missing magic_skill counts as 0 places, so even valid names are dropped.
  EXPECT_TRUE(Read(R"(<Player><Properties MagicList="A B"/></Player>)")->MagicList.empty()) << "no magic_skill, no bar";
}

TEST_F(ModelTest, ThePlayerStartsWithAtMostFiveQuickSpellsAllCharged) {
  auto record = Read(
      R"(<Player><Properties magic_skill="7" quickspell_size="8" MagicList="A B C D E F G" CommonSpells="G" mana="80" mpr="2" school_rank="1" cur_exp="35"/></Player>)");
  // release() gives up the pointer, so the record is no longer the test's to delete. Neither the
  // skill of 7 nor the bar size of 8 limits the seven spells, which leaves the player's own limit
  // of five.
  GPlayer* player = CreatePlayer(AddPlayerModel(record.release()));
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->MagicList.size(), 5u);
  EXPECT_EQ(player->m_QuickCharges, std::vector<float>(5, 20.0f));
  EXPECT_EQ(player->m_QuickMaxCharges, std::vector<float>(5, 20.0f));
  EXPECT_EQ(player->m_CommonCharges, std::vector<float>{20.0f});
  EXPECT_FLOAT_EQ(player->Mana, 80.0f);
  EXPECT_FLOAT_EQ(player->mpr, 2.0f);
  EXPECT_EQ(player->School_Rank, 1);
  EXPECT_FLOAT_EQ(player->Cur_Exp, 35.0f) << "the starting experience";
  EXPECT_EQ(player->GetProperty("MagicList").ToString(), CStr("A B C D E"));
  // The default comes from the model's record, which keeps all seven; only the player's list is
  // cut.
  EXPECT_EQ(player->GetDefaultPropertyByName("MagicList").ToString(), CStr("A B C D E F G"));
}

TEST_F(ModelTest, TheModelsPerksAreOwnedFromTheStartAndAppliedOnceByTheFirstSend) {
  XmlFixture table(R"(<Properties><Perk Name="Toughness" ID="3" xp="25"><Action TargetClass="GPlayer" maxmana="+ 10"/></Perk>)"
                   R"(<Perk Name="Spy" ID="9" xp="40"/></Properties>)");
  // The table has to be filled before the player is made, because the record holds only ids and
  // those without a perk are left out.
  Container().m_Perks.LoadFromXML(table.Document(), table.Root());
  auto* record = new GPlayerModelProperties();
  record->Perks = {3, 7, 9};
  record->PlayerID = 5;
  GPlayer* player = CreatePlayer(AddPlayerModel(record));
  EXPECT_EQ(player->GetProperty("Perks").ToString(), CStr("3 9")) << "7 has no perk";
  EXPECT_EQ(m_server->GetPlayerIds(), std::vector<int32_t>{5});
  TakePackets();
  player->SendState();
  player->SendState();
  // 100 + 10 from perk 3; a second application by the second send would give 120. Likewise two
  // packets are expected, one for each owned perk, and not four.
  EXPECT_FLOAT_EQ(player->MaxMana, 110.0f);
  EXPECT_EQ(player->GetProperty("Perks").ToString(), CStr("3 9"));
  EXPECT_EQ(TakePackets(SRV_CMD_GOT_PERK).size(), 2u);
}

TEST_F(ModelTest, APlayerOfAModelWithoutARecordKeepsItsConstructorValues) {
  GPlayer* player = CreatePlayer(AddModel("Player1", "GPlayer"));
  ASSERT_NE(player, nullptr);
  EXPECT_FLOAT_EQ(player->Mana, 0.0f);
  EXPECT_EQ(player->GetDefaultPropertyByName("Mana").GetKind(), GAIPARAM_UNDEFINE);
  // Even without a record this default has a value, while Mana has none and comes back undefined.
  EXPECT_FLOAT_EQ(player->GetDefaultPropertyByName("ManaFOV").GetFloat(), 50.0f);
}

// The name becomes the test's suffix, so it must be unique and made of letters, digits or
// underscores. The property is the modifier's key, and readBack is the name GetProperty is asked
// for, which may differ in case.
struct ModifierCase {
  const char* name;
  const char* property;
  const char* text;
  const char* readBack;
  float expected;
};

// The model's mana 100, maxmana 100, mpr 5, lp 1, gold 0; the player's values before.
const ModifierCase kModifierCases[] = {
    {"MaxManaAdds", "maxmana", "+ 20", "MaxMana", 120.0f},
    {"MprAddsAMultipleOfTheModels", "mpr", "* 2", "mpr", 15.0f},
    {"LpTruncates", "lp", "+ 2.7", "LP", 3.0f},
    {"GoldSets", "gold", "= 250", "Gold", 250.0f},
    {"CombatSkillTakesBack", "combat_skill", "^ 1", "Combat_Skill", 0.0f},
    {"FlySpeed", "flyspeed", "* 3", "FlySpeed", 4.0f},
    {"ManaFOV", "manafov", "- 10", "ManaFOV", 40.0f},
    {"ExpMult", "exp_mult", "+ 0.5", "Exp_Mult", 1.5f},
};

class PlayerModifierTest : public PlayerTest, public ::testing::WithParamInterface<ModifierCase> {};

// With "* 2" the model's value is multiplied and added to the player's: mpr 5 + 5 x 2 = 15.
// Whole-number properties lose the fraction: lp 1 + 2.7 = 3.7 gives 3.
TEST_P(PlayerModifierTest, AModifierChangesItsProperty) {
  const ModifierCase& c = GetParam();
  GPlayer* player = CreatePlainPlayer();
  // A start other than 0, so that the expected 0 of the combat_skill case shows a change.
  player->Combat_Skill = 4;
  player->AddModifier(c.property, c.text);
  player->ApplyModifiers();
  EXPECT_NEAR(player->GetProperty(c.readBack).GetFloat(), c.expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Player, PlayerModifierTest, ::testing::ValuesIn(kModifierCases),
                         [](const ::testing::TestParamInfo<ModifierCase>& info) { return std::string(info.param.name); });

TEST_F(ModelTest, ShorteningTheBarCutsItsChargesSoANewSpellGetsItsOwn) {
  auto* record = new GPlayerModelProperties();
  record->quickspell_size = 3;
  record->magic_skill = 3;
  record->MagicList = {spells[0], spells[1], spells[2]};
  GPlayer* player = CreatePlayer(AddPlayerModel(record));
  // ApplyModifier acts at once and returns 1 for a property it knows; the unknown one at the end
  // returns 0.
  EXPECT_EQ(player->ApplyModifier([] {
    GModifier modifier;
    modifier.Set("quickspell_size", MO_SET, GAIParam(1));
    return modifier;
  }()), 1);
  EXPECT_EQ(player->MagicList.size(), 1u);
  EXPECT_EQ(player->m_QuickCharges.size(), 1u);
  player->SetProperty("MagicList", GAIParam(CStr("A Nothing")));
  // Unlike the record, the player's list keeps the place of an unknown name as -1.
  EXPECT_EQ(player->MagicList, (std::vector<int32_t>{spells[0], -1}));
  // Had the charges not been cut with the bar, the second place would still show the 20 of spell B
  // instead of 0.
  EXPECT_EQ(player->m_QuickCharges, (std::vector<float>{20.0f, 0.0f})) << "the kept charge stays, a new one is full";
  GModifier unknown;
  unknown.Set("nothing", MO_ADD, GAIParam(1));
  EXPECT_EQ(player->ApplyModifier(unknown), 0);
}

}  // namespace
