// The sample level's town on a headless server, its data read from the source tree: it loads
// with its levels and zones, feeds itself and grows.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Server/ai/GAITask.h"
#include "Server/gameserver/GObjContainer.h"
#include "TownTestSupport.h"
#include "Server/support/SampleDataFolder.h"

namespace {

using testing_support::LogCapture;

class SampleTown : public TownServerTest {
 protected:
  void SetUp() override {
    TownServerTest::SetUp();
    m_sampleLevel = true;
    m_data = std::make_unique<SampleDataFolder>();
    ASSERT_TRUE(SampleDataFolder::ServeGreenvale(m_engine));
  }

  void TearDown() override {
    TownServerTest::TearDown();
    m_data.reset();
  }

  std::unique_ptr<SampleDataFolder> m_data;
};

TEST_F(SampleTown, GreenvaleGrowsAndProduces) {
  LogCapture log;
  StartLevel();
  // The program's save-and-load test cannot hold the town's zones yet: the scene leaves it out.
  Container()->CreateNewObject(Model("Town"), "Greenvale", GObj::ClientToServer(CVector(1160.0f, 1320.0f, 0.0f)),
                               0.0f, -1, 1);
  GTown* town = Town();
  ASSERT_NE(town, nullptr);
  EXPECT_EQ(town->m_Belong, 1);
  ASSERT_EQ(town->GetLevelCount(), 3);
  EXPECT_EQ(town->m_Levels[0].Name, CStr("Village"));
  EXPECT_NE(Find("Greenvale_enter"), nullptr);
  EXPECT_NE(Find("Greenvale_square"), nullptr);
  EXPECT_NE(Find("Greenvale_deploy"), nullptr);
  const int32_t food = Model("Food");
  ASSERT_GE(food, 0);
  TickUntil(45.0f);
  // Two births of 20 seconds, and a meal of 2 from a harvest of 3 every 2 seconds.
  EXPECT_EQ(town->CurPopulation + town->CountUnits(), 2);
  EXPECT_GE(town->m_Repository.GetAmountByModel(food), 20);
  // The town never lacks wood long enough to send for it: no mine gives wood, so it waits for
  // someone to bring it.
  ASSERT_FALSE(town->m_TaskManager.GetTasks().empty());
  EXPECT_EQ(town->m_TaskManager.GetTasks().front().TaskType, TT_BRING);
  // Fed all along.
  EXPECT_GT(town->Prosperity, 50.0f);
  // Every model the town's lists name is in the models file.
  for (const char* name : {"Food", "Wood", "Peasants", "Swordsmen", "Archers"}) {
    EXPECT_FALSE(log.Contains(std::string("No model <") + name + ">")) << name;
  }
}

}  // namespace
