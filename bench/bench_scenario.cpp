// The sample level's game on a headless server (release, fixed seed, a step of 0.1 s),
// against a plain version of the same work in the same run.
//   SampleLevel: the level greenvale as its description names it (models, scene, triggers,
//     the AI's decision files), every part of the server installed, ticked until one of its
//     armies is gone (the level's battle; 90 s when it has no two armies). Reported: the
//     server tick's mean and longest in milliseconds (the budget: 5 and 33); the units' path
//     searches per tick, and their time per tick as the server's path budget times them (to
//     the microsecond, and in the whole milliseconds the budget counts); the events pending
//     in the event queue after each tick (mean and most); the bytes replicated to the local
//     view per second of game time; the game seconds run; the units at the start and at the
//     end.
//   PlainSampleLevel: the level's units at the start as plain records that pick the nearest
//     enemy, run at it and strike it (the battle benchmark's plain battle), stepped as often
//     as the level ran; sides are the owners.
//   IdleTroops: 100 troops of 9 swordsmen (900 units) of one player standing on a bare flat
//     level of the sample's size and data files, after 20 s to settle, ticked 300 times.
//     Reported as SampleLevel (the budget: 2 ms a tick); what it replicates are its units'
//     idle animations (looking around, menacing) and nothing else.
//   PlainIdleTroops: the same 900 units as plain records that, each tick, regenerate and look
//     for an enemy within their sight on a bucket grid, and find none.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "BattlePlain.h"
#include "SampleFolder.h"
#include "TickTimes.h"
#include "Server/ai/ProcessManager.h"
#include "Server/support/SampleLevelServer.h"
#include "Server/gameserver/GPathSearch.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"
#include "Server/units/GUnit.h"
#include "Server/units/UnitPathBudget.h"

namespace {



constexpr uint32_t kSeed = 7;
constexpr float kStep = SampleLevelServer::kTickMs * 0.001f;
// The level runs until one of its armies is gone, 5 minutes of game time at most; a level
// without two armies runs 90 s.
constexpr int32_t kBattleTicks = 3000;
constexpr int32_t kLevelTicks = 900;
constexpr int32_t kIdleTroops = 100;
constexpr int32_t kSettleTicks = 200;
constexpr int32_t kIdleTicks = 300;

// The units' path searches timed to the microsecond through the path budget's own clock: the
// budget reads it once before each search and once after it (UnitPathBudget::Now, then
// Spend), so every second reading ends a search. The budget still reads real milliseconds.
class PathSearchTimer {
 public:
  PathSearchTimer() {
    UnitPathBudget::SetClock([this] { return Read(); });
  }
  ~PathSearchTimer() { UnitPathBudget::SetClock(nullptr); }
  PathSearchTimer(const PathSearchTimer&) = delete;
  PathSearchTimer& operator=(const PathSearchTimer&) = delete;

  // The milliseconds the searches took since the last call.
  double TakeMs() { return std::exchange(m_ms, 0.0); }

 private:
  uint32_t Read() {
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    if (m_searching) m_ms += std::chrono::duration<double, std::milli>(now - m_start).count();
    m_start = now;
    m_searching = !m_searching;
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
  }

  std::chrono::steady_clock::time_point m_start;
  bool m_searching = false;
  double m_ms = 0.0;
};

// The times of the ticks and what the server counted in them.
struct TickFigures : bench_support::TickTimes {
  PathSearchTimer pathTimer;
  double pathMs = 0.0;
  double mostPathMs = 0.0;
  int64_t budgetMs = 0;
  int64_t searches = 0;
  int64_t eventsPending = 0;
  int64_t mostEventsPending = 0;
  int64_t bytes = 0;

  // What the server's own counters say of the tick just run.
  void CountServer(SampleLevelServer& server) {
    const double spent = pathTimer.TakeMs();
    pathMs += spent;
    mostPathMs = std::max(mostPathMs, spent);
    budgetMs += UnitPathBudget::GetSpentMs();
    searches += GPathSearch::GetTickCounters().searches;
    const int64_t pending = g_ProcessManager ? static_cast<int64_t>(g_ProcessManager->GetEvents().size()) : 0;
    eventsPending += pending;
    mostEventsPending = std::max(mostEventsPending, pending);
    bytes += server.TakeSentBytes();
  }

  void ReportTimes(benchmark::State& state) const {
    state.counters["MeanTickMs"] = MeanMs();
    state.counters["LongestTickMs"] = longestMs;
  }

