/*
 * Checks how GameRules gets its figures. Building one already settles the six net figures from the
 * configured net quality, the net manager's mode and the net debug setting; LoadFromXML then lays
 * the attributes of a properties document over the defaults. The loading tests feed it small
 * inline documents, while the net tests build a new object after each change of setting and
 * compare the six figures as one value. The config and SmartNetManager::g_NetManager are
 * process-wide, so the net tests depend on what is set there.
 */
#include "Server/gameserver/GameRules.h"

#include <gtest/gtest.h>

#include <memory>

#include "ConfigValues.h"
#include "Server/net/SmartNetManager.h"
#include "Server/support/StubServerEngine.h"
#include "XmlFixture.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "support/EngineTest.h"

namespace {

using testing_support::LogCapture;

// Figures, kBest and kWorst fill this by position, so the member order must not change alone.
struct NetFigures {
  int32_t Troop, Town, Lair, Sequence, Near, Far;
  bool operator==(const NetFigures&) const = default;
};

NetFigures Figures(const GameRules& rules) {
  return {rules.NetTroopDelay, rules.NetTownDelay, rules.NetLairDelay,
          rules.NetSequenceSize, rules.NetNearDist, rules.NetFarDist};
}

// A better quality means shorter delays but a longer sequence and larger distances, so the figures
// move in opposite directions.
constexpr NetFigures kBest{500, 1000, 1000, 50000, 2000, 4000};
constexpr NetFigures kWorst{3000, 5000, 5000, 3000, 500, 1500};

// googletest finds this by argument-dependent lookup and prints the numbers when a comparison
// fails.
void PrintTo(const NetFigures& f, std::ostream* out) {
  *out << f.Troop << " " << f.Town << " " << f.Lair << " " << f.Sequence << " " << f.Near << " " << f.Far;
}

std::unique_ptr<GameRules> LoadedRules(const std::string& properties) {
  // The document goes away on return, so a test sees just what the rules took over from it.
  XmlFixture xml(properties);
  auto rules = std::make_unique<GameRules>();
  rules->LoadFromXML(xml.Document(), xml.Root());
  return rules;
}

TEST(GameRules, EveryMissingChildKeepsTheDefaults) {
  // Mult has no attributes, TTLs has one that sets none of the checked figures, and the other
  // children are absent; each case must leave the defaults.
  const auto loaded = LoadedRules("<Properties><Mult /><TTLs Other=\"3\" /></Properties>");
  const GameRules& rules = *loaded;
  EXPECT_EQ(rules.m_ModelNum, -1);
  EXPECT_EQ(rules.PassValueToUnit, 96);
  EXPECT_EQ(rules.Corpse, 20.0f);
  EXPECT_EQ(rules.DeletedUnit, 1.0f);
  EXPECT_EQ(rules.ResourceHarvest, 8.0f);
  EXPECT_EQ(rules.HPDeltaToGibbed, 20.0f);
  EXPECT_EQ(rules.PoisonedMult, 1.0f);
  EXPECT_EQ(rules.SlowedMult, 0.5f);
  EXPECT_EQ(rules.VampireMult, 0.33f);
  EXPECT_EQ(rules.ManaTricklingMult, 0.1f);
  EXPECT_EQ(rules.UpgradeMult, 0.25f);
  EXPECT_EQ(rules.VeteranMult, 1.25f);
  EXPECT_EQ(rules.EliteMult, 1.5f);
  EXPECT_FLOAT_EQ(rules.TroopPriceMult, 0.16666667f);
  EXPECT_EQ(rules.HardGameComplexityMult, 0.75f);
  EXPECT_EQ(rules.ExpEqaulValue, 500000.0f);
  EXPECT_EQ(rules.MultiplayerExpMult, 2.0f);
  for (const EffectRef& effect : rules.Effects) {
    EXPECT_EQ(effect.EffectId, -1);
    EXPECT_EQ(effect.TimeOut, 1.0f);
    EXPECT_EQ(effect.Flags, 0);
  }
  EXPECT_TRUE(rules.PlayerStats.empty());
  EXPECT_EQ(rules.SpellCost, std::vector<int32_t>(5, 0));
  EXPECT_EQ(rules.Mpr, 0.0f);
  EXPECT_EQ(rules.Leadership, 0);
}

TEST(GameRules, ReadsEveryChild) {
  StubServerEngine engine;
  // The position in this list gives the id: scorch is kSpriteBase + 0 and blood kSpriteBase + 1.
  engine.Sprites = {"scorch", "blood"};
  const auto loaded = LoadedRules(
      "<Properties>"
      "<PassMapNorm PassValueToUnit=\"128\" />"
      "<TTLs Corpse=\"30\" HPDeltaToGibbed=\"15\" DeletedUnit=\"2\" ResourceHarvest=\"4\" />"
      "<Mult PoisonedMult=\"2\" EnemyMult=\"1.5\" OwnMult=\"0.5\" TroopPriceMult=\"0.2\" ExpEqaulValue=\"1000\" />"
      "<Effects Blood=\"blood 2 L\" Gibs=\"scorch\" />"
      "<SpellCost expcost=\"10, 20,30 40\" />"
      "<StatsUpgrade Mpr=\"0.5\" Mana=\"10\" UnitsSkill=\"0.1\" Leadership=\"3\" />"
      "</Properties>");
  const GameRules& rules = *loaded;
  EXPECT_EQ(rules.PassValueToUnit, 128);
  EXPECT_EQ(rules.Corpse, 30.0f);
  EXPECT_EQ(rules.HPDeltaToGibbed, 15.0f);
  EXPECT_EQ(rules.DeletedUnit, 2.0f);
  EXPECT_EQ(rules.ResourceHarvest, 4.0f);
  EXPECT_EQ(rules.PoisonedMult, 2.0f);
  EXPECT_EQ(rules.EnemyMult, 1.5f);
  EXPECT_EQ(rules.OwnMult, 0.5f);
  EXPECT_EQ(rules.TroopPriceMult, 0.2f);
  EXPECT_EQ(rules.ExpEqaulValue, 1000.0f);
  // Not among the Mult attributes above, so it keeps its default although its siblings were read.
  EXPECT_EQ(rules.VeteranMult, 1.25f);
  const EffectRef& blood = rules.Effects[GameRules::EFFECT_BLOOD];
  EXPECT_EQ(blood.EffectId, ServerEngineServices::kSpriteBase + 1);
  EXPECT_EQ(blood.TimeOut, 2.0f);
  EXPECT_EQ(blood.Flags, EffectRef::FLAG_L);
  EXPECT_EQ(rules.Effects[GameRules::EFFECT_GIBS].EffectId, ServerEngineServices::kSpriteBase);
  // An effect named without a time gets 0, not the 1 that an unnamed effect keeps.
  EXPECT_EQ(rules.Effects[GameRules::EFFECT_GIBS].TimeOut, 0.0f);
  EXPECT_EQ(rules.Effects[GameRules::EFFECT_LEVEL_UP].EffectId, -1);
  // A comma, a blank or both separate two costs, and the list replaces the five default zeros:
  // four costs leave four entries.
  EXPECT_EQ(rules.SpellCost, (std::vector<int32_t>{10, 20, 30, 40}));
  EXPECT_EQ(rules.Mpr, 0.5f);
  EXPECT_EQ(rules.Mana, 10.0f);
  EXPECT_EQ(rules.UnitsSkill, 0.1f);
  EXPECT_EQ(rules.Leadership, 3);
}

TEST(GameRules, SlowedUnitsKeepATenthOfTheirSpeedAtLeast) {
  // Zero, tiny and negative multipliers are replaced by 0.1, which is no lower bound: 0.0005
  // becomes 0.1, yet 0.002 stays 0.002.
  const std::pair<const char*, float> cases[] = {{"0", 0.1f}, {"0.0005", 0.1f}, {"-3", 0.1f}, {"0.002", 0.002f}};
  for (const auto& [text, expected] : cases) {
    const auto rules = LoadedRules(std::string("<Properties><Mult SlowedMult=\"") + text + "\" /></Properties>");
    EXPECT_EQ(rules->SlowedMult, expected) << text;
  }
}

TEST(GameRules, SkillsKeepTheirCostFunctionAndLowerCasedChangesAndAppend) {
  // expcost stands first in one skill and last in the other; in both places it goes to its own
  // field and makes no modifier.
  XmlFixture xml(
      "<Properties><PlayerStats>"
      "<skill expcost=\"A\" hp=\"+5\" />"
      "<skill HP=\"- 1\" Mana=\"* 2\" expcost=\"B\" />"
      "</PlayerStats></Properties>");
  GameRules rules;
  rules.LoadFromXML(xml.Document(), xml.Root());
  ASSERT_EQ(rules.PlayerStats.size(), 2u);
  EXPECT_EQ(rules.PlayerStats[0].expcost, CStr("A"));
  ASSERT_EQ(rules.PlayerStats[0].Modifiers.size(), 1u);
  EXPECT_EQ(rules.PlayerStats[0].Modifiers[0].PropertyName, CStr("hp"));
  EXPECT_EQ(rules.PlayerStats[1].expcost, CStr("B"));
  ASSERT_EQ(rules.PlayerStats[1].Modifiers.size(), 2u);
  EXPECT_EQ(rules.PlayerStats[1].Modifiers[0].PropertyName, CStr("hp"));
  EXPECT_EQ(rules.PlayerStats[1].Modifiers[1].PropertyName, CStr("mana"));
  // Loading does not clear the list, so a second pass over the same document makes 2 + 2 = 4
  // skills.
  rules.LoadFromXML(xml.Document(), xml.Root());
  EXPECT_EQ(rules.PlayerStats.size(), 4u);
}

// A skill step is a modifier ready to apply: its text gives the operation and the value.
TEST(GameRules, SkillChangesApplyAsTheirTextSays) {
  struct Case {
    const char* text;
    int32_t operation;
    float after;  // applied to 10 with base 10; * and / add and take a share of the base
  };
  // The blank decides: "-5" is a signed number to add, 10 + (-5) = 5, while "- 3" is a
  // subtraction, 10 - 3 = 7. With base 10, "* 0.5" gives 10 + 5 = 15 and "/ 0.2" gives 10 - 2 = 8.
  const Case cases[] = {{"5", MO_ADD, 15.0f},   {"-5", MO_ADD, 5.0f},  {"- 3", MO_SUB, 7.0f},
                        {"* 0.5", MO_MULT, 15.0f}, {"/ 0.2", MO_DIV, 8.0f}, {"= 4", MO_SET, 4.0f}};
  for (const Case& c : cases) {
    XmlFixture xml(std::string("<Properties><PlayerStats><skill maxHP=\"") + c.text +
                   "\" /></PlayerStats></Properties>");
    GameRules rules;
    rules.LoadFromXML(xml.Document(), xml.Root());
    ASSERT_EQ(rules.PlayerStats.size(), 1u) << c.text;
    ASSERT_EQ(rules.PlayerStats[0].Modifiers.size(), 1u) << c.text;
    const GModifier& change = rules.PlayerStats[0].Modifiers[0];
    EXPECT_EQ(change.PropertyName, CStr("maxhp")) << c.text;
    EXPECT_EQ(change.Operation, c.operation) << c.text;
    float value = 10.0f;
    change.ApplyToFloat(value, 10.0f);
    EXPECT_FLOAT_EQ(value, c.after) << c.text;
  }
}

TEST(GameRules, NetQualitySpansTheConfiguredFigures) {
  EngineCfg& cfg = g_Kernel->GetEngineCfg();
  // A manager in local mode would override the quality, so none may be left from another test.
  ASSERT_EQ(SmartNetManager::g_NetManager, nullptr);
  {
    ConfigValues values{{&cfg.m_netQuality, "1000"}};
    EXPECT_EQ(Figures(GameRules()), kBest);
  }
  {
    ConfigValues values{{&cfg.m_netQuality, "0"}};
    EXPECT_EQ(Figures(GameRules()), kWorst);
  }
  {
    ConfigValues values{{&cfg.m_netQuality, "500"}};
    // Halfway on a scale from 0 to 1000: troop delay 3000 - 2500 / 2 = 1750, sequence 3000 + 47000
    // / 2 = 26500, far distance 1500 + 2500 / 2 = 2750.
    EXPECT_EQ(Figures(GameRules()), (NetFigures{1750, 3000, 3000, 26500, 1250, 2750}));
  }
  // Qualities beyond the scale stay at its ends.
  for (const char* quality : {"5000", "-20"}) {
    ConfigValues values{{&cfg.m_netQuality, quality}};
    EXPECT_EQ(Figures(GameRules()), std::string(quality) == "5000" ? kBest : kWorst) << quality;
  }
}

TEST(GameRules, ALocalGameGetsTheBestFiguresUnlessNetDebugIsOn) {
  EngineCfg& cfg = g_Kernel->GetEngineCfg();
  // The worst quality, so that the best figures can come from the local mode alone.
  ConfigValues values{{&cfg.m_netQuality, "0"}};
  SmartNetManager net;
  ASSERT_TRUE(net.Start(SmartNetManager::MODE_LOCAL));
  SmartNetManager::g_NetManager = &net;
  EXPECT_EQ(Figures(GameRules()), kBest);
  {
    ConfigValues debug{{&cfg.m_netDebug, "1"}};
    EXPECT_EQ(Figures(GameRules()), kWorst);
  }
  // net is a local object, so the global pointer must let go of it before the test ends; without a
  // manager the quality counts again.
  SmartNetManager::g_NetManager = nullptr;
  EXPECT_EQ(Figures(GameRules()), kWorst);
}

TEST(GameRules, SpeedFactorIsTheNormOverTheCellAndACellOfZeroCountsAsTheNorm) {
  GameRules rules;
  // The norm is the default PassValueToUnit of 96: 96 / 192 = 0.5.
  EXPECT_EQ(rules.GetSpeedFactor(192), 0.5f);
  EXPECT_EQ(rules.GetSpeedFactor(96), 1.0f);
  // Both calls with 0 fall under this capture, yet they leave a single line between them.
  LogCapture log;
  EXPECT_EQ(rules.GetSpeedFactor(0), 1.0f);
  EXPECT_EQ(rules.GetSpeedFactor(0), 1.0f);
  EXPECT_EQ(log.Messages().size(), 1u);
}

}  // namespace
