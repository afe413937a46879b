// Objects sending their state to the views through the net manager, against a plain version
// that sends every record unconditionally, in the same run. Each pass visits 1,000 objects.
//   SendState/moving: local play; every object moves each pass, so every object sends.
//   SendState/idle: local play; nothing changes after the first pass: nothing is sent.
//   PlainSend/moving and PlainSend/idle: the same records filled and sent every pass.
//   HostedReplication/moving and /idle: GameServer::ReplicateState of a hosted game with two
//     guests over loopback (the frame's byte budget, the camera-distance throttle); the
//     guests read what arrives. Idle sends nothing once every object sent its first state.
//   PlainHosted/moving and /idle: every object's record to every guest every pass.
// The counters give records and bytes per pass (per peer for the hosted ones), and per second
// at a pass a frame and 30 frames a second.
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

#include "bench/BareLevel.h"
#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/net/SmartNetManager.h"
#include "core/Kernel.h"
#include "platform/clock/Clock.h"

namespace {

constexpr int kObjects = 1000;

struct LocalGame {
  LocalGame() {
    RegisterGameServerClasses();
    GObjContainer::SetInstance(&container);
    net.Start(SmartNetManager::MODE_LOCAL);
    SmartNetManager::g_NetManager = &net;
    for (int i = 0; i < kObjects; ++i) {
      GObj* object = new GObj();
      object->AddRef();
      container.Add(object, -1);
      object->m_EngineModelID = 0x2000;
      object->m_Pos = CVector(static_cast<float>(i % 40), static_cast<float>(i / 40), 0.0f);
      object->InitFromProperties();
    }
  }
  ~LocalGame() {
    SmartNetManager::g_NetManager = nullptr;
    GObjContainer::SetInstance(nullptr);
  }
  LocalGame(const LocalGame&) = delete;
  LocalGame& operator=(const LocalGame&) = delete;

  void Move(bool moving) {
    if (!moving) return;
    for (GObj* object : container.GetObjects()) object->m_Pos.x += 0.25f;
  }
  // The view's turn: records and bytes taken.
  void Drain(int64_t& records, int64_t& bytes) {
    while (!net.ServerToClient().Empty()) {
      SimpleNetPacket* packet = net.ServerToClient().Pop();
      ++records;
      bytes += GetPacketSize(packet);
      VOK_FREE(packet);
    }
  }

  GObjContainer container;
  SmartNetManager net;
};

// The plain work: every object's record filled and sent to everyone.
void SendEveryRecord(GObjContainer& container, SmartNetManager& net) {
  for (GObj* object : container.GetObjects()) {
    CServerPacket packet;
    object->FillServerPacket(packet);
    net.Send(-1, &packet.hdr, -1);
  }
}

void Report(benchmark::State& state, int64_t records, int64_t bytes) {
  const auto passes = static_cast<double>(state.iterations());
  state.counters["records/pass"] = static_cast<double>(records) / passes;
  state.counters["bytes/pass"] = static_cast<double>(bytes) / passes;
}

void SendState(benchmark::State& state) {
  LocalGame game;
  const bool moving = state.range(0) != 0;
  int64_t records = 0;
  int64_t bytes = 0;
  // The first pass creates every object on the view.
  for (GObj* object : game.container.GetObjects()) object->SendState();
  game.Drain(records, bytes);
  records = 0;
  bytes = 0;
  for (auto _ : state) {
    game.Move(moving);
    for (GObj* object : game.container.GetObjects()) object->SendState();
    game.Drain(records, bytes);
  }
  Report(state, records, bytes);
}

void PlainSend(benchmark::State& state) {
  LocalGame game;
  const bool moving = state.range(0) != 0;
  int64_t records = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    game.Move(moving);
    SendEveryRecord(game.container, game.net);
    game.Drain(records, bytes);
  }
  Report(state, records, bytes);
}

BENCHMARK(SendState)->ArgName("moving")->Arg(1)->Arg(0);
BENCHMARK(PlainSend)->ArgName("moving")->Arg(1)->Arg(0);

constexpr int kGuests = 2;
constexpr double kFramesPerSecond = 30.0;

NetSettings Loopback() {
  NetSettings settings;
  settings.defaultPort = 0;
  settings.broadcastPort = 0;
  // The guests take everything that arrived in one frame.
  settings.frameRecords = 1000000;
  settings.frameReadMs = 1000;
  return settings;
}

