// The town model's record, read as the level's models loader reads it: levels as text first,
// resolved into repositories once the whole models file is known.

#include "Server/sites/GTownModelProperties.h"

#include <gtest/gtest.h>

#include <string>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameDataFiles.h"
#include "Server/support/StubServerEngine.h"
#include "Server/units/GTroopModelProperties.h"
#include "support/EngineTest.h"

namespace {

// Writes a short models file, loads it through GameDataFiles into a container of its own and
// checks the town record that comes out. A town's levels appear there twice: LevelDescs keeps them
// as text parameters and Levels holds them resolved into repositories, model numbers and
// population limits. The container instance and the model property factories are shared by the
// whole program, so SetUp replaces them before a load and TearDown puts them back.
class TownModels : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order fixes the numbers checked below: House is the static base plus 1 and Castle plus
    // 2. With no animated models listed, an unknown name gives -1 instead of the first animated
    // model.
    m_engine.StaticModels = {"Chest", "House", "Castle"};
    m_container.m_Models.DefineGameConstants();
    // Values unlike the defaults, so a town that falls back on the game rules can be recognised.
    m_container.m_GameRules.Effects[GameRules::EFFECT_TOWN_LEVEL_UP] = EffectRef{7, 2.5f, 0x8};
    GObjContainer::SetInstance(&m_container);
    // Registering null hands back the factory in place before, which TearDown needs. It has to
    // happen before the town and troop factories are registered.
    m_previousTown = RegisterModelProperties("GTown", nullptr);
    m_previousTroop = RegisterModelProperties("GTroop", nullptr);
    RegisterTownModelProperties();
    RegisterTroopModelProperties();
  }
  void TearDown() override {
    RegisterModelProperties("GTown", m_previousTown);
    RegisterModelProperties("GTroop", m_previousTroop);
    // The container is a member and goes away with the fixture, so the global pointer to it is
    // cleared first.
    GObjContainer::SetInstance(nullptr);
  }

  void Load(const std::string& models) {
    m_dir.Write("models.xml", "<Models>" + models + "</Models>");
    // The loader lives for this call only. What it read stays in the container, where the tests
    // look it up.
    GameDataFiles files({&m_container.m_Models, &m_container.m_GameRules, nullptr, nullptr});
    files.LoadModels(m_dir.File("models.xml").c_str());
  }
  // Null when the model is unknown or its record is of another type. The sign is checked before
  // the cast, as -1 would become a huge unsigned index.
  const GTownModelProperties* Town(const char* name = "Town") const {
    const int32_t num = m_container.m_Models.GetModelNum(name);
    if (num < 0) return nullptr;
    return dynamic_cast<const GTownModelProperties*>(
        m_container.m_Models.GetModel(static_cast<uint32_t>(num)).Properties);
  }
  int32_t Num(const char* name) const { return m_container.m_Models.GetModelNum(name); }

  static std::string TownWith(const std::string& body) {
    return "<Site ModelName=\"Town\" ModelFile=\"House\" Type=\"TYPE_MAN\" Class=\"GTown\" Scale=\"1\">" + body +
           "</Site>";
  }
  // The amount is the number of units in one troop, the factor by which troop counts enter a
  // level's population limit.
  static std::string Troop(const std::string& name, int amount) {
    return "<Troop ModelName=\"" + name + "\" ModelFile=\"House\" Type=\"TYPE_MAN\" Class=\"GTroop\">"
           "<Properties amount=\"" + std::to_string(amount) + "\" /></Troop>";
  }
  // Gold and Wood are plain chest models. They give the goods lists names to resolve and serve as
  // entries that are not troops.
  static std::string Goods() {
    return "<Chest ModelName=\"Gold\" ModelFile=\"Chest\" Type=\"TYPE_DECOR\" Class=\"GChest\" />"
           "<Chest ModelName=\"Wood\" ModelFile=\"Chest\" Type=\"TYPE_DECOR\" Class=\"GChest\" />";
  }

  // Declared first and so destroyed last: the engine services stay in place until the container is
  // gone.
  StubServerEngine m_engine;
  GObjContainer m_container;
  testing_support::TempDir m_dir;
  ModelPropertiesFactory m_previousTown = nullptr;
  ModelPropertiesFactory m_previousTroop = nullptr;
};

TEST_F(TownModels, AModelWithoutPropertiesHasNoLevelsAndTheDefaults) {
  Load(TownWith(""));
  const GTownModelProperties* town = Town();
  ASSERT_NE(town, nullptr);
  // The record exists even though the model has no Properties element, and both level lists are
  // empty.
  EXPECT_TRUE(town->LevelDescs.empty());
  EXPECT_TRUE(town->Levels.empty());
  EXPECT_EQ(town->fov, 20.0f);
  EXPECT_EQ(town->ReproductTimeOut, 30.0f);
  EXPECT_EQ(town->ProsperityReg, 0.55f);
  // The game rules' town level-up effect stands in for an absent attribute.
  EXPECT_EQ(town->TownLevelUpEffect.EffectId, 7);
  EXPECT_EQ(town->TownLevelUpEffect.TimeOut, 2.5f);
  EXPECT_EQ(town->TownLevelUpEffect.Flags, 0x8);
}

