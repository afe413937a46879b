// The player's script methods and the statistics scripts it runs.

#include "../../engine/script/ScriptTestSupport.h"
#include "PlayerFixture.h"
#include "Server/gameserver/XmlFixture.h"
#include "script/ScriptError.h"
#include "support/EngineTest.h"

namespace {

class PlayerScriptTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    m_script = script_test::NewServer();
    ASSERT_EQ(m_script->init(), SCRIPT_SUCCESS);
    m_previous = g_Kernel->m_scriptServer;
    g_Kernel->m_scriptServer = m_script;
    GStatSkill skill;
    skill.expcost = "PriceOfStrength";
    GStatSkill broken;
    broken.expcost = "NoSuchFunction";
    GStatSkill free;
    Container().m_GameRules.PlayerStats = {skill, broken, free, skill};
    player = CreatePlainPlayer();
    g_Kernel->RegisterObject(player, "TestPlayer");
    ASSERT_EQ(Run("P = GET_GLOBAL_OBJECT('TestPlayer')"), SCRIPT_SUCCESS);
  }

  void TearDown() override {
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

TEST_F(PlayerScriptTest, PerksAreBoughtByNameAndTheProfileAnswersOnlyWhenSet) {
  XmlFixture table(R"(<Properties><Perk Name="Insight" ID="5" xp="10"/></Properties>)");
  Container().m_Perks.LoadFromXML(table.Document(), table.Root());
  player->Cur_Exp = 15.0f;
  // Scripts see true as 1 and false as nil.
  const auto result = script_test::EvalIn(m_script, "P:AddPerkByName('Insight'), P:AddPerkByName('insight') == nil, "
                                                   "P:GetProfileGameComplexity(), P:GetProfileObjCount()");
  ASSERT_EQ(result.size(), 4u);
  EXPECT_FLOAT_EQ(result[0].GetFloat(), 1.0f);
  EXPECT_FLOAT_EQ(player->Cur_Exp, 5.0f);
  EXPECT_TRUE(result[1].GetBool()) << "names are exact";
  EXPECT_EQ(static_cast<int32_t>(result[2].GetFloat()), 0) << "no profile";
  EXPECT_EQ(static_cast<int32_t>(result[3].GetFloat()), 0);
  GProfile profile;
  profile.m_GameComplexity = 1;
  player->SetProfile(&profile);
  EXPECT_EQ(static_cast<int32_t>(script_test::EvalIn(m_script, "P:GetProfileGameComplexity()")[0].GetFloat()), 1);
  player->SetProfile(nullptr);
  EXPECT_NE(Run("P:StatCost('x')"), SCRIPT_SUCCESS) << "a wrong argument ends the script";
}

}  // namespace
