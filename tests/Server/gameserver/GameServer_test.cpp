// The game server on the sample level: the tick's step, its average and pause, the level load
// with its players and GE_GAME_START, and the save game's round trip.

#include <sys/stat.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "GameServerFixture.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/PassMap.h"
#include "core/CVar.h"
#include "core/EngineCfg.h"
#include "support/EngineTest.h"

namespace {

using testing_support::LogCapture;

TEST_F(GameServerTest, TheStepIsTheClockDifferenceClampedToAQuarterSecond) {
  auto server = NewServer();
  server->LoadLevel(SmartNetManager::MODE_LOCAL, "");
  CountingObj* object = AddCounting(*server, CVector(0.0f, 0.0f, 0.0f));
  struct Case {
    int64_t ms;
    float step;
  } cases[] = {{40, 0.04f}, {2000, 0.25f}, {250, 0.25f}, {-500, 0.0f}, {100, 0.1f}};
  for (const Case& c : cases) {
    m_now = static_cast<uint32_t>(static_cast<int64_t>(m_now) + c.ms);
    server->Tick();
    EXPECT_NEAR(server->GetLastStep(), c.step, 1e-5f) << c.ms << " ms";
  }
  EXPECT_EQ(object->Updates, 5);
}

TEST_F(GameServerTest, TheAverageIsThePlainMeanUntilTheRingIsFullThenMovesByTheOldest) {
  auto server = NewServer();
  server->LoadLevel(SmartNetManager::MODE_LOCAL, "");
  float sum = 0.0f;
  for (int i = 1; i <= GameServer::kRingSize; ++i) {
    TickAfter(*server, static_cast<uint32_t>(i * 10));
    sum += static_cast<float>(i) * 0.01f;
    EXPECT_NEAR(server->GetAverageStep(), sum / static_cast<float>(i), 1e-5f) << "tick " << i;
  }
  const float before = server->GetAverageStep();
  TickAfter(*server, 210);
  EXPECT_NEAR(server->GetAverageStep(), before + (0.21f - 0.01f) / 20.0f, 1e-5f);

  server->SetUseAverage(true);
  CountingObj* object = AddCounting(*server, CVector(0.0f, 0.0f, 0.0f));
  TickAfter(*server, 2000);
  EXPECT_NEAR(object->Elapsed, server->GetAverageStep(), 1e-5f);
  EXPECT_LE(object->Elapsed, GameServer::kMaxStep);
}

TEST_F(GameServerTest, APausedServerAdvancesNothingButKeepsItsTimeBase) {
  auto server = NewServer();
  server->LoadLevel(SmartNetManager::MODE_LOCAL, "");
  CountingObj* object = AddCounting(*server, CVector(0.0f, 0.0f, 0.0f));
  PostTimerEvent(object->m_ObjID, 0.05f);
  server->SetPaused(true);
  TickAfter(*server, 100);
  TickAfter(*server, 5000);
  EXPECT_EQ(object->Updates, 0);
  EXPECT_EQ(m_events.Pending.size(), 1u);

  server->SetPaused(false);
  TickAfter(*server, 30);
  EXPECT_EQ(object->Updates, 1);
  EXPECT_NEAR(object->Elapsed, 0.03f, 1e-5f);
  TickAfter(*server, 30);
  EXPECT_TRUE(m_events.Pending.empty());
}

TEST_F(GameServerTest, StepModeLetsExactlyOneTickAdvancePerUnpause) {
  if (!g_Kernel->m_engineCfg) GTEST_SKIP() << "no configuration in this process";
  CVar& stepMode = g_Kernel->GetEngineCfg().m_StepMode;
  const int32_t previous = stepMode.GetInt();
  stepMode.SetInt(1);
  auto server = NewServer();
  server->LoadLevel(SmartNetManager::MODE_LOCAL, "");
  CountingObj* object = AddCounting(*server, CVector(0.0f, 0.0f, 0.0f));
  for (int key = 0; key < 3; ++key) {
    server->SetPaused(false);
    TickAfter(*server, 20);
    TickAfter(*server, 20);
  }
  stepMode.SetInt(previous);
  EXPECT_EQ(object->Updates, 3);
  EXPECT_TRUE(server->IsPaused());
}

// The sample scene holds player 1's mage: the host's peer plays him.
TEST_F(GameServerTest, TheLevelLoadGivesTheHostPlayer1AndStartsEveryObjectOnce) {
  auto server = std::make_unique<GameServer>([this] { return m_now; });
  LogCapture log;
  StartLevel(*server);
  GObjContainer* container = server->GetContainer();
  GObj* player = container->GetEntityByObjName("Player1");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetClass(), GPlayer::GetClassRecord());
  EXPECT_EQ(player->m_Belong, 1);
  EXPECT_EQ(server->GetPeerPlayers().at(0), player->m_ObjID);
  EXPECT_FALSE(log.Contains("Player1 was not found"));
  EXPECT_TRUE(server->IsStarted());
  ASSERT_GT(container->GetObjects().size(), 5u);
  EXPECT_EQ(m_events.Delivered.size(), container->GetObjects().size());
  std::set<int32_t> reached;
  for (const auto& delivery : m_events.Delivered) {
    EXPECT_EQ(delivery.EventID, GE_GAME_START);
    EXPECT_TRUE(reached.insert(delivery.ObjID).second) << "twice to " << delivery.ObjID;
  }
  EXPECT_EQ(container->GetEntityByObjName("Farmhouse")->m_ModelNum, server->GetModelNum("House"));
  EXPECT_EQ(m_events.Names.size(), 37u);
}

