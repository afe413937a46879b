/*
 * Checks how model text becomes unit records and what the loader does with bad figures. Each test
 * loads its models into the container, fetches a record by name where one is needed, and compares
 * its levels, type mask or combat value. Level 0 comes from Properties, and each Upgrade adds a
 * level that starts from the one before. Several expectations depend on load order, since a
 * model's number is its place in the list.
 */
#include "Server/units/GUnitModelProperties.h"

#include <gtest/gtest.h>

#include "UnitTestSupport.h"
#include "support/EngineTest.h"

namespace {

using testing_support::LogCapture;

class GUnitModelPropertiesTest : public UnitTest {};

TEST_F(GUnitModelPropertiesTest, UpgradesInheritNumbersButNotSpellListsOrLadenModel) {
  LoadModels("<Models>" +
             UnitModel("fire", "", "") +
             "<Unit ModelName=\"guard\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Group=\"GROUP_HOVER\" "
             "Profession=\"PROF_MAGE\" Class=\"GUnit\" Scale=\"1\">"
             "<Properties maxhp=\"50\" WalkSpeed=\"3\" MeleeDamage=\"2 6\" Resist=\"10 20 30\" "
             "MeleeMagicList=\"fire nothing\" BlockedMagic=\"fire\" LadenModelFile=\"soldier_laden\"/>"
             "<Upgrade maxhp=\"80\"/>"
             "<Upgrade ttl=\"5\" BlockedMagic=\"\" Blood=\"blood 2.5\"/></Unit></Models>");
  const GUnitModelProperties* guard = Record("guard");
  ASSERT_NE(guard, nullptr);
  ASSERT_EQ(guard->GetLevelCount(), 3);
  // One bit each for type, group and profession. 0x4 is the bit of TYPE_MAN, which the model
  // without properties below has alone.
  EXPECT_EQ(guard->m_TypeMask, 0x4u | 0x1000u | 0x80000u);
  const GUnitLevelProperties& first = guard->GetLevel(0);
  const GUnitLevelProperties& second = guard->GetLevel(1);
  const GUnitLevelProperties& third = guard->GetLevel(2);
  EXPECT_FLOAT_EQ(first.maxhp, 50.0f);
  EXPECT_FLOAT_EQ(second.maxhp, 80.0f);
  EXPECT_FLOAT_EQ(second.WalkSpeed, 3.0f);
  EXPECT_FLOAT_EQ(second.MeleeDamage[1], 6.0f);
  EXPECT_FLOAT_EQ(third.Resist.z, 30.0f);
  // The fire model is loaded first and so has number 0. The name nothing belongs to no model and
  // is left out of the list.
  EXPECT_EQ(first.MeleeMagic.Models, std::vector<int32_t>{0});
  EXPECT_TRUE(second.MeleeMagic.Models.empty());
  // Unlike MeleeMagicList, the blocked spells do pass on to the next level.
  EXPECT_EQ(second.BlockedMagic.Models, std::vector<int32_t>{0});
  EXPECT_EQ(third.BlockedMagic.Models, std::vector<int32_t>{0});
  EXPECT_NE(first.LadenEngineModel, -1);
  // -1 means no laden model: the second level does not take over the first one's.
  EXPECT_EQ(second.LadenEngineModel, -1);
  EXPECT_FALSE(first.LifeLimited);
  EXPECT_FALSE(second.LifeLimited);
  // Giving a ttl is what limits the life, so the two levels without one stay unlimited.
  EXPECT_TRUE(third.LifeLimited);
  EXPECT_FLOAT_EQ(third.ttl, 5.0f);
  // Blood belongs to the whole record and not to a level, though the text gives it in the last
  // Upgrade.
  EXPECT_FLOAT_EQ(guard->Blood.TimeOut, 2.5f);
}

TEST_F(GUnitModelPropertiesTest, ModelWithoutPropertiesKeepsOneDefaultLevel) {
  LoadModels("<Models><Unit ModelName=\"plain\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GUnit\" Scale=\"1\"/>"
             "</Models>");
  const GUnitModelProperties* plain = Record("plain");
  ASSERT_NE(plain, nullptr);
  ASSERT_EQ(plain->GetLevelCount(), 1);
  EXPECT_FLOAT_EQ(plain->GetLevel(0).ColRadius, 0.5f);
  EXPECT_FLOAT_EQ(plain->GetLevel(0).AngleSpeed, 360.0f);
  EXPECT_FLOAT_EQ(plain->GetLevel(0).ShotDist, 20.0f);
  EXPECT_EQ(plain->m_TypeMask, 0x4u);
}

TEST_F(GUnitModelPropertiesTest, RadiiOutOfOrderAreClippedWithTwoWarnings) {
  // The capture has to exist before the models load, since the warnings are written during
  // loading.
  LogCapture log;
  LoadModels("<Models>" + UnitModel("archer", "fov=\"15\" AttackRadius=\"20\" ShotDist=\"25\"") + "</Models>");
  const GUnitModelProperties* archer = Record("archer");
  ASSERT_NE(archer, nullptr);
  EXPECT_FLOAT_EQ(archer->GetLevel(0).AttackRadius, 15.0f);
  // The order of the two cuts matters. AttackRadius goes from 20 to the fov of 15 first, and
  // ShotDist is then cut to that new 15; the other way round it would stop at 20.
  EXPECT_FLOAT_EQ(archer->GetLevel(0).ShotDist, 15.0f);
  // The text is matched letter by letter, its spelling and three decimals included.
  EXPECT_TRUE(log.Contains("Warning: archer has fov < AttackRadius in 0 level. AttackRadius=20.000 is cliped to "
                           "fov=15.000"));
  EXPECT_TRUE(log.Contains("Warning: archer has AttackRadius < shot_dist in 0 level. shot_dist=25.000 is cliped to "
                           "AttackRadius=15.000"));
}

TEST_F(GUnitModelPropertiesTest, ModelsThatCannotBePlayedAreRefused) {
  const struct {
    const char* properties;
    const char* scale;
    const char* field;
  } cases[] = {
      {"ColRadius=\"0\"", "1", "ColRadius"},
      {"maxhp=\"-5\"", "1", "maxhp"},
      {"AttackDelay=\"0\"", "1", "AttackDelay"},
      {"", "0", "Scale"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    // The models of the previous case must go, or the count of 1 would not hold. The game
    // constants are defined again before the next load.
    m_container.m_Models.Clear();
    m_container.m_Models.DefineGameConstants();
    LoadModels("<Models>" + UnitModel("bad", c.properties, "", c.scale) + UnitModel("good", "") + "</Models>");
    EXPECT_EQ(m_container.m_Models.GetModelCount(), 1) << c.field;
    // Refusing a model does not stop the load, and it uses up no number: good comes second in the
    // text but gets 0.
    EXPECT_EQ(m_container.m_Models.GetModel(0).ModelName, CStr("good")) << c.field;
    EXPECT_TRUE(log.Contains(std::string("Error: unit model bad is refused: its ") + c.field + " is 0 or below"));
  }
}

TEST_F(GUnitModelPropertiesTest, BadUpgradeLevelRefusesTheModel) {
  // The first level is sound, so the radius of the upgrade alone is enough to refuse the whole
  // model.
  LoadModels("<Models>" + UnitModel("bad", "", "<Upgrade ColRadius=\"-1\"/>") + "</Models>");
  EXPECT_EQ(m_container.m_Models.GetModelCount(), 0);
}

TEST_F(GUnitModelPropertiesTest, CombatValueFollowsTheFormulaAndClampsTheLevel) {
  LoadModels("<Models>" +
             UnitModel("knight",
                       "maxhp=\"110\" MeleeDamage=\"4 8\" AttackDelay=\"2\" Attack=\"50\" CriticalHit=\"10\" "
                       "Armor=\"20\" Resist=\"30 30 30\" fov=\"20\" WalkSpeed=\"2\" hpr=\"1\"",
                       "<Upgrade maxhp=\"220\"/><Upgrade maxhp=\"330\"/>") +
             "</Models>");
  const GUnitModelProperties* knight = Record("knight");
  ASSERT_NE(knight, nullptr);
  // d = (6 / 2) * 70 * 0.01 = 2.1; 2.1 * (1 + 0.3 + 0.4) * 110 / 22 + 10 + 4 + 5.
  const float level0 = 2.1f * 1.7f * 110.0f * 0.045454547f + 19.0f;
  EXPECT_NEAR(knight->GetCombatValue(0), level0, 1e-3f);
  // Levels run from 0 to 2 here: -3 counts as 0 and 99 as 2.
  EXPECT_FLOAT_EQ(knight->GetCombatValue(-3), knight->GetCombatValue(0));
  EXPECT_FLOAT_EQ(knight->GetCombatValue(99), knight->GetCombatValue(2));
  // The last two levels differ in maxhp alone, 220 and 330, so more hit points must mean a higher
  // value.
  EXPECT_GT(knight->GetCombatValue(2), knight->GetCombatValue(1));
}

}  // namespace
