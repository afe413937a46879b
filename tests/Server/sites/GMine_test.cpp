// Mines: their model's resource and load, the enter zone, the working animation while troops
// load, replication as a mine of nobody, and save games.

#include <cstring>
#include <string>
#include <vector>

#include "../gameserver/SentRecords.h"
#include "../gameserver/XmlFixture.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/sites/GChestModelProperties.h"
#include "Server/sites/GMine.h"
#include "Server/sites/GMineModelProperties.h"
#include "SitesTestSupport.h"

using testing_support::LogCapture;

namespace {

// Checks mines on two levels. One fixture writes a models document and a scene, starts a whole
// level and looks at what loading left behind. The other puts a single mine into a container and
// drives it by hand with events, quarter-second updates and state sends. In level tests the
// documents have to be written before StartLevel, which reads them. In object tests an event only
// sets the mine's timer, and the next Update turns that into an animation, so the order of the
// calls matters.
const std::string kGoldChest =
    "<Chest ModelName=\"Gold\" ModelFile=\"Gold\" Type=\"TYPE_DECOR\" Class=\"GChest\" Scale=\"1\">"
    "<Properties ResourceType=\"RT_GOLD\" DefaultAmount=\"100\"/></Chest>";

// The properties text goes in as raw attributes of the Properties element, while zones become its
// children, so an omitted attribute leaves the mine's default in force.
std::string MineModel(const char* name, const char* properties, const std::string& zones = "") {
  return std::string("<Mine ModelName=\"") + name +
         "\" ModelFile=\"Mine\" Type=\"TYPE_DECOR\" Class=\"GMine\" Scale=\"1\"><Properties " + properties + ">" +
         zones + "</Properties></Mine>";
}

// An unknown name comes back as -1 and has to be caught before the cast, which would turn it into
// a huge index. Properties of another class also give null, so callers assert the result first.
const GMineModelProperties* MineRecord(const GObjContainer& container, const char* name) {
  const int32_t modelNum = container.m_Models.GetModelNum(name);
  if (modelNum == -1) return nullptr;
  return dynamic_cast<const GMineModelProperties*>(container.m_Models.GetModel(static_cast<uint32_t>(modelNum)).Properties);
}

class MineLevelTest : public SitesServerTest {
 protected:
  void SetUp() override {
    SitesServerTest::SetUp();
    m_engine.AnimatedModels = {"Gold", "Mine", "Stone"};
    WriteModels(kGoldChest + MineModel("GoldMine", "ResourceModel=\"Gold\" LoadingAmount=\"20\"") +
                MineModel("StoneMine", "ResourceModel=\"Stone\"") + MineModel("EmptyMine", "ResourceModel=\"Nothing\"") +
                MineModel("GateMine", "ResourceModel=\"Gold\"", "<zone action=\"enter\" offset=\"0 -6 0\" radius=\"2\"/>"));
    WriteScene("<object ModelName=\"GoldMine\" name=\"Pit\" pos=\"(1380.000,1380.000,0.000)\" />\n"
               "<object ModelName=\"GateMine\" name=\"Gate\" pos=\"(1180.000,1180.000,0.000)\" />\n");
  }

