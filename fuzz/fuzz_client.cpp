// Replication packet streams applied to the client's scene. The input is a run of chunks:
// a control byte, a length byte and that many bytes of record, handed to the packet
// application as they stand (any length, any type, any command). The control byte's low six
// bits advance the game clock in steps of 16 ms; with its top bit set the world's update runs
// after the record (scheduled updates, expiry, transforms). At the end of each input the
// client clears its nodes and the world its collision, so runs start alike.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Server/net/packets/SimpleNetPacket.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/scene/Client.h"
#include "engine/scene/GameServerView.h"
#include "engine/scene/SceneClasses.h"
#include "engine/scene/SceneContext.h"
#include "engine/scene/World.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzItemServer.h"

namespace {

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

// Objects are named by id; the ground left of server x 0 is passable.
class FuzzGameServer final : public GameServerView {
 public:
  CStr GetObjModelName(int32_t objectId) const override { return CStr::format_("Model%d", objectId & 7); }
  int32_t GetPassValueAt(float x, float) const override { return x < 0.0f ? 100 : 200; }
  int32_t GetModelCount() const override { return 4; }
  CStr GetModelClass(int32_t modelNum) const override { return CStr(modelNum & 1 ? "GUnit" : "GObj"); }
  float GetModelColRadius(int32_t modelNum) const override { return static_cast<float>(modelNum); }
  int32_t GetRelation(int32_t a, int32_t b) const override { return a == b ? 4 : 1; }
};

constexpr const char* kList = "prefabs.xml";
constexpr const char* kPrefabs = "marker.xml";

// The marker prefab and a group with two models, as a level's prefab files would hold them.
void ServePrefabs() {
  const std::string list = "<PrefabFiles><Item file=\"marker.xml\"/></PrefabFiles>";
  const std::string prefabs =
      "<Prefabs><Node name=\"ET_UNIT\" class=\"NodeSprite\" id=\"beta\"/>"
      "<Node name=\"group\" class=\"Node\"><Node name=\"a\" class=\"NodeStaticModel\" id=\"alpha\"/>"
      "<Node name=\"b\" class=\"NodeAnimatedModel\" id=\"gamma\"/></Node></Prefabs>";
  gdp::GdpWriter files;
  files.Add(kList, std::vector<uint8_t>(list.begin(), list.end()), gdp::Storage::Plain);
  files.Add(kPrefabs, std::vector<uint8_t>(prefabs.begin(), prefabs.end()), gdp::Storage::Plain);
  fuzzing::ServeFiles(files);
}

struct Game {
  fuzzing::FuzzItemServer servers[SERVER_COUNT];
  FuzzGameServer gameServer;
  Client client{nullptr};

  Game() {
    for (int slot = 0; slot < SERVER_COUNT; ++slot) SetSceneServer(static_cast<ItemServerSlot>(slot), &servers[slot]);
    client.CreateWorld();
    Client::SetCurrent(&client);
    client.SetGameServer(&gameServer);
    SetSceneContext(client.GetWorld());
    ServePrefabs();
    client.GetWorld()->GetPrefabs().CreatePrefabsFromFile(kList);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance()->SetAssertHandler(Trap);
  // Kept between runs: the node classes, the servers and the client with its world.
  static Game* game = [] {
    RegisterSceneClasses();
    return new Game();
  }();
  Timer* timer = g_Kernel->GetTimer();
  std::size_t at = 0;
  while (at + 2 <= size) {
    const uint8_t control = data[at];
    const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
    // An exact copy, so that a read past the record is caught.
    std::unique_ptr<uint8_t[]> record(new uint8_t[length ? length : 1]);
    std::copy(data + at + 2, data + at + 2 + length, record.get());
    at += 2 + length;
    game->client.ApplyServerPacket(reinterpret_cast<const SimpleNetPacket*>(record.get()), length, &game->gameServer);
    timer->m_time += (control & 0x3F) * 16u;
    ++timer->m_frameCount;
    if (control & 0x80) game->client.Update(static_cast<int32_t>(timer->m_time), 16);
  }
  game->client.ClearNodes();
  game->client.GetWorld()->RemoveCollisionMesh(-1);
  return 0;
}
