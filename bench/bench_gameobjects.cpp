// The object container's tick and its removal of deleted objects, against plain loops doing
// the same work in the same run.
//   ContainerTick/<n>: GObj::Update over the container's list, n objects, half of them on a
//     timed walk, then RemoveDeleted (which finds nothing); the time is per tick.
//   PlainTick/<n>: the same arithmetic over a vector of plain records.
//   ContainerRemoveDeleted: 1,000 deleted objects, spread evenly, dropped from 20,000.
//   PlainRemoveDeleted: std::erase_if over a vector of pointers and the same map erases.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <vector>

#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "core/CVector.h"

namespace {

constexpr float kStep = 0.033f;
// Long enough that no walk ends while the benchmark runs.
constexpr float kWalkTime = 1.0e9f;
constexpr int kRemovalTotal = 20000;
constexpr int kRemoved = 1000;

struct InstalledContainer {
  InstalledContainer() {
    RegisterGameServerClasses();
    GObjContainer::SetInstance(&container);
  }
  ~InstalledContainer() { GObjContainer::SetInstance(nullptr); }
  GObjContainer container;
};

GObj* AddObject(GObjContainer& container, int i) {
  GObj* object = new GObj();
  object->AddRef();
  container.Add(object, -1);
  if (i % 2 == 0) {
    object->SetWalkTime(kWalkTime);
    object->m_Pos = CVector(static_cast<float>(i % 100), 0.0f, 0.0f);
    object->WalkToPos(GObj::ServerToClient(CVector(50.0f, 50.0f, 0.0f)), CVector());
  }
  return object;
}

void ContainerTick(benchmark::State& state) {
  InstalledContainer installed;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) AddObject(installed.container, i);
  for (auto _ : state) {
    for (GObj* object : installed.container.GetObjects()) object->Update(kStep, 2);
    installed.container.RemoveDeleted();
  }
}

// The fields a plain object's update touches.
struct PlainObject {
  CVector Pos;
  CVector WalkStart;
  CVector WalkTarget;
  float WalkTime = 0.0f;
  float WalkLeft = 0.0f;
  float TTL = 0.0f;
  float AnimationTime = 0.0f;
  int32_t AnimationID = -1;
  uint32_t Flags = 2;
  bool TTLActive = false;
  bool JustCreated = true;
};

void PlainUpdate(PlainObject& o, float dt) {
  o.JustCreated = false;
  if (o.AnimationID != -1) {
    o.AnimationTime -= dt;
    if (o.AnimationTime <= 0.0f) o.AnimationID = -1;
  }
  if (o.TTLActive) {
    o.TTL -= dt;
    if (o.TTL < 0.0f) o.TTLActive = false;
  }
  if (o.WalkTime <= 0.0f) return;
  o.WalkLeft -= dt;
  if (o.WalkLeft > 0.0f) {
    const float f = o.WalkLeft / o.WalkTime;
    o.Pos = o.WalkStart * f + o.WalkTarget * (1.0f - f);
    return;
  }
  o.WalkTime = 0.0f;
  o.Pos = o.WalkTarget;
}

void PlainTick(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<PlainObject> objects(static_cast<std::size_t>(count));
  for (int i = 0; i < count; i += 2) {
    PlainObject& o = objects[static_cast<std::size_t>(i)];
    o.WalkTime = o.WalkLeft = kWalkTime;
    o.Pos = o.WalkStart = CVector(static_cast<float>(i % 100), 0.0f, 0.0f);
    o.WalkTarget = CVector(50.0f, 50.0f, 0.0f);
  }
  for (auto _ : state) {
    for (PlainObject& o : objects) PlainUpdate(o, kStep);
    objects.erase(std::remove_if(objects.begin(), objects.end(), [](const PlainObject& o) { return (o.Flags & 4) != 0; }),
                  objects.end());
    benchmark::DoNotOptimize(objects.data());
  }
}

void ContainerRemoveDeleted(benchmark::State& state) {
  InstalledContainer installed;
  GObjContainer& container = installed.container;
  for (int i = 0; i < kRemovalTotal - kRemoved; ++i) AddObject(container, i);
  for (auto _ : state) {
    state.PauseTiming();
    const std::size_t stride = container.GetObjects().size() / kRemoved;
    for (int i = 0; i < kRemoved; ++i) AddObject(container, i);
    // The newcomers sit at the end; mark an even spread instead.
    for (GObj* object : container.GetObjects()) object->m_Flags &= ~static_cast<uint32_t>(GOBJ_DELETED);
    for (int i = 0; i < kRemoved; ++i) container.GetObjects()[static_cast<std::size_t>(i) * stride]->m_Flags |= GOBJ_DELETED;
    state.ResumeTiming();
    container.RemoveDeleted();
  }
}

struct PlainRecord {
  int32_t Id = 0;
  bool Deleted = false;
};

void PlainRemoveDeleted(benchmark::State& state) {
  std::vector<PlainRecord> records(kRemovalTotal);
  std::vector<PlainRecord*> list;
  std::map<int32_t, PlainRecord*> ids;
  for (int i = 0; i < kRemovalTotal; ++i) {
    records[static_cast<std::size_t>(i)].Id = i;
    ids[i] = &records[static_cast<std::size_t>(i)];
  }
  const std::size_t stride = kRemovalTotal / kRemoved;
  for (auto _ : state) {
    state.PauseTiming();
    list.clear();
    for (PlainRecord& record : records) {
      record.Deleted = false;
      list.push_back(&record);
      ids[record.Id] = &record;
    }
    for (int i = 0; i < kRemoved; ++i) list[static_cast<std::size_t>(i) * stride]->Deleted = true;
    state.ResumeTiming();
    std::erase_if(list, [&](PlainRecord* record) {
      if (!record->Deleted) return false;
      ids.erase(record->Id);
      return true;
    });
  }
}

}  // namespace

BENCHMARK(ContainerTick)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainTick)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ContainerRemoveDeleted)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainRemoveDeleted)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
