// The units' update, against a plain version of the same work in the same run.
//   UnitUpdate: GUnit::Update of 900 idle units (30 x 30, 2 units apart, in troops of 9) whose
//     decision matrix keeps them in their defend state: off the fine grid and the spatial grid,
//     modifiers, the AI step with its handler, status effects, the overlap test, the status
//     step, back onto both grids. No path search runs. Time per unit update.
//   PlainUpdate: the same steps over plain records: the footprint taken off and put back on a
//     byte grid, the unit taken out of the buckets of 4 x 4 its box touches and filed again
//     last in them, the regeneration and radius growth of the defend state, the overlap test
//     over the units filed in the buckets its box touches, the status count-downs.
//   Both grids have the server's geometry: cells of 4 x 4 over the whole height.
//   FreePositionNone: GUnit::FindFreePosition of a unit of radius 0.5 where every ring point is
//     walled: the whole bounded search (100 rings of 8 points). Time per search.
//   FormationMove/<n>: GTroop::MoveUnitsInFormation of a troop of n units (spacing 4.5) with
//     every other slot on walled ground: the slots, the spot search of each and the orders to
//     the units. Time per move.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Server/ai/AIGenericFunctions.h"
#include "Server/ai/AIManager.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/PassMap.h"
#include "Server/units/GUnit.h"
#include "Server/units/GTroop.h"
#include "Server/units/GTroopFormation.h"
#include "Server/units/GTroopModelProperties.h"
#include "Server/units/GUnitModelProperties.h"
#include "Server/units/UnitsServerPart.h"
#include "core/CVector.h"

namespace {

constexpr float kStep = 0.033f;
constexpr int kSide = 30;
constexpr int kUnits = kSide * kSide;
constexpr int kTroopSize = 9;
constexpr float kSpacing = 2.0f;
constexpr float kWorld = 128.0f;
constexpr float kFineCell = 0.5f;
const char* const kIdleMatrix = "STATE Defend = UnitAIOnDefend; default = Defend();";

CVector Place(int i) {
  return CVector((static_cast<float>(i % kSide) - kSide * 0.5f) * kSpacing,
                 (static_cast<float>(i / kSide) - kSide * 0.5f) * kSpacing, 0.0f);
}

struct UnitLevel {
  UnitLevel() {
    RegisterGameServerClasses();
    UnitsServerPart::RegisterUnitClasses();
    GObjContainer::SetInstance(&container);
    container.m_Models.DefineGameConstants();
    RegisterGenericAIFunctions(manager);
    GUnit::RegisterAIFunctions(manager);
    manager.AddMatrix("idle.txt", manager.ParseMatrixText("idle.txt", kIdleMatrix));
    AIManager::SetInstance(&manager);
    manager.m_TimeStep = kStep;
    coarse.Init(4.0f, 4.0f, kWorld, kWorld, 0.0f, 0.0f);
    coarse.Clear();
    fine.Init(kFineCell, kFineCell, kWorld, kWorld, 0.0f, 0.0f);
    fine.Clear();
    GUnit::SetPassMap(&coarse);
    GUnit::SetFinePassMap(&fine);
    GSpatialGrid::SetInstance(&grid);
    GModelEntry entry;
    entry.ModelName = "soldier";
    entry.Class = "GUnit";
    entry.Scale = 1.0f;
    entry.EngineModelID = 0x2000;
    entry.MatrixIndex = static_cast<int32_t>(manager.FindMatrix("idle.txt"));
    entry.Properties = new GUnitModelProperties();
    container.m_Models.AddModel(entry);
    for (int i = 0; i < kUnits; ++i) AddUnit(i);
  }
  ~UnitLevel() {
    container.Clear();
    GSpatialGrid::SetInstance(nullptr);
    GUnit::SetPassMap(nullptr);
    GUnit::SetFinePassMap(nullptr);
    AIManager::SetInstance(nullptr);
    GObjContainer::SetInstance(nullptr);
  }

