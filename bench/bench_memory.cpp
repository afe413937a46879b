// Allocation and release pairs through the Kernel's hooks against the C library's malloc,
// on one thread and with a second thread allocating at the same time.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/Kernel.h"

namespace {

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

void Sizes(benchmark::internal::Benchmark* b) {
  for (int size : {8, 24, 100, 500, 1000, 4000}) b->Arg(size);
  b->Threads(1)->Threads(2)->UseRealTime();
}

}  // namespace

BENCHMARK(HookPair)->Apply(Sizes);
BENCHMARK(MallocPair)->Apply(Sizes);
BENCHMARK_MAIN();
