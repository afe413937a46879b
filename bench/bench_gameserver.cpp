// The game server's tick over placed objects, against a plain loop doing the same work in the
// same run.
//   ServerTick/<n>: GameServer::Tick of a started local game with n objects registered in the
//     spatial grid (each update leaves the grid and enters it again); the time is per tick.
//   PlainTick/<n>: n plain records updated one after the other, each taken out of its cell
//     buckets (vectors of ids, in filing order) before its update and filed again after it,
//     as the server must: every other object stays findable during an update. The update is
//     the base object's: its animation, time to live and walk count-downs, all idle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/BareLevel.h"
#include "Server/gameserver/GAllocObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/gameserver/SceneObjectWriter.h"
#include "core/Random.h"
#include "core/XmlDocument.h"

namespace {

constexpr int32_t kLevelSize = 16;
constexpr float kExtent = kLevelSize * 32.0f;
constexpr float kCell = 4.0f;
constexpr float kRadius = 0.5f;

CVector RandomPoint(Random& random) {
  const float half = kExtent * 0.5f - 2.0f;
  auto coordinate = [&] { return static_cast<float>(random.Next()) / Random::MAX * 2.0f * half - half; };
  const float x = coordinate();
  return CVector(x, coordinate(), 0.0f);
}

void ServerTick(benchmark::State& state) {
  bench_support::BareLevel level(kLevelSize);
  uint32_t now = 0;
  GameServer::RegisterGameClasses();
  GameServer server([&now] { return now; });
  server.Init();
  server.LoadLevel(0, CStr());
  Random random(7);
  for (int64_t i = 0; i < state.range(0); ++i) {
    auto* object = new GAllocObj();
    object->AddRef();
    server.GetContainer()->Add(object, -1);
    object->MoveTo(RandomPoint(random));
  }
  for (auto _ : state) {
    now += 33;
    server.Tick();
  }
  server.Shutdown();
}

int32_t CellIndex(float v) { return static_cast<int32_t>((v + kExtent * 0.5f) / kCell); }

struct PlainObject {
  CVector pos;
  float animationTime = 0.0f;
  float ttl = 0.0f;
  float walkTime = 0.0f;
  int32_t animation = -1;
  bool ttlActive = false;
  bool justCreated = true;
};

// The base object's update of an idle object: every count-down is off.
void PlainUpdate(PlainObject& object, float dt) {
  object.justCreated = false;
  if (object.animation != -1) object.animationTime -= dt;
  if (object.ttlActive) object.ttl -= dt;
  if (object.walkTime > 0.0f) object.walkTime -= dt;
}

template <class Visit>
void ForEachCellOf(const CVector& p, int32_t side, Visit visit) {
  for (int32_t y = CellIndex(p.y - kRadius); y <= CellIndex(p.y + kRadius); ++y) {
    for (int32_t x = CellIndex(p.x - kRadius); x <= CellIndex(p.x + kRadius); ++x) visit(static_cast<size_t>(y * side + x));
  }
}

void PlainTick(benchmark::State& state) {
  const int32_t side = static_cast<int32_t>(kExtent / kCell) + 1;
  std::vector<std::vector<int32_t>> cells(static_cast<size_t>(side * side));
  std::vector<PlainObject> objects(static_cast<size_t>(state.range(0)));
  Random random(7);
  for (size_t id = 0; id < objects.size(); ++id) {
    objects[id].pos = RandomPoint(random);
    ForEachCellOf(objects[id].pos, side, [&](size_t cell) { cells[cell].push_back(static_cast<int32_t>(id)); });
  }
  for (auto _ : state) {
    for (size_t id = 0; id < objects.size(); ++id) {
      PlainObject& object = objects[id];
      const auto self = static_cast<int32_t>(id);
      ForEachCellOf(object.pos, side, [&](size_t cell) {
        std::vector<int32_t>& list = cells[cell];
        list.erase(std::find(list.begin(), list.end(), self));
      });
      PlainUpdate(object, 0.033f);
      ForEachCellOf(object.pos, side, [&](size_t cell) { cells[cell].push_back(self); });
    }
    benchmark::DoNotOptimize(cells.data());
  }
}

// A save's object elements: every tenth object holds the nine after it.
void SaveObjects(benchmark::State& state) {
  bench_support::BareLevel level(kLevelSize);
  GameServer::RegisterGameClasses();
  GameServer server([] { return 0u; });
  server.Init();
  GObjContainer* container = server.GetContainer();
  int32_t holder = -1;
  for (int64_t i = 0; i < state.range(0); ++i) {
    auto* object = new GObj();
    object->AddRef();
    const int32_t id = container->Add(object, -1);
    object->m_ParentID = i % 10 == 0 ? -1 : holder;
    if (i % 10 == 0) holder = id;
  }
  for (auto _ : state) {
    ref_ptr<XmlDocument> document = NewXmlDocument();
    ref_ptr<XmlNode> scene = document->CreateNode(XML_ELEMENT, "Scene");
    document->LinkEndChild(scene.get());
    SceneObjectWriter writer(document.get(), *container);
    writer.Write(scene.get());
    benchmark::DoNotOptimize(writer.Written());
  }
  server.Shutdown();
}

// The same nesting written plainly: one element per object under its holder's, found by id.
void PlainSaveObjects(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    ref_ptr<XmlDocument> document = NewXmlDocument();
    ref_ptr<XmlNode> scene = document->CreateNode(XML_ELEMENT, "Scene");
    document->LinkEndChild(scene.get());
    ref_ptr<XmlNode> holder;
    for (size_t i = 0; i < count; ++i) {
      ref_ptr<XmlNode> element = document->CreateNode(XML_ELEMENT, "object");
      element->SetAttribute("ClassName", "GObj");
      if (i % 10 == 0) {
        scene->LinkEndChild(element.get());
        holder = element;
      } else {
        holder->LinkEndChild(element.get());
      }
    }
    benchmark::DoNotOptimize(scene.get());
  }
}

BENCHMARK(ServerTick)->Arg(1000)->Arg(5000)->Arg(20000);
BENCHMARK(SaveObjects)->Arg(1000)->Arg(8000)->Arg(32000);
BENCHMARK(PlainSaveObjects)->Arg(1000)->Arg(8000)->Arg(32000);
BENCHMARK(PlainTick)->Arg(1000)->Arg(5000)->Arg(20000);

}  // namespace

BENCHMARK_MAIN();