  void AddUnit(int i) {
    if (i % kTroopSize == 0) {
      GObj* troop = new GObj();
      troop->AddRef();
      troopId = container.Add(troop, -1);
    }
    auto* unit = new GUnit();
    unit->AddRef();
    unit->m_ModelNum = 0;
    unit->m_Pos = Place(i);
    unit->m_ParentID = troopId;
    container.Add(unit, -1);
    unit->InitFromProperties();
    unit->LinkToGrid();
    unit->MarkFootprint();
    units.push_back(unit);
  }

  GObjContainer container;
  AIManager manager;
  PassMap coarse;
  PassMap fine;
  GSpatialGrid grid{4.0f, 4.0f, 100.0f, kWorld, kWorld, 100.0f};
  std::vector<GUnit*> units;
  int32_t troopId = -1;
};

void UnitUpdate(benchmark::State& state) {
  UnitLevel level;
  for (auto _ : state) {
    for (GUnit* unit : level.units) unit->Update(kStep, 2);
  }
  state.SetItemsProcessed(state.iterations() * kUnits);
}

struct PlainUnit {
  CVector Pos;
  float Radius = 0.5f;
  float Hp = 90.0f;
  float MaxHp = 100.0f;
  float Hpr = 0.33f;
  float CurAttackRadius = 10.0f;
  float AttackRadius = 10.0f;
  float Poisoning = 0.0f;
  float Slowing = 0.0f;
  float Freezing = 0.0f;
  float Velocity = 0.0f;
  float MaxVelocity = 2.0f;
  uint8_t Priority = 6;
};

struct PlainLevel {
  static constexpr int kCells = static_cast<int>(kWorld / kFineCell);
  static constexpr int kBucket = 4;
  static constexpr int kBuckets = static_cast<int>(kWorld) / kBucket;

  PlainLevel() : fine(static_cast<size_t>(kCells) * kCells, 0), buckets(static_cast<size_t>(kBuckets) * kBuckets) {
    units.resize(kUnits);
    for (int i = 0; i < kUnits; ++i) {
      units[static_cast<size_t>(i)].Pos = Place(i);
      Mark(units[static_cast<size_t>(i)], true);
      File(i);
    }
  }

  static int BucketIndex(float v) { return static_cast<int>((v + kWorld * 0.5f) / kBucket); }

  // Calls visit with every bucket the unit's box touches while it returns true.
  template <class Visit>
  bool ForEachBucket(const PlainUnit& u, Visit visit) {
    for (int y = BucketIndex(u.Pos.y - u.Radius); y <= BucketIndex(u.Pos.y + u.Radius); ++y) {
      for (int x = BucketIndex(u.Pos.x - u.Radius); x <= BucketIndex(u.Pos.x + u.Radius); ++x) {
        if (!visit(buckets[static_cast<size_t>(y * kBuckets + x)])) return false;
      }
    }
    return true;
  }

  void File(int self) {
    ForEachBucket(units[static_cast<size_t>(self)], [self](std::vector<int>& bucket) {
      bucket.push_back(self);
      return true;
    });
  }

  void Unfile(int self) {
    ForEachBucket(units[static_cast<size_t>(self)], [self](std::vector<int>& bucket) {
      bucket.erase(std::find(bucket.begin(), bucket.end(), self));
      return true;
    });
  }