// A scene without "Player1" gets one of no player's, for the host's peer.
TEST_F(GameServerTest, TheLevelLoadMakesAMissingPlayer1) {
  const std::filesystem::path scene = m_scratch / "mageless.xml";
  std::ofstream(scene) << "<Scene><object ModelName=\"House\" name=\"Hall\"/></Scene>";
  auto server = std::make_unique<GameServer>([this] { return m_now; });
  LogCapture log;
  StartLevel(*server, scene.c_str());
  GObj* player = server->GetContainer()->GetEntityByObjName("Player1");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetClass(), GPlayer::GetClassRecord());
  EXPECT_EQ(server->GetPeerPlayers().at(0), player->m_ObjID);
  EXPECT_TRUE(log.Contains("Player1 was not found. Create Player1 PlayerID=1000"));
}

TEST_F(GameServerTest, ObjectsOfTheSceneKeepTheirIdsAndNestedChildrenAttach) {
  const std::filesystem::path scene = m_scratch / "nested.xml";
  std::ofstream(scene) << "<Scene><object ObjectID=\"40\" ModelName=\"House\" name=\"Hall\">"
                          "<object ObjectID=\"41\" ClassName=\"CountingObj\" name=\"Inside\"/></object>"
                          "<object ModelName=\"Nothing\"><object ObjectID=\"50\" ClassName=\"GObj\"/></object>"
                          "<object Belong=\"3\" ClassName=\"GObj\"/></Scene>";
  auto server = std::make_unique<GameServer>([this] { return m_now; });
  LogCapture log;
  StartLevel(*server, scene.c_str());
  GObjContainer* container = server->GetContainer();
  ASSERT_NE(container->GetEntityByObjID(40), nullptr);
  ASSERT_NE(container->GetEntityByObjID(41), nullptr);
  EXPECT_EQ(container->GetEntityByObjID(41)->m_ParentID, 40);
  EXPECT_EQ(container->GetEntityByObjID(50), nullptr);
  EXPECT_TRUE(log.Contains("no prototype <Nothing> is registered. object was not created."));
  EXPECT_EQ(server->GetPlayerIds(), std::vector<int32_t>({3}));
  EXPECT_EQ(container->m_SceneVersion, 1);
  EXPECT_EQ(server->GetObjModelName(40), CStr("House"));
  EXPECT_EQ(server->GetObjModelName(41), CStr("Model Unknown"));  // made by class name
  EXPECT_EQ(server->GetObjModelName(9999), CStr("Model Unknown"));
}

