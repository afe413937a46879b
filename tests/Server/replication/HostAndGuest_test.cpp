// A hosted game and a guest in two processes over loopback. The host runs the game server
// with its objects; the guest, a second process, runs the frame a joined game runs (command
// routing, tick and replication only move packets) and applies what arrives to its scene.
// When the host asks in a chat line, the guest writes its scene's nodes to a file and answers
// in a chat line, which the host's command routing passes on to the host's own view.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "ClientEngineServices.h"
#include "Server/gameserver/GAllocObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/net/NetTestSupport.h"
#include "Server/net/packets/PacketReader.h"
#include "core/Hooks.h"
#include "engine/scene/ClientTestSupport.h"
#include "platform/clock/Clock.h"

namespace {

using net_tests::ForkedPeer;
using net_tests::LoopbackSettings;
using net_tests::WaitUntil;

constexpr float kHalf = 64.0f;
constexpr uint32_t kGuestLifeMs = 25000;

// Moves as a unit does: its first state creates it, then each move goes out as a position
// record in the round robin, where the transport spaces a far peer's updates a second apart.
class Walker : public GAllocObj {
 public:
  void SendState() override {
    if (m_Flags & GOBJ_CREATE_PENDING) {
      GAllocObj::SendState();
      m_Sent = m_Pos;
      return;
    }
    if (m_Pos.x == m_Sent.x && m_Pos.y == m_Sent.y && m_Pos.z == m_Sent.z) return;
    CPositionPacket position;
    FillPositionPacket(position.hdr);
    SmartNetManager::g_NetManager->Send(-1, &position.hdr, -1);
    m_Sent = m_Pos;
  }

 private:
  CVector m_Sent;
};

CTextPacket Chat(const std::string& text) {
  CTextPacket packet;
  WritePacketText(packet.Text1, text.c_str());
  return packet;
}

std::string ChatText(const SimpleNetPacket* packet) {
  const auto* text = PacketAs<CTextPacket>(packet, static_cast<std::size_t>(GetPacketSize(packet)));
  return text && packet->Command == CMD_TEXT_MESSAGE ? std::string(PacketTextView(text->Text1)) : std::string();
}

// A node as the guest wrote it: client coordinates.
using GuestScene = std::map<int32_t, CVector>;

class HostAndGuest : public scene_tests::ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    Server(SERVER_STATIC_MODELS).Add("tower");
    RegisterGameServerClasses();
    m_engine = std::make_unique<ClientEngineServices>(*m_client);
    char folder[4096];
    ASSERT_NE(getcwd(folder, sizeof(folder)), nullptr);
    m_folder = folder;
  }
  void TearDown() override {
    m_server.reset();
    SmartNetManager::g_NetManager = nullptr;
    m_engine.reset();
    ClientTest::TearDown();
  }

  // The guest's process: joins, then runs frames until the host ends the game.
  int RunGuest(uint16_t port) {
    SmartNetManager guest(LoopbackSettings());
    if (!guest.Start(SmartNetManager::MODE_CLIENT)) return 10;
    SmartNetManager::g_NetManager = &guest;
    int32_t id = -1;
    if (guest.Connect("127.0.0.1", port, id) != 1) return 11;
    GameServer server(plat::MillisecondClock);
    server.Init();
    // The camera stands at the map's corner.
    CClientPacket camera;
    camera.hdr.Command = CNT_CMD_CAMERAUPDATE;
    guest.ClientToServer().PushCopy(&camera.hdr);
    const uint32_t start = plat::MillisecondClock();
    while (plat::MillisecondClock() - start < kGuestLifeMs) {
      server.ProcessClientCommands();
      server.Tick();
      server.ReplicateState();
      while (SimpleNetPacket* packet = guest.ServerToClient().Pop()) {
        const int result = TakeOnGuest(guest, packet);
        VOK_FREE(packet);
        if (result >= 0) return result;
      }
      plat::SleepMs(2);
    }
    return 12;
  }
  // -1 to go on, else the guest's exit status.
  int TakeOnGuest(SmartNetManager& guest, const SimpleNetPacket* packet) {
    if (packet->Command == SRV_CMD_QUITGAME) return 0;
    const std::string text = ChatText(packet);
    if (text.rfind("dump ", 0) == 0) {
      if (!WriteGuestScene(text.substr(5))) return 13;
      const CTextPacket answer = Chat("dumped " + text.substr(5));
      guest.ClientToServer().PushCopy(&answer.hdr);
      return -1;
    }
    if (packet->Command == SRV_CMD_CREATEUNIT) m_created.insert(packet->ObjID);
    m_client->ApplyServerPacket(packet, static_cast<size_t>(GetPacketSize(packet)), &m_game);
    return -1;
  }
  bool WriteGuestScene(const std::string& name) {
    std::ofstream out(m_folder + "/guest" + name + ".txt");
    out << m_client->GetRegisteredCount() << "\n";
    for (int32_t id : m_created) {
      const Node* node = m_client->FindNode(id);
      if (node) out << id << " " << node->m_origin.x << " " << node->m_origin.y << " " << node->m_origin.z << "\n";
    }
    return static_cast<bool>(out);
  }

  // The host's frames for ms of real time, the host's own view taking what it was sent;
  // true when a chat line ending in that text reached the view.
  bool HostFrames(uint32_t ms, const std::string& awaited = std::string()) {
    bool heard = false;
    WaitUntil(
        [&] {
          m_server->ProcessClientCommands();
          m_server->Tick();
          m_server->ReplicateState();
          while (SimpleNetPacket* packet = m_host->ServerToClient().Pop()) {
            // The host passes a guest's line on under the guest's name.
            const std::string text = ChatText(packet);
            heard = heard || (!awaited.empty() && text.size() >= awaited.size() &&
                              text.compare(text.size() - awaited.size(), awaited.size(), awaited) == 0);
            VOK_FREE(packet);
          }
          plat::SleepMs(2);
          return heard;
        },
        ms);
    return heard;
  }
  // The guest's scene once everything sent so far has reached it; count takes its node count.
  GuestScene AskGuest(const std::string& name, size_t& count) {
    const CTextPacket ask = Chat("dump " + name);
    m_host->Send(1, &ask.hdr, -1);
    EXPECT_TRUE(HostFrames(10000, "dumped " + name)) << name;
    GuestScene scene;
    std::ifstream in(m_folder + "/guest" + name + ".txt");
    count = 0;
    in >> count;
    int32_t id = 0;
    CVector at;
    while (in >> id >> at.x >> at.y >> at.z) scene[id] = at;
    return scene;
  }

  GObj* AddTower(const CVector& pos) {
    const int32_t id = m_server->GetContainer()->CreateDummy("tower", "tower", pos, 0.0f, 1.0f, -1, 1, 0.0f, false);
    return m_server->GetContainer()->GetEntityByObjID(static_cast<uint32_t>(id));
  }
  Walker* AddWalker(const CVector& pos) {
    auto* walker = new Walker();
    walker->AddRef();
    m_server->GetContainer()->Add(walker, -1);
    walker->m_Pos = pos;
    walker->m_EngineModelID = m_client->GetEngineModel("tower");
    walker->InitFromProperties();
    return walker;
  }
  static void ExpectAt(const GuestScene& scene, const GObj& object) {
    const auto found = scene.find(object.m_ObjID);
    ASSERT_NE(found, scene.end()) << object.m_ObjID;
    const CVector client = (object.m_Pos + CVector(kHalf, kHalf, 0.0f)) * 10.0f;
    // The wire keeps a quarter of a client unit.
    EXPECT_NEAR(found->second.x, client.x, 0.25f) << object.m_ObjID;
    EXPECT_NEAR(found->second.y, client.y, 0.25f) << object.m_ObjID;
  }

  std::string m_folder;
  std::unique_ptr<ClientEngineServices> m_engine;
  DroppedEvents m_events;
  std::unique_ptr<SmartNetManager> m_host;
  std::unique_ptr<GameServer> m_server;
  std::set<int32_t> m_created;
};

