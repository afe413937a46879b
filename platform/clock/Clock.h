#pragma once
// Clocks of the platform: a high-resolution performance counter, a millisecond clock,
// the processor's time-stamp counter, sleeping, and the priority and affinity changes made
// while the processor clock is measured.

#include <cstdint>

namespace plat {

// Counts per second of the performance counter; 0 when there is none.
int64_t PerformanceFrequency();
// false when the counter cannot be read.
bool PerformanceCounter(int64_t& value);
// Milliseconds since an arbitrary start, wrapping at 2^32 (the multimedia clock).
uint32_t MillisecondClock();
// Milliseconds since an arbitrary start (the tick count).
uint32_t TickCount();
void SleepMs(uint32_t ms);

// The processor reports a time-stamp counter (identification leaf 1, EDX bit 4).
bool HasTimeStampCounter();
uint64_t ReadTimeStampCounter();
// Serialises the instruction stream before a time-stamp reading.
void SerializeInstructions();

// Runs the calling thread at the highest priority on the first processor until Restore.
class ExclusiveProcessor {
 public:
  ExclusiveProcessor();
  ~ExclusiveProcessor();
  ExclusiveProcessor(const ExclusiveProcessor&) = delete;
  ExclusiveProcessor& operator=(const ExclusiveProcessor&) = delete;

 private:
  struct Saved;
  Saved* m_saved;
};

}  // namespace plat
