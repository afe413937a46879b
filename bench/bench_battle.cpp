// A battle on a headless game server, against a plain version of the same work in the same run.
//   Battle: two armies of 10 troops of 9 units (swordsmen against militia, 30 units apart) on
//     the sample game's decision files, each ordered to attack-walk to the other's centre,
//     stepped 600 times by 0.1 s (a minute of game time, or until one army is gone): the whole
//     server tick (AI steps, handlers, path searches, modifiers, events, the troops' and
//     armies' updates) and the replication pass that takes the dead away. Reported: the mean
//     and the longest tick in milliseconds (goals: 5 and 33), the path searches per tick and
//     the most in one tick, and the units left.
//   PlainBattle: the same 180 units as plain records that pick the nearest enemy on a bucket
//     grid, run at it and strike it on their attack delay, stepped as often.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "BattlePlain.h"
#include "SampleFolder.h"
#include "TickTimes.h"
#include "Server/units/BattleField.h"

namespace {

constexpr int32_t kTroops = 10;
constexpr int32_t kTicks = 600;
constexpr float kStep = 0.1f;

struct TickTimes : bench_support::TickTimes {
  int64_t searches = 0;
  int32_t mostSearches = 0;

  void Report(benchmark::State& state) const {
    state.counters["MeanTickMs"] = MeanMs();
    state.counters["LongestTickMs"] = longestMs;
    state.counters["SearchesPerTick"] = PerTick(static_cast<double>(searches));
    state.counters["MostSearches"] = mostSearches;
  }
};

int32_t UnitsOf(const battle::BattleField& field, int32_t armyId) {
  const auto* army = dynamic_cast<GArmy*>(field.Container().GetEntityByObjID(static_cast<uint32_t>(armyId)));
  return army ? army->GetUnitCount() : 0;
}

void Battle(benchmark::State& state) {
  bench_support::SampleFolder folder("viskord_bench_battle");
  TickTimes times;
  int32_t left = 0;
  for (auto _ : state) {
    battle::BattleField field(7u);
    battle::Player* first = field.Add<battle::Player>(1);
    battle::Player* second = field.Add<battle::Player>(2);
    GArmy* swords = field.AddArmy(*first, "Swordsmen", kTroops, -15.0f);
    GArmy* militia = field.AddArmy(*second, "Militia", kTroops, 15.0f);
    const int32_t ids[] = {swords->m_ObjID, militia->m_ObjID};
    GAIParam toMilitia;
    toMilitia.SetVector(militia->GetCenter());
    GAIParam toSwords;
    toSwords.SetVector(swords->GetCenter());
    swords->Command(GArmy::kAttackWalk, toMilitia, GAIParam());
    militia->Command(GArmy::kAttackWalk, toSwords, GAIParam());
    double battleMs = 0.0;
    for (int32_t tick = 0; tick < kTicks && UnitsOf(field, ids[0]) > 0 && UnitsOf(field, ids[1]) > 0; ++tick) {
      battleMs += times.Time([&field] { field.Tick(); });
      const int32_t searches = GPathSearch::GetTickCounters().searches;
      times.searches += searches;
      times.mostSearches = std::max(times.mostSearches, searches);
    }
    left = UnitsOf(field, ids[0]) + UnitsOf(field, ids[1]);
    state.SetIterationTime(battleMs * 0.001);
  }
  times.Report(state);
  state.counters["UnitsLeft"] = left;
}

void PlainBattle(benchmark::State& state) {
  TickTimes times;
  int32_t left = 0;
  for (auto _ : state) {
    bench_support::PlainBattle field;
    for (int32_t side = 0; side < 2; ++side) {
      const float x = side == 0 ? -15.0f : 15.0f;
      for (int32_t troop = 0; troop < kTroops; ++troop) {
        const float y = (static_cast<float>(troop) - static_cast<float>(kTroops - 1) * 0.5f) * 6.0f;
        for (int32_t i = 0; i < 9; ++i) {
          const CVector pos(x + static_cast<float>(i % 3 - 1) * 2.5f, y + static_cast<float>(i / 3 - 1) * 2.5f, 0.0f);
          field.Add(pos, side, side == 0 ? 100.0f : 60.0f, side == 0 ? 10.0f : 4.0f);
        }
      }
    }
    double battleMs = 0.0;
    for (int32_t tick = 0; tick < kTicks && field.Living(0) > 0 && field.Living(1) > 0; ++tick) {
      battleMs += times.Time([&field] { field.Tick(kStep); });
    }
    left = field.Living(0) + field.Living(1);
    state.SetIterationTime(battleMs * 0.001);
  }
  times.Report(state);
  state.counters["UnitsLeft"] = left;
}

}  // namespace

BENCHMARK(Battle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PlainBattle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
