// The troops' GLOBAL path search against a plain uniform-cost search with a binary heap, on
// the same grids in the same run.
//   GlobalSearch/<n>: GPathSearch::Start and one unlimited GPathSearch::Advance on n x n
//     cells, reading the Kernel timer's real time as in the game; straightening and smoothing
//     of the found path included.
//   PlainSearch/<n>: std::priority_queue with lazy deletion, the same neighbours, costs,
//     corner rule and walls, stopping when the goal is popped, then tracing the cells.
// The time column is the time of one full search in ms; the counters give the expansions per
// second (cells expanded / time) and the length of the path found.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "Server/gameserver/GPathSearch.h"
#include "Server/gameserver/PassMap.h"
#include "core/Random.h"

namespace {

constexpr uint8_t kThreshold = 254;

// Rough ground (values 0 to 7), scattered rocks, and walls across the map every n / 8
// columns, each open at one random row: the search must sweep most of the map.
PassMap MakeGround(int32_t n) {
  PassMap map;
  map.Init(1.0f, 1.0f, static_cast<float>(n), static_cast<float>(n), n * 0.5f, n * 0.5f);
  Random random(7);
  for (int32_t row = 0; row < n; ++row) {
    for (int32_t col = 0; col < n; ++col) {
      const int32_t draw = random.Next();
      map.SetCell(col, row, draw % 20 == 0 ? 255 : static_cast<uint8_t>(draw % 8));
    }
  }
  for (int32_t wall = n / 8; wall < n - 1; wall += n / 8) {
    const int32_t gap = 1 + random.Next() % (n - 2);
    for (int32_t row = 0; row < n; ++row) map.SetCell(wall, row, row == gap ? 0 : 255);
  }
  map.SetCell(1, 1, 0);
  map.SetCell(n - 2, n - 2, 0);
  return map;
}

struct PlainResult {
  uint64_t expanded = 0;
  std::vector<int32_t> path;
};

PlainResult PlainSearch(const PassMap& map, int32_t start, int32_t goal) {
  struct Step {
    int32_t dx, dy;
    uint32_t cost;
  };
  static constexpr Step kSteps[8] = {{1, 0, 10}, {0, 1, 10}, {-1, 0, 10}, {0, -1, 10},
                                     {1, 1, 14}, {-1, 1, 14}, {-1, -1, 14}, {1, -1, 14}};
  const int32_t w = map.GetColumns();
  const int32_t h = map.GetRows();
  const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::vector<uint32_t> cost(cells, UINT32_MAX);
  std::vector<int32_t> parent(cells, -1);
  using Entry = std::pair<uint32_t, int32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  PlainResult result;
  cost[start] = 0;
  open.push({0, start});
  while (!open.empty()) {
    const auto [key, cell] = open.top();
    open.pop();
    if (key > cost[cell]) continue;
    ++result.expanded;
    if (cell == goal) break;
    const int32_t x = cell % w;
    const int32_t y = cell / w;
    for (const Step& s : kSteps) {
      const int32_t nx = x + s.dx;
      const int32_t ny = y + s.dy;
      if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
      const uint8_t value = map.GetCell(nx, ny);
      if (value >= kThreshold) continue;
      if (s.dx != 0 && s.dy != 0 && (map.GetCell(nx, y) >= kThreshold || map.GetCell(x, ny) >= kThreshold)) continue;
      const int32_t next = ny * w + nx;
      const uint32_t c = key + value + s.cost;
      if (c >= cost[next]) continue;
      cost[next] = c;
      parent[next] = cell;
      open.push({c, next});
    }
  }
  for (int32_t cell = parent[goal] == -1 ? -1 : goal; cell != -1; cell = parent[cell]) result.path.push_back(cell);
  return result;
}

void PlainSearchBench(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const PassMap map = MakeGround(n);
  uint64_t expanded = 0;
  size_t length = 0;
  for (auto _ : state) {
    PlainResult result = PlainSearch(map, n + 1, (n - 2) * n + n - 2);
    expanded += result.expanded;
    length = result.path.size();
    benchmark::DoNotOptimize(result.path.data());
  }
  state.counters["expansions/s"] = benchmark::Counter(static_cast<double>(expanded), benchmark::Counter::kIsRate);
  state.counters["path cells"] = static_cast<double>(length);
}

void GlobalSearchBench(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  PassMap map = MakeGround(n);
  const float end = static_cast<float>(n) - 1.5f;
  uint64_t expanded = 0;
  uint32_t points = 0;
  for (auto _ : state) {
    GPathSearch search;
    search.Start(&map, 1.5f, 1.5f, end, end, 0.0f, kThreshold);
    search.Advance(0xFFFFFFFFu);
    expanded += search.GetExpandedCells();
    points = search.GetPointCount();
    benchmark::DoNotOptimize(points);
  }
  state.counters["expansions/s"] = benchmark::Counter(static_cast<double>(expanded), benchmark::Counter::kIsRate);
  state.counters["path cells"] = static_cast<double>(points);
}

}  // namespace

BENCHMARK(GlobalSearchBench)->Name("GlobalSearch")->RangeMultiplier(2)->Range(128, 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSearchBench)->Name("PlainSearch")->RangeMultiplier(2)->Range(128, 1024)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
