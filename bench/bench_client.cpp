// Replication packets applied per second by the client with 2,000 live nodes (1,000 static
// models and 1,000 game units spread over the level):
// - MovingUpdates: position records that move their node 8 units each time, so every record
//   updates the node's transform and re-places it in the scene grid.
// - StillUpdates: position records that only turn their node (moves of 0.1 or less are not
//   re-placed).
// - ServerUpdates: full server records of game units (scale, properties, action and flags).
// - PlainMapUpdates: the plain work without the scene: the id looked up in an unordered_map
//   and the position and heading written into the node.

#include <benchmark/benchmark.h>

#include <cmath>
#include <unordered_map>
#include <vector>

#include "Server/net/packets/SimpleNetPacket.h"
#include "core/Kernel.h"
#include "engine/scene/Client.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneClasses.h"
#include "engine/scene/SceneContext.h"
#include "engine/scene/World.h"

namespace {

constexpr int32_t kNodes = 2000;

CServerPacket Record(int32_t id, uint8_t command, uint16_t engineModel, float x, float y) {
  CServerPacket packet;
  packet.hdr.ObjID = id;
  packet.hdr.Command = command;
  packet.Pos[0] = static_cast<uint16_t>(x * 4.0f);
  packet.Pos[1] = static_cast<uint16_t>(y * 4.0f);
  packet.EngineModel = engineModel;
  packet.ModelNum = 0;
  packet.Scale10 = 10;
  packet.Belong = 1000;
  return packet;
}

CVector PlaceOf(int32_t id) {
  return CVector(200.0f + static_cast<float>(id % 45) * 300.0f, 200.0f + static_cast<float>(id / 45) * 300.0f, 0.0f);
}

struct Game {
  Game() {
    RegisterSceneClasses();
    client.CreateWorld();
    Client::SetCurrent(&client);
    SetSceneContext(client.GetWorld());
    for (int32_t id = 0; id < kNodes; ++id) {
      const CVector at = PlaceOf(id);
      const CServerPacket create = Record(id, SRV_CMD_CREATEUNIT, id % 2 ? 0x2001 : 0x1001, at.x, at.y);
      client.ApplyServerPacket(&create.hdr, sizeof(create), nullptr);
    }
    client.Update(0, 0);
  }
  ~Game() {
    client.ClearNodes();
    SetSceneContext(nullptr);
    Client::SetCurrent(nullptr);
  }
  Client client{nullptr};
};

CPositionPacket Position(int32_t id, float dx, int16_t heading) {
  const CVector at = PlaceOf(id);
  CPositionPacket packet;
  packet.hdr.ObjID = id;
  packet.hdr.Command = SRV_CMD_UPDATEUNIT;
  packet.Pos[0] = static_cast<uint16_t>((at.x + dx) * 4.0f);
  packet.Pos[1] = static_cast<uint16_t>(at.y * 4.0f);
  packet.Heading = heading;
  return packet;
}

void ApplyPositions(benchmark::State& state, bool moving) {
  Game game;
  int64_t n = 0;
  for (auto _ : state) {
    const int32_t id = static_cast<int32_t>(n % kNodes);
    const float dx = moving ? static_cast<float>((n / kNodes) % 2) * 8.0f : 0.0f;
    const CPositionPacket packet = Position(id, dx, static_cast<int16_t>(n % 360));
    game.client.ApplyServerPacket(&packet.hdr, sizeof(packet), nullptr);
    ++n;
  }
  state.SetItemsProcessed(n);
}

void MovingUpdates(benchmark::State& state) { ApplyPositions(state, true); }
void StillUpdates(benchmark::State& state) { ApplyPositions(state, false); }

void ServerUpdates(benchmark::State& state) {
  Game game;
  int64_t n = 0;
  for (auto _ : state) {
    const int32_t id = static_cast<int32_t>(n % (kNodes / 2)) * 2 + 1;
    const CVector at = PlaceOf(id);
    CServerPacket packet = Record(id, SRV_CMD_UPDATEUNIT, 0x2001, at.x, at.y);
    packet.Action = static_cast<uint8_t>(n % 2);
    packet.Heading = static_cast<int16_t>(n % 360);
    game.client.ApplyServerPacket(&packet.hdr, sizeof(packet), nullptr);
    ++n;
  }
  state.SetItemsProcessed(n);
}

void PlainMapUpdates(benchmark::State& state) {
  std::vector<Node> nodes(kNodes);
  std::unordered_map<int32_t, Node*> byId;
  byId.reserve(100);
  for (int32_t id = 0; id < kNodes; ++id) byId[id] = &nodes[static_cast<size_t>(id)];
  int64_t n = 0;
  for (auto _ : state) {
    const int32_t id = static_cast<int32_t>(n % kNodes);
    const CPositionPacket packet = Position(id, static_cast<float>((n / kNodes) % 2) * 8.0f, static_cast<int16_t>(n % 360));
    Node* node = byId.find(packet.hdr.ObjID)->second;
    node->m_origin = CVector(packet.Pos[0] / 4.0f, packet.Pos[1] / 4.0f, packet.Pos[2] / 4.0f);
    const float a = static_cast<float>(packet.Heading) * 0.017453292f * 0.5f;
    node->m_rotation = Quaternion{0.0f, 0.0f, std::sin(a), std::cos(a)};
    node->MarkTransformDirty(NODE_DIRTY_ORIGIN | NODE_DIRTY_ROTATION);
    benchmark::DoNotOptimize(node);
    ++n;
  }
  state.SetItemsProcessed(n);
}

}  // namespace

BENCHMARK(MovingUpdates);
BENCHMARK(StillUpdates);
BENCHMARK(ServerUpdates);
BENCHMARK(PlainMapUpdates);
BENCHMARK_MAIN();
