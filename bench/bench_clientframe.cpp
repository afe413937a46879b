// The client's frame without the server's tick and without drawing: 2,000 scene nodes and
// 200 reported troops, the camera, the cursor rule and the camera report. Beside it the fog
// of war's renewal with 2,000 unit nodes, 300 of them the player's, on a 64-cell level, and
// the plain work of that renewal: the unit walk alone, without the fog map.

#include <benchmark/benchmark.h>

#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "core/Kernel.h"
#include "engine/scene/Client.h"
#include "engine/scene/FogOfWarRenewal.h"
#include "engine/scene/GameServerView.h"
#include "engine/scene/NodeGameUnit.h"
#include "engine/scene/NodeWalk.h"
#include "engine/scene/SceneClasses.h"
#include "engine/scene/SceneContext.h"
#include "engine/scene/World.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ClientLevelGame.h"

namespace {

constexpr int32_t kNodes = 2000;
constexpr int32_t kTroops = 200;
constexpr int32_t kFriendly = 300;
constexpr int32_t kLevelCells = 64;
constexpr int32_t kLocalPlayer = 1;

// Everyone but the local player is an enemy.
class Relations final : public GameServerView {
 public:
  CStr GetObjModelName(int32_t) const override { return CStr("Model Unknown"); }
  int32_t GetPassValueAt(float, float) const override { return 0; }
  int32_t GetModelCount() const override { return 0; }
  CStr GetModelClass(int32_t) const override { return CStr(); }
  float GetModelColRadius(int32_t) const override { return 0.0f; }
  int32_t GetRelation(int32_t a, int32_t b) const override { return a == b ? 4 : 1; }
};

class Frame {
 public:
  Frame() {
    RegisterSceneClasses();
    m_net.Start(SmartNetManager::MODE_LOCAL);
    SmartNetManager::g_NetManager = &m_net;
    m_game.GameInit();
    m_game.SetLevelGame(nullptr);
    SetSceneContext(m_game.GetClient()->GetWorld());
    for (int32_t id = 0; id < kNodes; ++id) {
      Node* node = new NodeGameUnit;
      const int32_t owner = id < kFriendly ? kLocalPlayer : 2;
      node->SetProperty(0x1102, &owner);
      node->m_worldMatrix.m[12] = static_cast<float>(id % 50) * 100.0f;
      node->m_worldMatrix.m[13] = static_cast<float>(id / 50) * 100.0f;
      m_game.GetClient()->AddNode(node, id + 1);
    }
    for (int32_t id = 0; id < kTroops; ++id) ReportTroop(id);
    m_LocalBelong = kLocalPlayer;
    GameMode = GS_GAME;
  }
  ~Frame() {
    GameMode = GS_SUSPENDED;
    SetSceneContext(nullptr);
    m_game.CleanLevel(true);
    m_game.GameDone();
    SmartNetManager::g_NetManager = nullptr;
  }

  SmartNetManager m_net;
  CVokaris m_game;

 private:
  // A troop of ten units at the origin, as its position and life packets report it.
  void ReportTroop(int32_t id) {
    CTroopPositionPacket position;
    position.hdr.ObjID = id;
    m_game.GetMirrors().ApplyTroopPosition(position);
    CTroopLifePacket life;
    life.hdr.ObjID = id;
    life.Units = 10;
    m_game.GetMirrors().ApplyTroopLife(life);
  }
};

void FrameMove(benchmark::State& state) {
  Frame frame;
  for (auto _ : state) {
    frame.m_game.FrameMove();
    frame.m_net.ClientToServer().Clear();
  }
}

void FogOfWarFrame(benchmark::State& state) {
  Frame frame;
  World& world = *frame.m_game.GetClient()->GetWorld();
  vokLevel level;
  world.SetLevel(&level);
  world.AllocateMaps(kLevelCells);
  const Relations relations;
  for (auto _ : state) FogOfWarRenewal::Renew(world, relations, kLocalPlayer);
  world.SetLevel(nullptr);
}

void PlainUnitWalk(benchmark::State& state) {
  Frame frame;
  World& world = *frame.m_game.GetClient()->GetWorld();
  for (auto _ : state) {
    int32_t friendly = 0;
    WalkBelow(&world.GetSceneGraph().Root(), [&](Node* node) {
      if (RT_DYNCAST(node, NodeGameUnit) && node->m_client[0x1102 - NODE_PROP_CLIENT_FIRST] == kLocalPlayer) ++friendly;
    });
    benchmark::DoNotOptimize(friendly);
  }
}

}  // namespace

BENCHMARK(FrameMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(FogOfWarFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainUnitWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
