// Experience gained through "cur_exp" modifiers, and perks bought with it.

#include "PlayerFixture.h"
#include "Server/net/NetSettings.h"
#include "Server/gameserver/XmlFixture.h"
#include "support/EngineTest.h"

namespace {

// Checks how a mage's experience rises and falls and how perks are bought with it, by driving a
// real player and reading back its fields and queued packets. ExperienceTest fixes the rule
// numbers first and feeds gains through ApplyModifier, so the expected values follow from 100,
// 0.75 and 2. PerkTest holds one perk that costs 25 and adds 10 to maxmana, and empties the packet
// queue after setup so that later packets belong to the step under test. LoadedPerkTest builds on
// it to follow a perk from loading to SendState.
class ExperienceTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    GameRules& rules = Container().m_GameRules;
    rules.ExpEqaulValue = 100.0f;
    rules.HardGameComplexityMult = 0.75f;
    rules.MultiplayerExpMult = 2.0f;
    player = CreatePlainPlayer();
    player->SetProfile(&profile);
  }

  void Gain(float amount) {
    GModifier modifier;
    // The amount is cut to a whole number, so a fractional gain would lose its fraction before the
    // modifier sees it.
    modifier.Set("cur_exp", MO_ADD, GAIParam(static_cast<int32_t>(amount)));
    player->ApplyModifier(modifier);
  }

  GProfile profile;
  GPlayer* player = nullptr;
};

// Cur_Score holds the plain sum, and Cur_Exp here is the square root of that sum times 100: 400
// gives 200 and 500 gives 223.6068. The second gain is not converted on its own, which would give
// 200 + 100.
TEST_F(ExperienceTest, ASingleMageEarnsInFullUpToTheEqualValueAndLessBeyondIt) {
  profile.m_GameComplexity = 1;
  Gain(400.0f);
  EXPECT_NEAR(player->Cur_Exp, 200.0f, 1e-3f);
  EXPECT_NEAR(player->Cur_Score, 400.0f, 1e-3f);
  Gain(100.0f);
  EXPECT_NEAR(player->Cur_Exp, 223.6068f, 1e-3f);
  EXPECT_NEAR(player->Cur_Score, 500.0f, 1e-3f);
}

TEST_F(ExperienceTest, TheHardGameAndThePersonalMultiplierScaleTheGain) {
  player->Exp_Mult = 2.0f;
  Gain(40.0f);
  EXPECT_NEAR(player->Cur_Exp, 60.0f, 1e-3f) << "40 x 2 x 0.75";
  // Without a profile the 0.75 still applies: -20 x 2 x 0.75 is -30, which takes the score from 60
  // to 30.
  player->SetProfile(nullptr);
  Gain(-20.0f);
  EXPECT_NEAR(player->Cur_Score, 30.0f, 1e-3f) << "a loss passes through the same steps";
}

TEST_F(ExperienceTest, ANetworkGameCreditsEveryGainInFull) {
  NetSettings settings;
  settings.defaultPort = 0;
  settings.broadcastPort = 0;
  SmartNetManager host(settings);
  ASSERT_TRUE(host.Start(SmartNetManager::MODE_HOST));
  SmartNetManager* local = SmartNetManager::g_NetManager;
  // The swap comes after the ASSERT, which returns at once on failure, and is undone before host
  // leaves scope; otherwise the global would point at a destroyed object.
  SmartNetManager::g_NetManager = &host;
  // Complexity 1 spares the mage the 0.75 in a single game; here the factor applies all the same,
  // with the 2 on top.
  profile.m_GameComplexity = 1;
  Gain(400.0f);
  const float first = player->Cur_Exp;
  Gain(100.0f);
  SmartNetManager::g_NetManager = local;
  EXPECT_NEAR(first, 400.0f * 2.0f * 0.75f, 1e-3f);
  EXPECT_NEAR(player->Cur_Exp, 500.0f * 2.0f * 0.75f, 1e-3f);
}

class PerkTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    perk.ID = 3;
    perk.xp = 25;
    perk.Name = "Toughness";
    GPerkClassEntry entry;
    GModifier more;
    more.Set("maxmana", MO_ADD, GAIParam(10));
    entry.Modifiers.push_back(more);
    perk.entries["GPlayer"] = entry;
    player = CreatePlainPlayer();
    TakePackets();
  }

  GPerk perk;
  GPlayer* player = nullptr;
};

TEST_F(PerkTest, APerkCostingAllTheExperienceIsBoughtAndApplied) {
  player->Cur_Exp = 25.0f;
  EXPECT_TRUE(player->AddPerk(perk, true));
  EXPECT_FLOAT_EQ(player->Cur_Exp, 0.0f);
  EXPECT_FLOAT_EQ(player->MaxMana, 110.0f);
  const auto perks = TakePackets(SRV_CMD_GOT_PERK);
  ASSERT_EQ(perks.size(), 1u);
  EXPECT_EQ(perks[0].ObjID, player->m_ObjID);
  EXPECT_EQ(+perks[0].As<CPerkInfoPacket>().Perk, 3);
  EXPECT_FALSE(player->AddPerk(perk, false)) << "an owned perk is not bought again";
  // Refusing an owned perk is silent: not even a message box is queued.
  EXPECT_TRUE(TakePackets().empty());
}

