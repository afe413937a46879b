// The client's mirrors of the replicated state: the player's and 200 troops' packets through
// the dispatch (checked type and length, an aligned copy, the handler) beside the same records
// handed to the mirrors directly, and one frame's drain of 1,000 queued packets of every kind
// the server sends in play, each popped, dispatched and freed.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Server/net/PacketQueue.h"
#include "core/Hooks.h"
#include "engine/items/ApplicationItemServers.h"
#include "engine/scene/SceneClasses.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"

namespace {

constexpr int32_t kTroops = 200;

CVokaris& Game() {
  static std::unique_ptr<CVokaris> game = [] {
    SupplySceneClasses();
    InstallItemServers();
    return std::make_unique<CVokaris>();
  }();
  return *game;
}

template <class T>
T Record(uint8_t command, int32_t objId) {
  T record;
  record.hdr.Command = command;
  record.hdr.ObjID = objId;
  return record;
}

// One round of the packets a busy game sends: per troop its position, life and panel, then
// the player's resources and charges.
struct Round {
  std::vector<CTroopPositionPacket> positions;
  std::vector<CTroopLifePacket> lives;
  std::vector<CTroopInfoPacket> infos;
  CPlayerResourcePacket resource = Record<CPlayerResourcePacket>(SRV_CMD_PLAYERRESOURCE, -1);
  CPlayerChargePacket charge = Record<CPlayerChargePacket>(SRV_CMD_PLAYERCHARGE, -1);

  Round() {
    for (int32_t id = 0; id < kTroops; ++id) {
      positions.push_back(Record<CTroopPositionPacket>(SRV_CMD_TROOP_POSITION, 1000 + id));
      lives.push_back(Record<CTroopLifePacket>(SRV_CMD_TROOPLIFE, 1000 + id));
      auto info = Record<CTroopInfoPacket>(SRV_CMD_TROOPINFO, 1000 + id);
      info.Belong = 2;
      infos.push_back(info);
    }
  }
  int64_t Size() const { return 3 * kTroops + 2; }
};

template <class T>
void Dispatch(CVokaris& game, const T& record) {
  game.DispatchServerPacket(&record.hdr, sizeof(T));
}

void BM_MirrorPacketsThroughDispatch(benchmark::State& state) {
  CVokaris& game = Game();
  Round round;
  for (auto _ : state) {
    for (int i = 0; i < kTroops; ++i) {
      Dispatch(game, round.positions[i]);
      Dispatch(game, round.lives[i]);
      Dispatch(game, round.infos[i]);
    }
    Dispatch(game, round.resource);
    Dispatch(game, round.charge);
  }
  state.SetItemsProcessed(state.iterations() * round.Size());
  game.GetMirrors().Clear();
}
BENCHMARK(BM_MirrorPacketsThroughDispatch);

void BM_MirrorPacketsDirect(benchmark::State& state) {
  ClientMirrors& mirrors = Game().GetMirrors();
  Round round;
  for (auto _ : state) {
    for (int i = 0; i < kTroops; ++i) {
      mirrors.ApplyTroopPosition(round.positions[i]);
      mirrors.ApplyTroopLife(round.lives[i]);
      mirrors.ApplyTroopInfo(round.infos[i]);
    }
    mirrors.ApplyPlayerResource(round.resource);
    mirrors.ApplyPlayerCharge(round.charge);
  }
  state.SetItemsProcessed(state.iterations() * round.Size());
  mirrors.Clear();
}
BENCHMARK(BM_MirrorPacketsDirect);

// 1,000 packets: the troops' three kinds, unit updates for the scene, texts for the log and
// quest records, as a frame after a busy server tick receives them.
void Fill(PacketQueue& queue, const Round& round) {
  auto unit = Record<CServerPacket>(SRV_CMD_UPDATEUNIT, 5);
  auto text = Record<CTextPacket>(SRV_CMD_LOG_STAT, -1);
  auto quest = Record<CTownQuestInfoPacket>(SRV_CMD_LOG_DYN, 50);
  for (int i = 0; i < 1000; ++i) {
    const int troop = i % kTroops;
    switch (i % 6) {
      case 0: queue.PushCopy(&round.positions[troop].hdr); break;
      case 1: queue.PushCopy(&round.lives[troop].hdr); break;
      case 2: queue.PushCopy(&round.infos[troop].hdr); break;
      case 3: queue.PushCopy(&unit.hdr); break;
      case 4: queue.PushCopy(&text.hdr); break;
      default: queue.PushCopy(&quest.hdr); break;
    }
  }
}

void BM_DrainThousandPacketsInAFrame(benchmark::State& state) {
  CVokaris& game = Game();
  Round round;
  PacketQueue queue;
  for (auto _ : state) {
    state.PauseTiming();
    Fill(queue, round);
    state.ResumeTiming();
    while (!queue.Empty()) {
      SimpleNetPacket* packet = queue.Pop();
      game.DispatchServerPacket(packet, static_cast<std::size_t>(GetPacketSize(packet)));
      VOK_FREE(packet);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  game.GetMirrors().Clear();
}
BENCHMARK(BM_DrainThousandPacketsInAFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