  GMine* Mine(const char* name) const { return RT_DYNCAST(Find(name), GMine); }
};

TEST_F(MineLevelTest, TheModelNamesItsChestResourceAndLoad) {
  // The capture has to exist before the level starts, because the message about Stone is written
  // while the models load.
  LogCapture log;
  StartLevel();
  const GObjContainer& container = *m_server->GetContainer();
  const GMineModelProperties* gold = MineRecord(container, "GoldMine");
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(gold->ResourceModel, container.m_Models.GetModelNum("Gold"));
  EXPECT_EQ(gold->ResourceType, RT_GOLD);
  EXPECT_EQ(gold->LoadingAmount, 20);

  const GMineModelProperties* stone = MineRecord(container, "StoneMine");
  ASSERT_NE(stone, nullptr);
  // StoneMine names no LoadingAmount, so 50 is the default.
  EXPECT_EQ(stone->LoadingAmount, 50);
  EXPECT_EQ(stone->ResourceModel, container.m_Models.GetModelNum("Stone"));
  EXPECT_EQ(stone->ResourceType, GMineModelProperties::kNoResourceType);
  EXPECT_TRUE(log.Contains("error: GMineModelProperties::LoadFromXML() resource model <Stone> is not of GChest class"));

  const GMineModelProperties* empty = MineRecord(container, "EmptyMine");
  ASSERT_NE(empty, nullptr);
  // No model is called Nothing: the mine's record still loads, with -1 for the chest and no
  // resource type.
  EXPECT_EQ(empty->ResourceModel, -1);
  EXPECT_EQ(empty->ResourceType, GMineModelProperties::kNoResourceType);
}

TEST_F(MineLevelTest, AMineWithoutAnEnterZoneGetsOneAtItselfOnceAcrossASave) {
  StartLevel();
  GMine* pit = Mine("Pit");
  ASSERT_NE(pit, nullptr);
  ASSERT_EQ(pit->GetZoneCount(), 1);
  GLocation* enter = pit->GetZones()[0];
  EXPECT_EQ(enter->m_Name, CStr("Pit_enter"));
  EXPECT_EQ(enter->m_Pos.x, pit->m_Pos.x);
  EXPECT_EQ(enter->m_Pos.y, pit->m_Pos.y);
  EXPECT_EQ(enter->m_ColRadius, GMine::kEnterRadius);
  EXPECT_EQ(enter->m_FeedBackParam.GetKind(), GAIPARAM_ID);
  EXPECT_EQ(enter->m_FeedBackParam.GetInt(), ZONE_ENTER);
  EXPECT_EQ(enter->m_Tolerance, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(pit->GetEnterPos().x, pit->m_Pos.x);

  // A model's own enter zone stands where the model puts it, and no other is made.
  GMine* gate = Mine("Gate");
  ASSERT_NE(gate, nullptr);
  ASSERT_EQ(gate->GetZoneCount(), 1);
  EXPECT_EQ(gate->GetZones()[0]->m_ColRadius, 2.0f);
  // The model's offset lies on its second axis alone, yet x differs here, so the offset doesn't
  // carry over to the level axis by axis.
  EXPECT_NE(gate->GetEnterPos().x, gate->m_Pos.x);

  // Ids are kept as plain numbers because the pointers belong to the first level; after the
  // restart the mine is looked up anew.
  const int32_t pitId = pit->m_ObjID;
  const int32_t enterId = enter->m_ObjID;
  Save(m_dir.File("save.xml"));
  StartLevel(m_dir.File("save.xml"));
  pit = RT_DYNCAST(m_server->GetContainer()->GetEntityByObjID(static_cast<uint32_t>(pitId)), GMine);
  ASSERT_NE(pit, nullptr);
  ASSERT_EQ(pit->GetZoneCount(), 1);
  // The same id shows that this is the saved zone and not a fresh one made in its place.
  EXPECT_EQ(pit->GetZones()[0]->m_ObjID, enterId);
  EXPECT_EQ(pit->GetZones()[0]->m_FeedBackParam.GetInt(), ZONE_ENTER);
}

TEST_F(MineLevelTest, AMineMadeByTheContainerHasOnlyItsModelsZonesUntilItsZonesAreMade) {
  StartLevel();
  GObjContainer* container = m_server->GetContainer();
  const int32_t id = container->CreateNewObject(container->m_Models.GetModelNum("GoldMine"), "New",
                                                CVector(5.0f, 5.0f, 0.0f), 0.0f, -1, 1);
  auto* mine = RT_DYNCAST(container->GetEntityByObjID(static_cast<uint32_t>(id)), GMine);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->GetZoneCount(), 0);
  mine->CreateZones();
  EXPECT_EQ(mine->GetZoneCount(), 1);
  // A second call finds the enter zone already there and adds nothing.
  mine->CreateZones();
  EXPECT_EQ(mine->GetZoneCount(), 1);
}

class MineObjectTest : public SiteObjectTest {
 protected:
  void SetUp() override {
    SiteObjectTest::SetUp();
    // With 4 s of loading and a cycle of 1.5 s, two whole cycles fit, which gives 3 s of work.
    m_engine.AnimationSeconds = 1.5f;
    m_container.m_GameRules.ResourceHarvest = 4.0f;
    m_mine = RT_DYNCAST(Create(AddRecordModel("Pit", "GMine", new GMineModelProperties()), "Pit", CVector()), GMine);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the mine
    // unchecked.
    ASSERT_NE(m_mine, nullptr);
  }