TEST_F(PerkTest, APerkCostingMoreThanThereIsAnswersWithMessageBox9906) {
  player->Cur_Exp = 24.0f;
  EXPECT_FALSE(player->AddPerk(perk, true));
  EXPECT_FLOAT_EQ(player->Cur_Exp, 24.0f);
  EXPECT_FLOAT_EQ(player->MaxMana, 100.0f);
  EXPECT_TRUE(player->GetPerks().empty());
  const auto boxes = TakePackets(SRV_CMD_MBX);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(+boxes[0].As<CTownQuestInfoPacket>().QuestID, GPlayer::kTextNoExperience);
}

TEST_F(PerkTest, ThePerksPropertyTakesTheTablesPerksWithoutChargingAndListsTheOwnedIds) {
  EXPECT_EQ(player->GetProperty("Perks").ToString(), CStr(""));
  XmlFixture table(R"(<Properties><Perk Name="Toughness" ID="3" xp="25"/><Perk Name="Spy" ID="7" xp="40"/></Properties>)");
  Container().m_Perks.LoadFromXML(table.Document(), table.Root());
  // Cleared first, so that the last check shows this path does not raise it.
  player->m_RebuildPending = false;
  player->SetProperty("Perks", GAIParam(CStr("3 9 7 3")));
  EXPECT_EQ(player->GetProperty("Perks").ToString(), CStr("3 7")) << "9 has no perk; 3 is owned once";
  EXPECT_FLOAT_EQ(player->MaxMana, 100.0f) << "no modifier on this path";
  const auto perks = TakePackets(SRV_CMD_GOT_PERK);
  ASSERT_EQ(perks.size(), 2u);
  // A perk taken through the property is announced with -1 as the object id, where a bought one
  // carries the player's.
  EXPECT_EQ(perks[0].ObjID, -1);
  EXPECT_EQ(+perks[1].As<CPerkInfoPacket>().Perk, 7);
  EXPECT_FALSE(player->m_RebuildPending);
}

// Both cases end at 6 for different reasons. The first reads an mpr of 6 that includes the perk's
// + 1 and would reach 7 if it were added again; the second starts from the mage's 5 and needs the
// + 1.
struct LoadedPerkCase {
  int32_t SceneVersion;
  const char* Element;
  float Mpr;
};

class LoadedPerkTest : public PerkTest, public ::testing::WithParamInterface<LoadedPerkCase> {};

// A saved mage's values hold its perks' modifiers already; a level file's mage gets them at the
// first send. Either way the perk goes to the client then, once.
TEST_P(LoadedPerkTest, PerksSetWhileLoadingWaitForTheFirstSendAndActOnce) {
  XmlFixture table(R"(<Properties><Perk Name="Spy" ID="7" xp="40"><Action TargetClass="GPlayer" mpr="+ 1"/></Perk></Properties>)");
  Container().m_Perks.LoadFromXML(table.Document(), table.Root());
  // Sends what creation left pending, so the flag and packets checked below come from the load.
  player->SendState();
  TakePackets();
  Container().m_SceneVersion = GetParam().SceneVersion;
  XmlFixture saved(GetParam().Element);
  player->m_Loading = true;
  player->LoadFromXML(saved.Document(), saved.Root());
  player->m_Loading = false;
  EXPECT_TRUE(TakePackets(SRV_CMD_GOT_PERK).empty());
  EXPECT_TRUE(player->m_RebuildPending);
  player->SendState();
  EXPECT_FLOAT_EQ(player->mpr, GetParam().Mpr);
  EXPECT_EQ(TakePackets(SRV_CMD_GOT_PERK).size(), 1u);
  player->SendState();
  EXPECT_FLOAT_EQ(player->mpr, GetParam().Mpr) << "applied once";
  EXPECT_TRUE(player->AddPerkByName("Spy") == false) << "owned already";
}

INSTANTIATE_TEST_SUITE_P(Files, LoadedPerkTest,
                         ::testing::Values(LoadedPerkCase{2, R"(<object mpr="6" Perks="7"/>)", 6.0f},
                                           LoadedPerkCase{0, R"(<object Perks="7"/>)", 6.0f}));

// A perk that could not act on the mage is not sold: nothing is paid and nothing is owned.
TEST_F(PerkTest, APerkWhoseLimitationsTheMageFailsIsRefusedBeforeAnythingIsPaid) {
  GPerkLimitation rank;
  rank.PropertyName = "School_Rank";
  rank.Value = GAIParam(5);
  // Joins the entry that already holds the maxmana modifier. The rank has to reach 5, and equality
  // is enough, as the second purchase shows.
  perk.entries["GPlayer"].Limitations.push_back(rank);
  player->Cur_Exp = 100.0f;
  testing_support::LogCapture log;
  EXPECT_FALSE(player->AddPerk(perk, true));
  EXPECT_FLOAT_EQ(player->Cur_Exp, 100.0f);
  EXPECT_TRUE(player->GetPerks().empty());
  EXPECT_TRUE(TakePackets(SRV_CMD_GOT_PERK).empty());
  EXPECT_TRUE(log.Contains("Toughness"));
  player->School_Rank = 5;
  EXPECT_TRUE(player->AddPerk(perk, true));
  EXPECT_FLOAT_EQ(player->MaxMana, 110.0f);
}

}  // namespace