  void ReportServer(benchmark::State& state) const {
    ReportTimes(state);
    state.counters["PathMsPerTick"] = PerTick(pathMs);
    state.counters["MostPathMs"] = mostPathMs;
    state.counters["BudgetMsPerTick"] = PerTick(static_cast<double>(budgetMs));
    state.counters["SearchesPerTick"] = PerTick(static_cast<double>(searches));
    state.counters["EventsPending"] = PerTick(static_cast<double>(eventsPending));
    state.counters["MostEventsPending"] = static_cast<double>(mostEventsPending);
    state.counters["BytesPerSecond"] = PerTick(static_cast<double>(bytes)) / kStep;
  }
};

// The living units of the game.
std::vector<const GUnit*> Units(const GObjContainer& container) {
  std::vector<const GUnit*> units;
  for (GObj* object : container.GetObjects()) {
    const auto* unit = RT_DYNCAST(object, GUnit);
    if (unit && unit->IsAlive() && unit->hp > 0.0f) units.push_back(unit);
  }
  return units;
}

// The armies of the game that still stand.
int32_t Armies(const GObjContainer& container) {
  int32_t armies = 0;
  for (GObj* object : container.GetObjects()) {
    if (RT_DYNCAST(object, GArmy) && object->IsAlive()) ++armies;
  }
  return armies;
}

// The ticks the last run of the level took; its plain version runs as many.
int32_t g_levelTicks = kLevelTicks;

void SampleLevel(benchmark::State& state) {
  bench_support::SampleFolder folder("viskord_bench_scenario");
  TickFigures figures;
  size_t first = 0;
  size_t left = 0;
  for (auto _ : state) {
    SampleLevelServer server(SampleLevelServer::Level::Sample, kSeed);
    first = Units(server.Container()).size();
    const int32_t armies = Armies(server.Container());
    const bool battle = armies >= 2;
    double runMs = 0.0;
    int32_t tick = 0;
    for (; battle ? tick < kBattleTicks && Armies(server.Container()) == armies : tick < kLevelTicks; ++tick) {
      runMs += figures.Time([&server] { server.Tick(); });
      figures.CountServer(server);
    }
    g_levelTicks = tick;
    left = Units(server.Container()).size();
    state.SetIterationTime(runMs * 0.001);
  }
  figures.ReportServer(state);
  state.counters["Seconds"] = static_cast<double>(g_levelTicks) * kStep;
  state.counters["Units"] = static_cast<double>(first);
  state.counters["UnitsLeft"] = static_cast<double>(left);
}

void PlainSampleLevel(benchmark::State& state) {
  bench_support::SampleFolder folder("viskord_bench_scenario");
  bench_support::PlainBattle start;
  int32_t first = 0;
  {
    SampleLevelServer server(SampleLevelServer::Level::Sample, kSeed);
    for (const GUnit* unit : Units(server.Container())) {
      start.Add(unit->m_Pos, unit->m_Belong, unit->hp, 10.0f);
      ++first;
    }
  }
  TickFigures figures;
  int32_t left = 0;
  for (auto _ : state) {
    bench_support::PlainBattle field = start;
    double runMs = 0.0;
    for (int32_t tick = 0; tick < g_levelTicks; ++tick) runMs += figures.Time([&field] { field.Tick(kStep); });
    left = field.Living(1) + field.Living(2);
    state.SetIterationTime(runMs * 0.001);
  }
  figures.ReportTimes(state);
  state.counters["Units"] = first;
  state.counters["UnitsLeft"] = left;
}

// Where the troop of the index stands: ten rows of ten, 8 units apart, around the middle.
CVector IdlePlace(int32_t index) {
  const float x = static_cast<float>(index % 10 - 5) * 8.0f;
  const float y = static_cast<float>(index / 10 - 5) * 8.0f;
  return CVector(x, y, 0.0f);
}

void IdleTroops(benchmark::State& state) {
  bench_support::SampleFolder folder("viskord_bench_scenario");
  SampleLevelServer server(SampleLevelServer::Level::Bare, kSeed);
  GObjContainer& container = server.Container();
  const int32_t model = container.m_Models.GetModelNum("Swordsmen");
  for (int32_t i = 0; i < kIdleTroops; ++i) {
    const int32_t id = container.CreateNewObject(model, "troop", IdlePlace(i), 0.0f, -1, 1);
    auto* troop = RT_DYNCAST(container.GetEntityByObjID(static_cast<uint32_t>(id)), GTroop);
    if (troop) troop->MoveUnitsInFormation(IdlePlace(i), CVector(1.0f, 0.0f, 0.0f));
  }
  for (int32_t tick = 0; tick < kSettleTicks; ++tick) server.Tick();
  server.TakeSentBytes();
  TickFigures figures;
  for (auto _ : state) {
    double runMs = 0.0;
    for (int32_t tick = 0; tick < kIdleTicks; ++tick) {
      runMs += figures.Time([&server] { server.Tick(); });
      figures.CountServer(server);
    }
    state.SetIterationTime(runMs * 0.001);
  }
  figures.ReportServer(state);
  state.counters["Units"] = static_cast<double>(Units(container).size());
}

// Plain unit records that look for an enemy within their sight each tick, on a grid of cells
// of the sight's size rebuilt every tick, and regenerate their hit points.
class PlainIdle {
 public:
  struct Unit {
    CVector Pos;
    int32_t Side = 0;
    float Hp = 100.0f;
    float MaxHp = 100.0f;
    float Regeneration = 0.33f;
    int32_t Target = -1;
  };

