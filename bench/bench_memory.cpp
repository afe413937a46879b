// The Kernel's allocator hooks against the C library's malloc and free, for the same sizes,
// on one thread and with a second thread allocating at the same time. The run ends with a
// table of the ratios (hooks / malloc), so each one is read from a single run.
//   Pair:  one block allocated and freed again, the common case of short-lived blocks.
//   Batch: 256 blocks allocated, then freed, so the threads' caches refill and spill.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/Kernel.h"

namespace {

constexpr int kBatch = 256;

void HookPair(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  Kernel* kernel = Kernel::Instance();
  for (auto _ : state) {
    void* p = kernel->m_fnAlloc(size, __FILE__, __LINE__);
    benchmark::DoNotOptimize(p);
    kernel->m_fnFree(p);
  }
}

void MallocPair(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    void* p = std::malloc(size);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}

void HookBatch(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  Kernel* kernel = Kernel::Instance();
  void* blocks[kBatch];
  for (auto _ : state) {
    for (void*& p : blocks) p = kernel->m_fnAlloc(size, __FILE__, __LINE__);
    benchmark::DoNotOptimize(blocks);
    for (void* p : blocks) kernel->m_fnFree(p);
  }
}

void MallocBatch(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  void* blocks[kBatch];
  for (auto _ : state) {
    for (void*& p : blocks) p = std::malloc(size);
    benchmark::DoNotOptimize(blocks);
    for (void* p : blocks) std::free(p);
  }
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int size : {8, 24, 100, 500, 1000, 4000}) b->Arg(size);
  b->Threads(1)->Threads(2)->UseRealTime();
}

// Prints the usual table, then hooks / malloc for every case both ran (the median when the
// run has repetitions), by real time and by processor time: on a busy machine the threads
// wait for a processor, and only the second shows the work itself.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) Keep(run);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-6s %6s %8s %10s %10s %7s %10s %10s %7s\n", "kind", "bytes", "threads", "hooks", "malloc", "ratio",
                "hooks cpu", "malloc cpu", "ratio");
    for (const auto& [key, hook] : m_hooks) {
      auto malloc = m_mallocs.find(key);
      if (malloc == m_mallocs.end() || malloc->second.real <= 0 || malloc->second.cpu <= 0) continue;
      const Times& base = malloc->second;
      std::printf("%-6s %6s %8s %10.1f %10.1f %7.2f %10.1f %10.1f %7.2f\n", key.kind.c_str(), key.bytes.c_str(),
                  key.threads.c_str(), hook.real, base.real, hook.real / base.real, hook.cpu, base.cpu,
                  hook.cpu / base.cpu);
    }
  }

 private:
  struct Times {
    double real;
    double cpu;
  };

  struct Key {
    std::string kind;
    std::string bytes;
    std::string threads;
    bool operator<(const Key& o) const {
      if (kind != o.kind) return kind < o.kind;
      if (threads != o.threads) return threads < o.threads;
      return std::stoi(bytes) < std::stoi(o.bytes);
    }
  };

  void Keep(const Run& run) {
    const bool aggregate = run.run_type == Run::RT_Aggregate;
    if (aggregate && run.aggregate_name != "median") return;
    if (!aggregate && run.repetitions > 1) return;
    const std::string& function = run.run_name.function_name;
    const bool hook = function.rfind("Hook", 0) == 0;
    if (!hook && function.rfind("Malloc", 0) != 0) return;
    const Key key{function.substr(hook ? 4 : 6), run.run_name.args, std::to_string(run.threads)};
    (hook ? m_hooks : m_mallocs)[key] = Times{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
  }

  std::map<Key, Times> m_hooks;
  std::map<Key, Times> m_mallocs;
};

}  // namespace

BENCHMARK(HookPair)->Apply(Sizes);
BENCHMARK(MallocPair)->Apply(Sizes);
BENCHMARK(HookBatch)->Apply(Sizes);
BENCHMARK(MallocBatch)->Apply(Sizes);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
