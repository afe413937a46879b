// Which objects send their state in a frame: every object in local play, the changed ones and
// a budgeted round robin over the rest in a hosted game (watched here in local play with
// netDebug on), nothing on a guest.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ConfigValues.h"
#include "GameServerFixture.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/net/NetTestSupport.h"
#include "core/EngineCfg.h"

namespace {

using net_tests::LoopbackSettings;

// Records the ObjIDs in the order they were asked to send; each send is one packet.
class SentLog {
 public:
  std::vector<int32_t> Ids;
};

class ReplicatingObj : public GAllocObj {
 public:
  explicit ReplicatingObj(SentLog& log) : m_log(log) {}
  bool NeedsSend() const override { return Needs; }
  void SendState() override {
    m_log.Ids.push_back(m_ObjID);
    Needs = false;
    CSimplePacket packet;
    packet.hdr.ObjID = m_ObjID;
    packet.hdr.Command = SRV_CMD_UPDATEUNIT;
    for (int32_t i = 0; i < Packets; ++i) SmartNetManager::g_NetManager->Send(-1, &packet.hdr, -1);
  }
  bool Needs = false;
  int32_t Packets = 1;

 private:
  SentLog& m_log;
};

class GameServerReplication : public GameServerTest {
 protected:
  // A server without a level, holding count replicating objects, and a budget that two
  // objects' packets exceed.
  std::unique_ptr<GameServer> ServerWith(int32_t count) {
    auto server = NewServer();
    for (int32_t i = 0; i < count; ++i) {
      auto* object = new ReplicatingObj(m_log);
      object->AddRef();
      server->GetContainer()->Add(object, -1);
      m_objects.push_back(object);
    }
    server->GetContainer()->m_GameRules.NetSequenceSize = PacketSize() * 3 / 2;
    return server;
  }
  static int32_t PacketSize() {
    CSimplePacket packet;
    return GetPacketSize(&packet.hdr);
  }
  std::vector<int32_t> Ids(std::initializer_list<size_t> indexes) const {
    std::vector<int32_t> ids;
    for (size_t index : indexes) ids.push_back(m_objects[index]->m_ObjID);
    return ids;
  }
  // The ObjIDs asked in one replication pass.
  std::vector<int32_t> Pass(GameServer& server) {
    m_log.Ids.clear();
    server.ReplicateState();
    return m_log.Ids;
  }

