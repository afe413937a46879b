// The sample level's troop models, read from Greenvale's models file as a level load reads
// them: each names a unit model of the file, and the sword troop has its two upgrade levels.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Server/gameserver/GModelProperties.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameDataFiles.h"
#include "Server/support/StubServerEngine.h"
#include "Server/units/GTroopModelProperties.h"
#include "support/EngineTest.h"
#include "support/SampleRoot.h"

namespace {

using testing_support::LogCapture;

// Loads the sample files into its own container, which it makes the global instance for the length
// of a test.
class SampleTroopModels : public testing_support::SampleRootTest {
 protected:
  void SetUp() override {
    SampleRootTest::SetUp();
    ASSERT_TRUE(m_engine.AddServerList("data\\models\\servers.xml"));
    m_container.m_Models.DefineGameConstants();
    GObjContainer::SetInstance(&m_container);
    // Registering returns the factory that was there before. The null passed here only fetches it
    // for TearDown, and the next call puts the real troop factory in its place.
    m_previous = RegisterModelProperties("GTroop", nullptr);
    RegisterTroopModelProperties();
  }
  void TearDown() override {
    RegisterModelProperties("GTroop", m_previous);
    // The container is a member and dies with the fixture, so the global pointer must not outlast
    // it.
    GObjContainer::SetInstance(nullptr);
    SampleRootTest::TearDown();
  }

  const GTroopModelProperties* Troop(const char* name) const {
    const int32_t num = m_container.m_Models.GetModelNum(name);
    // An unknown name gives a negative number, which must be caught before the cast to unsigned. A
    // model with properties of another type also gives null, through the dynamic_cast.
    if (num < 0) return nullptr;
    return dynamic_cast<const GTroopModelProperties*>(m_container.m_Models.GetModel(static_cast<uint32_t>(num)).Properties);
  }

  StubServerEngine m_engine;
  GObjContainer m_container;
  ModelPropertiesFactory m_previous = nullptr;
};

struct SampleTroop {
  const char* troop;
  const char* unit;
  int32_t amount;
  std::vector<int32_t> upgradeLevels;
};

TEST_F(SampleTroopModels, EachTroopModelNamesItsUnitModel) {
  LogCapture log;
  GameDataFiles files({&m_container.m_Models, &m_container.m_GameRules, nullptr, nullptr});
  files.LoadGlobalProperties("data\\maps\\greenvale\\properties.xml");
  files.LoadModels("data\\maps\\greenvale\\models.xml");
  // Comparing with an empty list, not just its size, prints the stray messages when the test
  // fails.
  EXPECT_EQ(log.Messages(), std::vector<std::string>());
  const SampleTroop troops[] = {{"Swordsmen", "Swordsman", 9, {0, 100, 300}},
                                {"Peasants", "Peasant", 3, {0}},
                                {"WolfPack", "Wolf", 4, {0}}};
  for (const SampleTroop& expected : troops) {
    const GTroopModelProperties* troop = Troop(expected.troop);
    ASSERT_NE(troop, nullptr) << expected.troop;
    // A negative number cast to unsigned below would become a huge index, so the test stops here
    // first.
    ASSERT_GE(troop->UnitModelNum, 0) << expected.troop;
    const GModelEntry& unit = m_container.m_Models.GetModel(static_cast<uint32_t>(troop->UnitModelNum));
    EXPECT_EQ(unit.ModelName, CStr(expected.unit));
    EXPECT_EQ(unit.Class, CStr("GUnit"));
    EXPECT_EQ(troop->Amount, expected.amount) << expected.troop;
    EXPECT_EQ(troop->UpgradeLevels, expected.upgradeLevels) << expected.troop;
    EXPECT_EQ(troop->NextModelNum, -1) << expected.troop;
    EXPECT_GE(troop->Price, 25) << expected.troop;
  }
}

}  // namespace