TEST_F(TownModels, LevelsCarryPopulationConsumptionAndProductionForward) {
  Load(Goods() + TownWith("<Properties fov=\"33.9\" ReproductTimeOut=\"12\" ProsperityReg=\"0.25\">"
                          "<Level Name=\"Village\" Consumption=\"Wood 2\" Production=\"Gold\" NeedResource=\"Wood 5\""
                          " SellList=\"Gold 3; Wood 0\" ModelFile=\"House\" />"
                          "<Level Name=\"Town\" Population=\"35\" Production=\"Gold 4\" />"
                          "<Level Name=\"City\" Population=\"\" ModelFile=\"Castle\" />"
                          "</Properties>"));
  const GTownModelProperties* town = Town();
  ASSERT_NE(town, nullptr);
  EXPECT_NEAR(town->fov, 33.9f, 1e-5f);
  EXPECT_EQ(town->ReproductTimeOut, 12.0f);
  EXPECT_EQ(town->ProsperityReg, 0.25f);
  ASSERT_EQ(town->LevelDescs.size(), 3u);
  ASSERT_EQ(town->Levels.size(), 3u);
  const int32_t gold = Num("Gold");
  const int32_t wood = Num("Wood");
  // The first level names no population and gets 20. The second sets 35, and the empty text of the
  // third counts as absent, so 35 carries on.
  EXPECT_EQ(town->Levels[0].Population, 20);
  EXPECT_EQ(town->Levels[1].Population, 35);
  EXPECT_EQ(town->Levels[2].Population, 35);
  for (const GTownLevel& level : town->Levels) {
    ASSERT_EQ(level.Consumption.GetSize(), 1);
    EXPECT_EQ(level.Consumption.GetAmountByModel(wood), 2);
  }
  // A name without a number means one piece. The next level's 4 replaces it and carries on to the
  // third.
  EXPECT_EQ(town->Levels[0].Production.GetAmountByModel(gold), 1);
  EXPECT_EQ(town->Levels[1].Production.GetAmountByModel(gold), 4);
  EXPECT_EQ(town->Levels[2].Production.GetAmountByModel(gold), 4);
  // The other lists belong to their own level only.
  EXPECT_EQ(town->Levels[0].NeedResource.GetAmountByModel(wood), 5);
  EXPECT_EQ(town->Levels[1].NeedResource.GetSize(), 0);
  // Wood with an amount of 0 still takes a place in the list.
  EXPECT_EQ(town->Levels[0].SellList.GetSize(), 2);
  EXPECT_EQ(town->Levels[1].SellList.GetSize(), 0);
  // An absent list is an empty string parameter, not an undefined one.
  EXPECT_EQ(town->LevelDescs[1].SellList.GetKind(), GAIPARAM_STRING);
  EXPECT_EQ(town->LevelDescs[1].SellList.ToString(), CStr());
  EXPECT_EQ(town->LevelDescs[1].Consumption.ToString(), CStr("Wood 2"));
  EXPECT_EQ(town->Levels[0].EngineModelName, CStr("House"));
  EXPECT_EQ(town->Levels[0].EngineModelID, ServerEngineServices::kStaticModelBase + 1);
  // The visual is not carried forward: a level without a ModelFile has no engine model, although
  // the level before it had one.
  EXPECT_EQ(town->Levels[1].EngineModelID, -1);
  EXPECT_EQ(town->Levels[2].EngineModelID, ServerEngineServices::kStaticModelBase + 2);
  // Gives the address of the stored description itself. The search minds upper and lower case.
  EXPECT_EQ(town->FindLevelDesc("Town"), &town->LevelDescs[1]);
  EXPECT_EQ(town->FindLevelDesc("town"), nullptr);
}

TEST_F(TownModels, TheTroopsOfALevelRaiseItsMaxPopulation) {
  Load(Troop("Peasants", 10) + Troop("Guards", 12) + Goods() +
       TownWith("<Properties TownLevelUpEffect=\"\">"
                "<Level Name=\"A\" Peasants=\"Peasants 2\" Guards=\"Guards\" Caravans=\"Gold 7\" />"
                "<Level Name=\"B\" Population=\"5\" Caravans=\"Peasants 1; Wood 3\" />"
                "</Properties>"));
  const GTownModelProperties* town = Town();
  ASSERT_NE(town, nullptr);
  ASSERT_EQ(town->Levels.size(), 2u);
  // 20 + 2 x 10 + 12; the gold is no troop and adds nothing.
  EXPECT_EQ(town->Levels[0].MaxPopulation, 52);
  // Counts the troops alone, 2 x 10 + 12 = 32. The 20 inhabitants are added on top of it.
  EXPECT_EQ(ComputeLevelMaxPopulation(town->Levels[0]), 32);
  // 5 inhabitants and one caravan troop of 10. The wood adds nothing, and the first level's troops
  // are not carried over.
  EXPECT_EQ(town->Levels[1].MaxPopulation, 15);
  // An empty effect text keeps the game rules' effect.
  EXPECT_EQ(town->TownLevelUpEffect.EffectId, 7);
}

TEST_F(TownModels, HugeTroopCountsStayWithinRange) {
  // 1000 units times 2147483647 troops is far beyond 32 bits, and the population is at the limit
  // already. The sum has to stop at the highest value instead of wrapping round.
  Load(Troop("Peasants", 1000) + TownWith("<Properties><Level Name=\"A\" Population=\"2147483647\""
                                          " Peasants=\"Peasants 2147483647\" /></Properties>"));
  ASSERT_NE(Town(), nullptr);
  EXPECT_EQ(Town()->Levels[0].MaxPopulation, 2147483647);
}

}  // namespace