TEST_F(HostAndGuest, TheGuestsSceneFollowsTheHostsObjects) {
  m_host = std::make_unique<SmartNetManager>(LoopbackSettings());
  ASSERT_TRUE(m_host->Start(SmartNetManager::MODE_HOST));
  SmartNetManager::g_NetManager = m_host.get();
  const uint16_t port = m_host->GetLocalPort();
  ForkedPeer guest;
  guest.Start([&] { return RunGuest(port); });
  ASSERT_TRUE(WaitUntil([&] {
    int32_t id = -1;
    return m_host->Connect(nullptr, 0, id) == 1;
  }));

  m_server = std::make_unique<GameServer>(plat::MillisecondClock);
  m_server->Init();
  m_server->LoadLevel(SmartNetManager::MODE_HOST, "");
  GameRules& rules = m_server->GetContainer()->m_GameRules;
  rules.NetSequenceSize = 100000;
  // Client units from the guest's camera at (0, 0, 0): the corner cell is near, the far
  // corner (client 1280, 1280) far.
  rules.NetNearDist = 200;
  rules.NetFarDist = 400;
  std::vector<GObj*> towers;
  for (int i = 0; i < 6; ++i) towers.push_back(AddTower(CVector(-60.0f + 2.0f * static_cast<float>(i), -58.0f, 0.0f)));
  GObj* doomed = AddTower(CVector(-50.0f, -50.0f, 0.0f));
  Walker* nearWalker = AddWalker(CVector(-55.0f, -60.0f, 0.0f));
  Walker* farWalker = AddWalker(CVector(55.0f, 55.0f, 0.0f));
  m_server->StartGame();
  HostFrames(100);

  size_t count = 0;
  GuestScene scene = AskGuest("start", count);
  size_t inView = 0;
  for (GObj* object : m_server->GetContainer()->GetObjects()) {
    if ((object->m_Flags & GOBJ_VISIBLE) == 0) continue;
    ++inView;
    ExpectAt(scene, *object);
  }
  EXPECT_EQ(inView, 9u);
  EXPECT_EQ(count, inView);

  const int32_t doomedId = doomed->m_ObjID;
  doomed->SetDeletedStatus(-1);
  // Both walkers walk for 300 ms, then stand.
  WaitUntil(
      [&] {
        nearWalker->m_Pos.x += 0.25f;
        farWalker->m_Pos.x -= 0.25f;
        HostFrames(10);
        return false;
      },
      300);
  // A far peer's update waits at most a second after the one before went.
  HostFrames(1300);
  scene = AskGuest("stopped", count);
  EXPECT_EQ(scene.count(doomedId), 0u);
  EXPECT_EQ(count, inView - 1);
  ExpectAt(scene, *nearWalker);
  ExpectAt(scene, *farWalker);
  for (GObj* tower : towers) ExpectAt(scene, *tower);

  // The end of the game ends the guest.
  m_server.reset();
  EXPECT_EQ(guest.Wait(10000), 0);
}

}  // namespace