// A started hosted game of 1,000 objects with its guests joined over loopback, the guests'
// cameras on the middle of the map. The budget and distances are the configuration's lowest
// (netQuality 0).
struct HostedGame {
  HostedGame() {
    GameServer::RegisterGameClasses();
    host.Start(SmartNetManager::MODE_HOST);
    SmartNetManager::g_NetManager = &host;
    for (int i = 0; i < kGuests; ++i) Join();
    server = std::make_unique<GameServer>(plat::MillisecondClock);
    server->Init();
    server->LoadLevel(SmartNetManager::MODE_HOST, CStr());
    GameRules& rules = server->GetContainer()->m_GameRules;
    rules.NetSequenceSize = 3000;
    rules.NetNearDist = 500;
    rules.NetFarDist = 1500;
    for (int i = 0; i < host.GetPeerCount(); ++i) {
      float* camera = host.GetPeer(i).camera;
      camera[0] = camera[1] = 640.0f;
    }
    for (int i = 0; i < kObjects; ++i) {
      GObj* object = new GObj();
      object->AddRef();
      server->GetContainer()->Add(object, -1);
      object->m_EngineModelID = 0x2000;
      object->m_Pos = CVector(static_cast<float>(i % 40) - 20.0f, static_cast<float>(i / 40) - 12.0f, 0.0f);
      object->InitFromProperties();
    }
    server->StartGame();
  }
  ~HostedGame() {
    server.reset();
    SmartNetManager::g_NetManager = nullptr;
  }
  HostedGame(const HostedGame&) = delete;
  HostedGame& operator=(const HostedGame&) = delete;

  void Join() {
    guests.push_back(std::make_unique<SmartNetManager>(Loopback()));
    SmartNetManager& guest = *guests.back();
    guest.Start(SmartNetManager::MODE_CLIENT);
    int32_t id = -1;
    std::thread joiner([&] { guest.Connect("127.0.0.1", host.GetLocalPort(), id); });
    const uint32_t start = plat::MillisecondClock();
    for (int32_t accepted = -1; accepted < 0 && plat::MillisecondClock() - start < 5000;) {
      int32_t out = -1;
      accepted = host.Connect(nullptr, 0, out);
    }
    joiner.join();
  }
  void Move(bool moving) {
    if (!moving) return;
    for (GObj* object : server->GetContainer()->GetObjects()) {
      object->m_Pos.x += 0.25f;
      if (object->m_Pos.x > 60.0f) object->m_Pos.x -= 120.0f;
    }
  }
  // A frame's writes to the guests, and the guests' reads of what arrived.
  void Deliver(int64_t& records, int64_t& bytes) {
    host.FlushPeerQueues();
    for (auto& guest : guests) {
      guest->ReceiveToQueue();
      while (SimpleNetPacket* packet = guest->ServerToClient().Pop()) {
        ++records;
        bytes += GetPacketSize(packet);
        VOK_FREE(packet);
      }
    }
    while (SimpleNetPacket* packet = host.ServerToClient().Pop()) VOK_FREE(packet);
  }
  // Until every object sent its first state and it arrived.
  void Settle() {
    int64_t records = 0;
    int64_t bytes = 0;
    for (int pass = 0; pass < 200; ++pass) {
      server->ReplicateState();
      Deliver(records, bytes);
    }
  }

  // 4 x 4 cells: client coordinates 0 to 1280.
  bench_support::BareLevel level{4};
  SmartNetManager host{Loopback()};
  std::vector<std::unique_ptr<SmartNetManager>> guests;
  std::unique_ptr<GameServer> server;
};

void ReportPerPeer(benchmark::State& state, int64_t records, int64_t bytes) {
  const double passes = static_cast<double>(state.iterations()) * kGuests;
  state.counters["records/pass/peer"] = static_cast<double>(records) / passes;
  state.counters["bytes/pass/peer"] = static_cast<double>(bytes) / passes;
  state.counters["records/s/peer"] = static_cast<double>(records) / passes * kFramesPerSecond;
  state.counters["bytes/s/peer"] = static_cast<double>(bytes) / passes * kFramesPerSecond;
}

void HostedReplication(benchmark::State& state) {
  HostedGame game;
  const bool moving = state.range(0) != 0;
  game.Settle();
  int64_t records = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    game.Move(moving);
    game.server->ReplicateState();
    game.Deliver(records, bytes);
  }
  ReportPerPeer(state, records, bytes);
}

void PlainHosted(benchmark::State& state) {
  HostedGame game;
  const bool moving = state.range(0) != 0;
  game.Settle();
  int64_t records = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    game.Move(moving);
    SendEveryRecord(*game.server->GetContainer(), game.host);
    game.Deliver(records, bytes);
  }
  ReportPerPeer(state, records, bytes);
}

BENCHMARK(HostedReplication)->ArgName("moving")->Arg(1)->Arg(0);
BENCHMARK(PlainHosted)->ArgName("moving")->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
