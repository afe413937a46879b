#include "engine/core/CpuClock.h"

#include <gtest/gtest.h>

namespace {

// The figure depends on the machine; only its scale is checked: unknown (0), or a clock
// between 1 MHz and 100 GHz, which a figure in Hz or kHz would miss.
TEST(CpuClock, ReportsZeroOrAPlausibleFrequencyInMegahertz) {
  const uint64_t mhz = MeasureCpuClock(10);
  if (mhz == 0) return;
  EXPECT_GE(mhz, 1u);
  EXPECT_LE(mhz, 100000u);
}

}  // namespace