  // Calls the handler directly, without the event queue, so the timer has its new value as soon as
  // this returns.
  void Announce() {
    GAIEvent event;
    event.EventID = GE_OBJECT_ENTERS_OBJECT;
    m_mine->OnEvent(event);
  }

  GMine* m_mine = nullptr;
};

TEST_F(MineObjectTest, ArrivingTroopsMakeItWorkWholeCyclesAndEachLaterOneAddsACycle) {
  m_mine->Update(QuarterStep::kStep, 2);
  EXPECT_EQ(m_mine->m_ActionID, 0);
  Announce();
  EXPECT_FLOAT_EQ(m_mine->m_TimeOut, 3.0f);
  EXPECT_TRUE(m_mine->IsTimeOutSet());
  m_mine->Update(QuarterStep::kStep, 2);
  EXPECT_EQ(m_mine->m_ActionID, GMine::kWorkAnimation);
  Announce();
  // One update took 0.25 s off the 3 s, and the later arrival adds a single cycle, not another
  // two: 4.25 s.
  EXPECT_FLOAT_EQ(m_mine->m_TimeOut, 2.75f + 1.5f);
  // Starts at 1 to count the update made before the second arrival. The limit of 100 ends the loop
  // if the work never stops.
  int32_t ticks = 1;
  while (m_mine->m_ActionID != 0 && ticks < 100) {
    m_mine->Update(QuarterStep::kStep, 2);
    ++ticks;
  }
  // 4.5 s of work: 18 quarter ticks, and the one that finds the time over.
  EXPECT_EQ(ticks, 19);
}

TEST_F(MineObjectTest, ALoadingTimeShorterThanACycleOrAStillModelShowsNoWork) {
  // No whole cycle of 1.5 s fits into 1 s, so the timer stays at zero.
  m_container.m_GameRules.ResourceHarvest = 1.0f;
  Announce();
  EXPECT_EQ(m_mine->m_TimeOut, 0.0f);
  m_mine->Update(QuarterStep::kStep, 2);
  EXPECT_EQ(m_mine->m_ActionID, 0);

  m_engine.AnimationSeconds = 0.0f;
  // Back to a loading time that is long enough, so only the missing animation can keep the mine
  // still.
  m_container.m_GameRules.ResourceHarvest = 4.0f;
  Announce();
  EXPECT_EQ(m_mine->m_TimeOut, 0.0f);
  m_mine->Update(QuarterStep::kStep, 2);
  EXPECT_EQ(m_mine->m_ActionID, 0);
}

TEST_F(MineObjectTest, ItsStateGoesOutAsAMineOfNobodyWhoeverOwnsIt) {
  // Owner 3, no visible flag and no engine model: the mine must still go out, and with no owner.
  m_mine->SetBelong(3);
  m_mine->m_Flags &= ~static_cast<uint32_t>(GOBJ_VISIBLE);
  m_mine->m_EngineModelID = -1;
  // Drops what was queued earlier, so the one record counted below comes from SendState.
  TakePackets();
  m_mine->SendState();
  std::vector<std::vector<uint8_t>> records = sent_records::TakeRecords(m_net);
  ASSERT_EQ(records.size(), 1u);
  const std::vector<uint8_t>& record = records[0];
  ASSERT_EQ(record.size(), sizeof(CServerPacket));
  CServerPacket packet;
  std::memcpy(&packet, record.data(), sizeof(packet));
  const int32_t id = packet.hdr.ObjID;
  EXPECT_EQ(id, m_mine->m_ObjID);
  EXPECT_EQ(packet.hdr.Command, SRV_CMD_CREATEUNIT);
  EXPECT_EQ(packet.NetClass, CLASS_GMINE);
  const int32_t owner = packet.Belong;
  EXPECT_EQ(owner, GObj::kNoPlayer);

  // The same state again says nothing new; work does.
  m_mine->SendState();
  EXPECT_TRUE(sent_records::TakeRecords(m_net).empty());
  Announce();
  // The event alone leaves the action as it was; this update changes it and gives SendState
  // something new to send.
  m_mine->Update(QuarterStep::kStep, 2);
  m_mine->SendState();
  records = sent_records::TakeRecords(m_net);
  ASSERT_EQ(records.size(), 1u);
  std::memcpy(&packet, records[0].data(), sizeof(packet));
  EXPECT_EQ(packet.Action, GMine::kWorkAnimation);
}

}  // namespace