  SentLog m_log;
  std::vector<ReplicatingObj*> m_objects;
  ConfigValues m_debug{{&g_Kernel->GetEngineCfg().m_netDebug, "1"}};
};

TEST_F(GameServerReplication, TheBudgetStopsAPassAndTheNextFrameContinuesAtTheFirstUnsentObject) {
  auto server = ServerWith(10);
  EXPECT_EQ(Pass(*server), Ids({0, 1}));
  EXPECT_EQ(Pass(*server), Ids({2, 3}));
  EXPECT_EQ(Pass(*server), Ids({4, 5}));
  EXPECT_EQ(Pass(*server), Ids({6, 7}));
  // The last pair ends the round; the next starts again at the smallest ObjID.
  EXPECT_EQ(Pass(*server), Ids({8, 9}));
  EXPECT_EQ(Pass(*server), Ids({0, 1}));
  server->Shutdown();
}

TEST_F(GameServerReplication, APositionPastEveryObjectStartsAtTheSmallest) {
  auto server = ServerWith(10);
  for (int i = 0; i < 4; ++i) Pass(*server);
  // The objects from the position on went away between frames.
  for (size_t index = 8; index < 10; ++index) m_objects[index]->m_Flags |= GOBJ_DELETED;
  server->GetContainer()->RemoveDeleted();
  EXPECT_EQ(Pass(*server), Ids({0, 1}));
  EXPECT_EQ(Pass(*server), Ids({2, 3}));
  server->Shutdown();
}

TEST_F(GameServerReplication, WhenEveryObjectFitsEachPassStartsAtTheSmallest) {
  auto server = ServerWith(3);
  server->GetContainer()->m_GameRules.NetSequenceSize = PacketSize() * 10;
  EXPECT_EQ(Pass(*server), Ids({0, 1, 2}));
  EXPECT_EQ(Pass(*server), Ids({0, 1, 2}));
  server->Shutdown();
}

TEST_F(GameServerReplication, ChangedObjectsGoFirstEvenWhenTheirBytesAloneExceedTheBudget) {
  auto server = ServerWith(10);
  for (size_t index : {3u, 7u}) {
    m_objects[index]->Needs = true;
    m_objects[index]->Packets = 3;
  }
  // The budget is spent by the changed objects; the round robin waits for the next frame.
  EXPECT_EQ(Pass(*server), Ids({3, 7}));
  EXPECT_EQ(Pass(*server), Ids({0, 1}));
  server->Shutdown();
}

TEST_F(GameServerReplication, TheStatisticsLineGoesToTheSendLogByNetLogging) {
  auto server = ServerWith(10);
  m_objects[3]->Needs = true;
  const int32_t size = PacketSize();
  {
    NetSettings settings = LoopbackSettings();
    settings.logging = 2;
    SmartNetManager logged(settings, {}, m_scratch.string());
    ASSERT_TRUE(logged.Start(SmartNetManager::MODE_LOCAL));
    SmartNetManager* own = SmartNetManager::g_NetManager;
    SmartNetManager::g_NetManager = &logged;
    for (const char* level : {"1", "2", "0"}) {
      ConfigValues logging{{&g_Kernel->GetEngineCfg().m_netLogging, level}};
      Pass(*server);
    }
    SmartNetManager::g_NetManager = own;
  }
  std::ifstream in(m_scratch / "NetSend.log", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string expected = "All obj=10, need send=1, send in scrap=1, not send=8. Scrap size=" +
                               std::to_string(2 * size) + "\r\nScrap size=" + std::to_string(2 * size) + "\r\n";
  EXPECT_EQ(text.str().substr(0, expected.size()), expected);
  EXPECT_EQ(text.str().find("Scrap size", expected.size()), std::string::npos);
  server->Shutdown();
}

TEST_F(GameServerReplication, LocalPlayWithoutNetDebugAsksEveryObjectEveryFrame) {
  ConfigValues local{{&g_Kernel->GetEngineCfg().m_netDebug, "0"}};
  auto server = ServerWith(10);
  server->GetContainer()->m_GameRules.NetSequenceSize = 0;
  const std::vector<int32_t> all = Ids({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_EQ(Pass(*server), all);
  EXPECT_EQ(Pass(*server), all);
  m_objects[4]->m_Flags |= GOBJ_DELETED;
  EXPECT_EQ(Pass(*server), all);
  EXPECT_EQ(Pass(*server), Ids({0, 1, 2, 3, 5, 6, 7, 8, 9}));
  server->Shutdown();
}

// A guest that stops reading sets the host's would-block flag; the host then sends no state,
// but an object removed meanwhile must still be announced before it is purged.
TEST_F(GameServerReplication, AnObjectRemovedWhileAPeerIsBlockedIsAnnouncedBeforeItGoes) {
  auto server = ServerWith(3);
  SmartNetManager host(LoopbackSettings());
  ASSERT_TRUE(host.Start(SmartNetManager::MODE_HOST));
  net_tests::RawPeer peer(host.GetLocalPort());
  ASSERT_EQ(net_tests::Introduce(host, peer), 1);
  CTextPacket filler;
  filler.hdr.Command = CMD_TEXT_MESSAGE;
  bool blocked = false;
  for (int sent = 1; sent < 200000 && !blocked; ++sent) {
    blocked = host.Send(1, &filler.hdr, -1) == SmartNetManager::RESULT_WOULD_BLOCK;
    if (sent % 1000 == 0 && !blocked) host.FlushPeerQueues();
  }
  ASSERT_TRUE(blocked && host.IsWouldBlock());
  SmartNetManager* own = SmartNetManager::g_NetManager;
  SmartNetManager::g_NetManager = &host;
  m_objects[1]->Needs = true;
  m_objects[2]->m_Flags |= GOBJ_DELETED;
  const int32_t removed = m_objects[2]->m_ObjID;
  EXPECT_EQ(Pass(*server), Ids({2}));
  EXPECT_EQ(server->GetContainer()->GetEntityByObjID(static_cast<uint32_t>(removed)), nullptr);
  SmartNetManager::g_NetManager = own;
  server->Shutdown();
}

TEST_F(GameServerReplication, AGuestSendsNothing) {
  auto server = ServerWith(3);
  m_objects[0]->Needs = true;
  SmartNetManager guest(LoopbackSettings());
  ASSERT_TRUE(guest.Start(SmartNetManager::MODE_CLIENT));
  SmartNetManager* own = SmartNetManager::g_NetManager;
  SmartNetManager::g_NetManager = &guest;
  EXPECT_TRUE(Pass(*server).empty());
  EXPECT_TRUE(guest.ServerToClient().Empty());
  SmartNetManager::g_NetManager = own;
  server->Shutdown();
}

TEST_F(GameServerReplication, AnIdleSceneReplicatesNothingAfterTheFirstStates) {
  ConfigValues local{{&g_Kernel->GetEngineCfg().m_netDebug, "0"}};
  auto server = NewServer();
  server->LoadLevel(SmartNetManager::MODE_LOCAL, "");
  server->SetStarted(true);
  SmartNetManager* net = server->GetNetManager();
  ASSERT_NE(net, nullptr);
  TickAfter(*server, 40);
  server->ReplicateState();
  EXPECT_GT(net->ServerToClient().Size(), 5);
  net->ServerToClient().Clear();
  for (int frame = 0; frame < 3; ++frame) {
    TickAfter(*server, 40);
    server->ReplicateState();
    EXPECT_TRUE(net->ServerToClient().Empty()) << "frame " << frame;
  }
  server->Shutdown();
}

}  // namespace
