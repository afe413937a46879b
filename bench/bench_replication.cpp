// Objects sending their state to the local view through the net manager, against a plain
// version that sends every record unconditionally, in the same run. Each pass visits 1,000
// objects and the view takes what was sent; the counters give records and bytes per pass.
//   SendState/moving: every object moves each pass, so every object sends.
//   SendState/idle: nothing changes after the first pass: nothing is sent.
//   PlainSend/moving and PlainSend/idle: the same records filled and sent every pass.
#include <benchmark/benchmark.h>

#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/net/SmartNetManager.h"
#include "core/Kernel.h"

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
    for (GObj* object : game.container.GetObjects()) {
      CServerPacket packet;
      object->FillServerPacket(packet);
      game.net.Send(-1, &packet.hdr, -1);
    }
    game.Drain(records, bytes);
  }
  Report(state, records, bytes);
}

BENCHMARK(SendState)->ArgName("moving")->Arg(1)->Arg(0);
BENCHMARK(PlainSend)->ArgName("moving")->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