  static constexpr float kSight = 20.0f;
  static constexpr float kWorld = 256.0f;
  static constexpr int32_t kCells = static_cast<int32_t>(kWorld / kSight) + 1;

  void Add(const CVector& pos, int32_t side) {
    Unit unit;
    unit.Pos = pos;
    unit.Side = side;
    unit.Hp = unit.MaxHp * 0.5f;
    m_units.push_back(unit);
  }

  void Tick(float dt) {
    m_cells.assign(static_cast<size_t>(kCells) * kCells, {});
    for (size_t i = 0; i < m_units.size(); ++i) m_cells[CellOf(m_units[i].Pos)].push_back(static_cast<int32_t>(i));
    for (Unit& unit : m_units) {
      unit.Hp = std::min(unit.MaxHp, unit.Hp + unit.Regeneration * dt);
      unit.Target = EnemyInSight(unit);
    }
  }

  int32_t Targets() const {
    return static_cast<int32_t>(std::count_if(m_units.begin(), m_units.end(), [](const Unit& u) { return u.Target >= 0; }));
  }

 private:
  static int32_t Cell(float v) { return std::clamp(static_cast<int32_t>((v + kWorld * 0.5f) / kSight), 0, kCells - 1); }
  static size_t CellOf(const CVector& pos) { return static_cast<size_t>(Cell(pos.y) * kCells + Cell(pos.x)); }

  int32_t EnemyInSight(const Unit& self) const {
    const int32_t cx = Cell(self.Pos.x);
    const int32_t cy = Cell(self.Pos.y);
    for (int32_t y = std::max(0, cy - 1); y <= std::min(kCells - 1, cy + 1); ++y) {
      for (int32_t x = std::max(0, cx - 1); x <= std::min(kCells - 1, cx + 1); ++x) {
        for (int32_t other : m_cells[static_cast<size_t>(y * kCells + x)]) {
          const Unit& o = m_units[static_cast<size_t>(other)];
          if (o.Side != self.Side && (o.Pos - self.Pos).length() <= kSight) return other;
        }
      }
    }
    return -1;
  }

  std::vector<Unit> m_units;
  std::vector<std::vector<int32_t>> m_cells;
};

void PlainIdleTroops(benchmark::State& state) {
  PlainIdle idle;
  for (int32_t troop = 0; troop < kIdleTroops; ++troop) {
    const CVector centre = IdlePlace(troop);
    for (int32_t i = 0; i < 9; ++i) {
      idle.Add(centre + CVector(static_cast<float>(i % 3 - 1) * 1.5f, static_cast<float>(i / 3 - 1) * 1.5f, 0.0f), 1);
    }
  }
  TickFigures figures;
  for (auto _ : state) {
    double runMs = 0.0;
    for (int32_t tick = 0; tick < kIdleTicks; ++tick) runMs += figures.Time([&idle] { idle.Tick(kStep); });
    state.SetIterationTime(runMs * 0.001);
  }
  figures.ReportTimes(state);
  state.counters["Targets"] = idle.Targets();
}

}  // namespace

BENCHMARK(SampleLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(PlainSampleLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(IdleTroops)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(PlainIdleTroops)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
