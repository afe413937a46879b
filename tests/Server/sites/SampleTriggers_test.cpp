// The sample level's sites, location and triggers on a headless server: the mine and the chests
// stand with their models' records, and every trigger of the level finds what it listens to and
// its script writes its line when its event comes.

#include <memory>
#include <string>

#include "Server/gameserver/GObjContainer.h"
#include "Server/sites/GChest.h"
#include "Server/sites/GChestModelProperties.h"
#include "Server/sites/GMine.h"
#include "Server/sites/GMineModelProperties.h"
#include "SitesTestSupport.h"
#include "Server/support/SampleDataFolder.h"

using testing_support::LogCapture;

namespace {

class SampleTriggersTest : public SitesServerTest {
 protected:
  // The sample's data as the program serves it, from the repository.
  void SetUp() override {
    SitesServerTest::SetUp();
    m_data = std::make_unique<SampleDataFolder>();
    ASSERT_TRUE(SampleDataFolder::ServeGreenvale(m_engine));
  }

  void TearDown() override {
    SitesServerTest::TearDown();
    m_data.reset();
  }

  std::unique_ptr<SampleDataFolder> m_data;

  // The server point of a client point of the level (8 cells of 32 units, tenths).
  static CVector Server(float x, float y) { return CVector(x * 0.1f - 128.0f, y * 0.1f - 128.0f, 0.0f); }
};

TEST_F(SampleTriggersTest, EveryTriggerOfTheLevelRunsItsScript) {
  LogCapture log;
  StartLevel();
  ASSERT_NE(Location("VillageSquare"), nullptr);
  for (const char* name : {"SquareEntered", "SquareLeft", "SquareWatch", "OakFelled", "Heartbeat"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(Trigger(name), nullptr);
    EXPECT_EQ(Trigger(name)->m_ScriptReady, 1);
    EXPECT_EQ(Trigger(name)->m_State, TS_EVENTWAIT);
  }
  EXPECT_EQ(Trigger("Nightfall")->m_State, TS_OFF);
  EXPECT_FALSE(log.Contains("can't subscribe"));

  TroopStandIn* troop = AddTroop(Server(1250.0f, 1150.0f));
  Tick(2);
  EXPECT_TRUE(log.Contains("trigger SquareEntered: troop " + std::to_string(troop->m_ObjID) + " came into"));
  EXPECT_TRUE(log.Contains("trigger SquareWatch: 1 troop(s) in the village square"));
  UnitOf(*troop)->MoveTo(Server(1600.0f, 1600.0f));
  Tick(2);
  EXPECT_TRUE(log.Contains("trigger SquareLeft: troop " + std::to_string(troop->m_ObjID) + " left"));

  Find("OldOak")->SetDeletedStatus(-1);
  Tick(2);
  EXPECT_TRUE(log.Contains("trigger OakFelled: the old oak is gone"));

  // Two heartbeats of 30 s wake the night, which comes 15 s later and goes to sleep again.
  Tick(4 * 77);
  EXPECT_TRUE(log.Contains("trigger Heartbeat: beat 2"));
  EXPECT_TRUE(log.Contains("trigger Nightfall: night falls over Greenvale"));
  EXPECT_EQ(Trigger("Nightfall")->m_State, TS_OFF);
  EXPECT_EQ(Trigger("Nightfall")->Var("nights").GetInt(), 1);
}

TEST_F(SampleTriggersTest, TheMineAndTheChestsStandWithTheirModelsRecords) {
  LogCapture log;
  StartLevel();
  EXPECT_FALSE(log.Contains("is not of GChest class"));
  EXPECT_FALSE(log.Contains("Properties undefined"));
  const GModelTable& models = m_server->GetContainer()->m_Models;
  auto* mine = RT_DYNCAST(Find("GoldMine"), GMine);
  ASSERT_NE(mine, nullptr);
  const auto* record = dynamic_cast<const GMineModelProperties*>(mine->m_ModelProperties);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->ResourceModel, models.GetModelNum("Gold"));
  EXPECT_EQ(record->ResourceType, RT_GOLD);
  ASSERT_EQ(mine->GetZoneCount(), 1);
  EXPECT_EQ(mine->GetZones()[0]->m_Name, CStr("GoldMine_enter"));

  auto* heap = RT_DYNCAST(Find("GoldHeap"), GChest);
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(heap->m_Amount, 150);
  auto* amulet = RT_DYNCAST(Find("Amulet"), GChest);
  ASSERT_NE(amulet, nullptr);
  ASSERT_NE(amulet->m_ChestProperties, nullptr);
  EXPECT_EQ(amulet->m_ChestProperties->ResourceType, RT_ARTIFACT);
  EXPECT_EQ(amulet->m_ChestProperties->Action.size(), 1u);
  EXPECT_EQ(amulet->m_ChestProperties->Restore.size(), 1u);
  Tick(2);
  EXPECT_EQ(heap->m_State, CHEST_LYING);
}

}  // namespace