TEST_F(GameServerTest, ASavedGameLoadsIntoAFreshServerAndSavesTheSameFile) {
  const std::filesystem::path first = m_scratch / "first.xml";
  const std::filesystem::path second = m_scratch / "second.xml";
  {
    auto server = std::make_unique<GameServer>([this] { return m_now; });
    StartLevel(*server);
    TickAfter(*server, 100);
    GObj* tree = server->GetContainer()->GetEntityByObjName("OldOak");
    ASSERT_NE(tree, nullptr);
    tree->SetTTL(30.0f);
    GAIEvent later;
    later.EventID = GE_TIME_PERIOD;
    later.RecipientID = tree->m_ObjID;
    later.SenderID = 2;
    later.TimeOut = 12.5f;
    PostGameEvent(later);
    server->GetContainer()->m_RuntimeSave = 1;
    ASSERT_TRUE(server->SaveScene(first.c_str()));
  }
  m_events.Pending.clear();
  auto server = std::make_unique<GameServer>([this] { return m_now; });
  StartLevel(*server, first.c_str());
  EXPECT_EQ(server->GetContainer()->m_SceneVersion, 2);
  server->GetContainer()->m_RuntimeSave = 1;
  ASSERT_TRUE(server->SaveScene(second.c_str()));
  const std::string saved = ReadFile(first);
  EXPECT_NE(saved.find("<ProcessManager>"), std::string::npos);
  EXPECT_NE(saved.find("TimeOut=\"12.500\""), std::string::npos);
  EXPECT_NE(saved.find("name=\"OldOak\""), std::string::npos);
  EXPECT_EQ(ReadFile(second), saved);
}

TEST_F(GameServerTest, ALevelSaveHasNoRunTimeParts) {
  const std::filesystem::path path = m_scratch / "level.xml";
  auto server = std::make_unique<GameServer>([this] { return m_now; });
  StartLevel(*server);
  ASSERT_TRUE(server->SaveScene(path.c_str()));
  const std::string saved = ReadFile(path);
  EXPECT_EQ(saved.find("ProcessManager"), std::string::npos);
  EXPECT_EQ(saved.find("NetManager"), std::string::npos);
  EXPECT_NE(saved.find("<Version Number=\"2.0\""), std::string::npos);
}

TEST_F(GameServerTest, ASaveThatCannotBeWrittenFailsAndLeavesTheOldFile) {
  auto server = std::make_unique<GameServer>([this] { return m_now; });
  StartLevel(*server);
  const std::filesystem::path old = m_scratch / "old.xml";
  std::ofstream(old) << "<Scene/>";
  chmod(old.c_str(), 0444);
  LogCapture log;
  EXPECT_FALSE(server->SaveScene(old.c_str()));
  EXPECT_EQ(ReadFile(old), "<Scene/>");
  const std::filesystem::path nowhere = m_scratch / "missing" / "scene.xml";
  EXPECT_FALSE(server->SaveScene(nowhere.c_str()));
  EXPECT_TRUE(log.Contains("Error: cannot save the scene"));
  EXPECT_TRUE(log.Contains(nowhere.c_str()));
}

TEST_F(GameServerTest, MergedGridsCloseFineCellsUnderBlockedCoarseCells) {
  auto server = NewServer();
  PassMap* coarse = server->GetCoarseMap();
  PassMap* fine = server->GetFineMap();
  ASSERT_EQ(coarse->GetCellWidth(), 2.0f);
  coarse->SetCell(3, 4, 255);
  fine->SetCell(12, 16, 200);  // the fine cells of coarse (3, 4) are 12..15 x 16..19
  server->MergePassMaps();
  EXPECT_EQ(fine->GetCell(12, 16), 255);  // saturates
  EXPECT_EQ(fine->GetCell(15, 19), 128);
  EXPECT_EQ(fine->GetCell(16, 19), 0);
  EXPECT_EQ(GetCoarsePassMap(), coarse);
  EXPECT_EQ(GetFinePassMap(), fine);
  EXPECT_EQ(GSpatialGrid::GetInstance()->GetCountX(), 65);  // the sample's 256 units in cells of 4, and one
  server->Shutdown();
  EXPECT_EQ(GetCoarsePassMap(), nullptr);
  EXPECT_EQ(GSpatialGrid::GetInstance(), nullptr);
}

}  // namespace