  void Mark(const PlainUnit& u, bool add) {
    const float h = u.Radius * 0.5f;
    const int x0 = static_cast<int>((u.Pos.x - h + kWorld * 0.5f) / kFineCell);
    const int x1 = static_cast<int>((u.Pos.x + h + kWorld * 0.5f) / kFineCell);
    const int y0 = static_cast<int>((u.Pos.y - h + kWorld * 0.5f) / kFineCell);
    const int y1 = static_cast<int>((u.Pos.y + h + kWorld * 0.5f) / kFineCell);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        uint8_t& cell = fine[static_cast<size_t>(y * kCells + x)];
        cell = add ? static_cast<uint8_t>(std::min(255, cell + u.Priority)) : static_cast<uint8_t>(std::max(0, cell - u.Priority));
      }
    }
  }

  bool Overlaps(int self) {
    const PlainUnit& u = units[static_cast<size_t>(self)];
    return !ForEachBucket(u, [&](const std::vector<int>& bucket) {
      for (int other : bucket) {
        if (other == self) continue;
        const PlainUnit& o = units[static_cast<size_t>(other)];
        if ((o.Pos - u.Pos).length() < u.Radius + o.Radius) return false;
      }
      return true;
    });
  }

  static void CountDown(float& t) {
    if (t > 0.0f) t = std::max(t - kStep, 0.0f);
  }

  void Update(int i) {
    PlainUnit& u = units[static_cast<size_t>(i)];
    Mark(u, false);
    Unfile(i);
    u.Priority = 6;
    if (u.Poisoning <= 0.0f) u.Hp = std::min(u.Hp + kStep * u.Hpr, u.MaxHp);
    if (u.CurAttackRadius < u.AttackRadius) u.CurAttackRadius += 10.0f * kStep;
    u.Velocity = std::min(u.Velocity, u.MaxVelocity);
    benchmark::DoNotOptimize(Overlaps(i));
    CountDown(u.Poisoning);
    CountDown(u.Slowing);
    CountDown(u.Freezing);
    File(i);
    Mark(u, true);
  }

  std::vector<uint8_t> fine;
  std::vector<std::vector<int>> buckets;
  std::vector<PlainUnit> units;
};

void PlainUpdate(benchmark::State& state) {
  PlainLevel level;
  for (auto _ : state) {
    for (int i = 0; i < kUnits; ++i) level.Update(i);
    benchmark::DoNotOptimize(level.units.data());
  }
  state.SetItemsProcessed(state.iterations() * kUnits);
}

void FreePositionNone(benchmark::State& state) {
  UnitLevel level;
  GUnit* unit = level.units.front();
  unit->UnmarkFootprint();
  level.fine.AddRect(-kWorld * 0.5f, -kWorld * 0.5f, kWorld * 0.5f, kWorld * 0.5f, 200);
  CVector out;
  for (auto _ : state) benchmark::DoNotOptimize(unit->FindFreePosition(unit->m_Pos, out));
}

void FormationMove(benchmark::State& state) {
  UnitLevel level;
  const int32_t n = static_cast<int32_t>(state.range(0));
  auto* record = new GTroopModelProperties();
  record->UnitModelNum = 0;
  record->Amount = n;
  GModelEntry entry;
  entry.ModelName = "troop";
  entry.Class = "GTroop";
  entry.Scale = 1.0f;
  entry.Properties = record;
  const int32_t model = level.container.m_Models.AddModel(entry);
  const CVector home(40.0f, -40.0f, 0.0f);
  const int32_t id = level.container.CreateNewObject(model, "troop", home, 0.0f, -1, 1);
  auto* troop = dynamic_cast<GTroop*>(level.container.GetEntityByObjID(static_cast<uint32_t>(id)));
  const CVector target(40.0f, 40.0f, 0.0f);
  const CVector facing(1.0f, 0.0f, 0.0f);
  for (int32_t j = 0; j < n; j += 2) {
    const CVector slot = GTroopFormation::GetFormationSlot(j, n, troop->GetSpacing(), target, facing);
    level.fine.AddRect(slot.x - 0.5f, slot.y - 0.5f, slot.x + 0.5f, slot.y + 0.5f, 50);
  }
  for (auto _ : state) troop->MoveUnitsInFormation(target, facing);
  state.counters["units"] = static_cast<double>(troop->GetAmount());
}

}  // namespace

BENCHMARK(UnitUpdate);
BENCHMARK(PlainUpdate);
BENCHMARK(FreePositionNone);
BENCHMARK(FormationMove)->Arg(9)->Arg(25);
BENCHMARK_MAIN();
