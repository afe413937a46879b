#pragma once
// The wall-clock times of a run's ticks, for the benchmarks that step a game tick by tick:
// their sum, the longest and how many.

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace bench_support {

struct TickTimes {
  double totalMs = 0.0;
  double longestMs = 0.0;
  int64_t ticks = 0;

  // Runs one tick's work and answers its milliseconds.
  template <class Work>
  double Time(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    totalMs += ms;
    longestMs = std::max(longestMs, ms);
    ++ticks;
    return ms;
  }

  // The value's share per tick; 0 before any tick.
  double PerTick(double value) const { return ticks ? value / static_cast<double>(ticks) : 0.0; }
  double MeanMs() const { return PerTick(totalMs); }
};

}  // namespace bench_support
