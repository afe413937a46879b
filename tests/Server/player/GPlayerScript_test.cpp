// The player's script methods and the statistics scripts it runs.

#include "../../engine/script/ScriptTestSupport.h"
#include "PlayerFixture.h"
#include "Server/gameserver/XmlFixture.h"
#include "script/ScriptError.h"
#include "support/EngineTest.h"

namespace {

// Puts a script server of its own into the kernel for the length of each test and registers the
// player, so that chunks can call it as P. Names set by one chunk stay for the next, so a test can
// define a function first and let the player call it later.
class PlayerScriptTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    m_script = script_test::NewServer();
    ASSERT_EQ(m_script->init(), SCRIPT_SUCCESS);
    // Kept so that TearDown can give the kernel back the server it had.
    m_previous = g_Kernel->m_scriptServer;
    g_Kernel->m_scriptServer = m_script;
    GStatSkill skill;
    skill.expcost = "PriceOfStrength";
    GStatSkill broken;
    broken.expcost = "NoSuchFunction";
    GStatSkill free;
    // Statistics 0 and 3 name the same function, 1 names one that does not exist, and 2 names
    // none. The rules are in place before the player is created.
    Container().m_GameRules.PlayerStats = {skill, broken, free, skill};
    player = CreatePlainPlayer();
    g_Kernel->RegisterObject(player, "TestPlayer");
    ASSERT_EQ(Run("P = GET_GLOBAL_OBJECT('TestPlayer')"), SCRIPT_SUCCESS);
  }

  void TearDown() override {
    // The player leaves the kernel first, and the server is deleted only once the kernel no longer
    // points at it.
    g_Kernel->UnregisterObject("TestPlayer");
    g_Kernel->m_scriptServer = m_previous;
    script_test::DeleteServer(m_script);
    PlayerTest::TearDown();
  }

  int32_t Run(const std::string& text) { return script_test::RunChunk(m_script, text); }

  vokScriptServer* m_script = nullptr;
  vokScriptServer* m_previous = nullptr;
  GPlayer* player = nullptr;
};

TEST_F(PlayerScriptTest, TheFirstSendPricesEveryStatisticAndLogsAFailingScript) {
  // The function counts its calls to choose the index: the first prices statistic 0 at 101 and the
  // second prices 3 at 102. The failing script between them does not stop the second call.
  ASSERT_EQ(Run("calls = 0\nfunction PriceOfStrength(p) calls = calls + 1; p:StatCost(calls * 3 - 3, 100 + calls) end"),
            SCRIPT_SUCCESS);
  testing_support::LogCapture log;
  player->SendState();
  EXPECT_EQ(player->GetStatCosts(), (std::vector<int32_t>{101, 0, 0, 102})) << "both named scripts ran";
  EXPECT_EQ(TakePackets(SRV_CMD_PLAYER_STATCOST).size(), 2u);
  EXPECT_TRUE(log.Contains("NoSuchFunction"));
  player->SendState();
  EXPECT_TRUE(TakePackets(SRV_CMD_PLAYER_STATCOST).empty()) << "only the first send runs them";
}

TEST_F(PlayerScriptTest, ABoughtStatisticRunsItsScriptsWithThePlayerQueuesTheRestAndPaysDespiteAFailure) {
  ASSERT_EQ(Run("function Strengthen(p) p:StatCost(1, 77) end"), SCRIPT_SUCCESS);
  GStatSkill bought;
  // One function that works, one that does not exist and one empty name, in this order ahead of
  // the plain modifier, so a failure has something after it that it could stop.
  for (const char* function : {"Strengthen", "NoSuchFunction", ""}) {
    GModifier script;
    script.Set("script", MO_SET, GAIParam(CStr(function)));
    bought.Modifiers.push_back(script);
  }
  GModifier more;
  more.Set("maxmana", MO_ADD, GAIParam(10));
  bought.Modifiers.push_back(more);
  Container().m_GameRules.PlayerStats[0] = bought;
  player->SetStatCost(0, 10);
  // Exactly the price of 10, the edge at which the purchase still goes through.
  player->Cur_Exp = 10.0f;
  CClientPacket packet;
  // With no other field set, the purchase goes to statistic 0.
  packet.hdr.Command = CNT_CMD_BUYSTATS;
  testing_support::LogCapture log;
  player->HandleClientCommand(packet);
  EXPECT_EQ(player->GetStatCosts()[1], 77);
  EXPECT_TRUE(log.Contains("NoSuchFunction"));
  EXPECT_FLOAT_EQ(player->Cur_Exp, 0.0f) << "a cost of all the experience is paid";
  // The scripts ran during the purchase, but the maxmana modifier waits for this call, which takes
  // 100 to 110.
  player->ApplyModifiers();
  EXPECT_FLOAT_EQ(player->MaxMana, 110.0f);
}

TEST_F(PlayerScriptTest, TheProfileHooksAnswerFalseWithoutAProfile) {
  const auto result = script_test::EvalIn(m_script, "P:ApplyProfile('Greenvale', 1), P:SaveProfile('Greenvale', 0)");
  ASSERT_EQ(result.size(), 2u);
  EXPECT_FALSE(result[0].GetBool());
  EXPECT_FALSE(result[1].GetBool());
  // A number in place of the level name is not answered with false; it ends the chunk with an
  // error.
  EXPECT_NE(Run("P:ApplyProfile(3)"), SCRIPT_SUCCESS) << "a level name is needed";
}

TEST_F(PlayerScriptTest, PerksAreBoughtByNameAndTheProfileAnswersOnlyWhenSet) {
  XmlFixture table(R"(<Properties><Perk Name="Insight" ID="5" xp="10"/></Properties>)");
  Container().m_Perks.LoadFromXML(table.Document(), table.Root());
  player->Cur_Exp = 15.0f;
  // Scripts see true as 1 and false as nil.
  const auto result = script_test::EvalIn(m_script, "P:AddPerkByName('Insight'), P:AddPerkByName('insight') == nil, "
                                                   "P:GetProfileGameComplexity(), P:GetProfileObjCount()");
  ASSERT_EQ(result.size(), 4u);
  EXPECT_FLOAT_EQ(result[0].GetFloat(), 1.0f);
  // Insight costs 10 of the 15. The second call, with a small first letter, finds no perk and
  // takes nothing.
  EXPECT_FLOAT_EQ(player->Cur_Exp, 5.0f);
  EXPECT_TRUE(result[1].GetBool()) << "names are exact";
  EXPECT_EQ(static_cast<int32_t>(result[2].GetFloat()), 0) << "no profile";
  EXPECT_EQ(static_cast<int32_t>(result[3].GetFloat()), 0);
  GProfile profile;
  profile.m_GameComplexity = 1;
  player->SetProfile(&profile);
  EXPECT_EQ(static_cast<int32_t>(script_test::EvalIn(m_script, "P:GetProfileGameComplexity()")[0].GetFloat()), 1);
  // Detached before the local profile goes out of scope, so the player is not left pointing at it.
  player->SetProfile(nullptr);
  EXPECT_NE(Run("P:StatCost('x')"), SCRIPT_SUCCESS) << "a wrong argument ends the script";
}

}  // namespace
