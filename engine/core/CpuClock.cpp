/*
 * Reads both counters before and after a sleep and converts the difference to whole megahertz.
 */
#include "engine/core/CpuClock.h"

#include "platform/clock/Clock.h"

namespace {

struct Sample {
  int64_t counter = 0;
  uint64_t stamp = 0;
};

bool TakeSample(Sample& sample) {
  if (!plat::PerformanceCounter(sample.counter)) return false;
  sample.stamp = plat::ReadTimeStampCounter();
  return true;
}

}  // namespace

uint64_t MeasureCpuClock(uint32_t ms) {
  if (!plat::HasTimeStampCounter()) return 0;
  const int64_t frequency = plat::PerformanceFrequency();
  if (frequency <= 0) return 0;

  Sample before;
  Sample after;
  {
    // Alone on one processor, so that both counters see the same core and no other work.
    plat::ExclusiveProcessor exclusive;
    plat::SerializeInstructions();
    if (!TakeSample(before)) return 0;
    plat::SleepMs(ms);
    if (!TakeSample(after)) return 0;
  }

  const double seconds = static_cast<double>(after.counter - before.counter) / static_cast<double>(frequency);
  // With no measurable time between the samples, the division below would give no usable rate.
  if (!(seconds > 0.0)) return 0;
  const double hertz = static_cast<double>(after.stamp - before.stamp) / seconds;
  // 30,000,000 ticks in 0.01 seconds are 3,000,000,000 hertz, which gives 3000; any fraction of a
  // megahertz is cut off.
  return static_cast<uint64_t>(hertz) / 1000000;
}
