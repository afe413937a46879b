#pragma once
// The processor clock, measured by counting time-stamp ticks across a sleep timed with the
// performance counter. The application writes the result into its start-up log.

#include <cstdint>

// The processor clock in MHz; 0 without a time-stamp counter or a performance counter.
uint64_t MeasureCpuClock(uint32_t ms);
