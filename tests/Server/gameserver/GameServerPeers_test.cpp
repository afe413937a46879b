// A hosted level load hands the map's player slots to the connected peers at random, with the
// server's own generator.

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "GameServerFixture.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServerParts.h"
#include "Server/net/NetPeer.h"
#include "Server/net/NetTestSupport.h"
#include "core/Random.h"

namespace {

using net_tests::Introduce;
using net_tests::LoopbackSettings;
using net_tests::RawPeer;

// Records which player each peer took.
class RecordingPlayers final : public GameServerPart {
 public:
  RecordingPlayers() { AddGameServerPart(this); }
  ~RecordingPlayers() override { RemoveGameServerPart(this); }
  void AssignPlayerPeer(GObj* player, int32_t peerId, bool taken) override {
    if (taken) Taken[peerId] = player->m_Name.c_str();
  }
  std::map<int32_t, std::string> Taken;
};

class GameServerPeers : public GameServerTest {
 protected:
  // A map with the four slots Player1 to Player4, hosted for the host itself (peer 0, without
  // a mage of its own) and a guest for each mage given.
  std::map<int32_t, std::string> HostFor(std::vector<const char*> mages, uint32_t seed) {
    const std::filesystem::path scene = m_scratch / "slots.xml";
    std::ofstream(scene) << "<Scene><object ModelName=\"Player1\" name=\"Player1\"/>"
                            "<object ModelName=\"Player2\" name=\"Player2\"/>"
                            "<object ModelName=\"Player2\" name=\"Player3\"/>"
                            "<object ModelName=\"Player2\" name=\"Player4\"/></Scene>";
    SmartNetManager host(LoopbackSettings());
    EXPECT_TRUE(host.Start(SmartNetManager::MODE_HOST));
    SmartNetManager::g_NetManager = &host;
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (const char* mage : mages) {
      peers.push_back(std::make_unique<RawPeer>(host.GetLocalPort()));
      EXPECT_GT(Introduce(host, *peers.back(), "guest", mage), 0);
    }
    RecordingPlayers players;
    Random::Process().Seed(seed);
    {
      GameServer server([this] { return m_now; });
      server.Init();
      server.LoadLevel(SmartNetManager::MODE_HOST, scene.c_str());
      EXPECT_FALSE(server.IsStarted());
      m_map = server.GetPeerPlayers();
      GObj* slot = server.GetContainer()->GetEntityByObjName(players.Taken.empty() ? "" : players.Taken.begin()->second.c_str());
      if (slot) m_firstModel = server.GetObjModelName(slot->m_ObjID).c_str();
      server.Shutdown();
    }
    SmartNetManager::g_NetManager = nullptr;
    return players.Taken;
  }

  std::map<int32_t, int32_t> m_map;
  std::string m_firstModel;
};

TEST_F(GameServerPeers, ThreePeersTakeThreeOfFourSlotsAtRandom) {
  const auto taken = HostFor({"Player2", "Player2"}, 11);
  ASSERT_EQ(taken.size(), 3u);
  std::set<std::string> slots;
  for (const auto& [peer, name] : taken) slots.insert(name);
  EXPECT_EQ(slots.size(), 3u);
  EXPECT_EQ(m_map.size(), 3u);
  for (const auto& [peer, objId] : m_map) EXPECT_TRUE(taken.count(peer)) << peer;
  EXPECT_EQ(m_firstModel, "Player1");  // the host chose no mage: its slot shows Player1

  EXPECT_EQ(HostFor({"Player2", "Player2"}, 11), taken);  // the same seed, the same game
  std::set<std::map<int32_t, std::string>> games;
  for (uint32_t seed = 1; seed <= 8; ++seed) games.insert(HostFor({"Player2", "Player2"}, seed));
  EXPECT_GT(games.size(), 1u);
}

TEST_F(GameServerPeers, AtMostTheFourSlotsAreTaken) {
  const auto taken = HostFor({"Player2", "Player2", "Player2", "Player2"}, 3);
  EXPECT_EQ(taken.size(), 4u);
  EXPECT_EQ(m_map.size(), 4u);
}

}  // namespace

namespace {

// The commands of the whole packets among the bytes a raw peer read.
std::vector<uint8_t> PeerCommands(const std::vector<unsigned char>& bytes) {
  std::vector<uint8_t> commands;
  for (size_t at = 0; at + sizeof(SimpleNetPacket) <= bytes.size();) {
    const auto* packet = reinterpret_cast<const SimpleNetPacket*>(bytes.data() + at);
    const int size = GetPacketSize(packet);
    if (size <= 0) break;
    commands.push_back(packet->Command);
    at += static_cast<size_t>(size);
  }
  return commands;
}

TEST_F(GameServerPeers, EachWaitingPeerHearsOnceThatTheGameWaits) {
  SmartNetManager host(LoopbackSettings());
  ASSERT_TRUE(host.Start(SmartNetManager::MODE_HOST));
  SmartNetManager::g_NetManager = &host;
  RawPeer first(host.GetLocalPort());
  RawPeer second(host.GetLocalPort());
  ASSERT_GT(Introduce(host, first), 0);
  ASSERT_GT(Introduce(host, second), 0);
  {
    GameServer server([this] { return m_now; });
    server.Init();
    server.LoadLevel(SmartNetManager::MODE_HOST, "");
    server.SetStarted(true);
    // Ready after the handshake; a peer falls back to waiting when the start is asked again.
    for (int i = 0; i < host.GetPeerCount(); ++i) host.GetPeer(i).state = PEER_ASKED_START;
    for (int tick = 0; tick < 4; ++tick) TickAfter(server, 20);
    for (RawPeer* peer : {&first, &second}) {
      const std::vector<uint8_t> commands = PeerCommands(peer->Read(4096, 300));
      EXPECT_EQ(std::count(commands.begin(), commands.end(), SRV_CMD_MBX), 1);
    }
    server.Shutdown();
  }
  SmartNetManager::g_NetManager = nullptr;
}

}  // namespace
