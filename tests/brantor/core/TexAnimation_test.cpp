// The frame an animated texture shows, by the caller's phase or by the engine clock.

#include "brantor/TexAnimation.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One call of TexFrameIndex and the entry it should give. A time of -1 with a positive fps hands
// the choice to clockMs; otherwise time is the phase, clamped to 0 to 1.
struct FrameCase {
  const char* name;
  int32_t frames, fps, loopMode;
  double time;
  uint32_t clockMs;
  int32_t expected;
};
// GoogleTest finds this by its name and prints the case's name instead of its raw bytes.
void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

class TexFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(TexFrames, PickTheEntry) {
  const FrameCase& c = GetParam();
  double start = 0.0;
  EXPECT_EQ(TexFrameIndex(c.frames, c.fps, c.loopMode, c.time, c.clockMs, start), c.expected);
}

// The phase is scaled by frames - 1 and truncated: 0.7 of 5 entries is 2.8, entry 2. By the clock,
// 4 entries at 10 fps last 400 ms; 1599 ms is 399 ms into a period, and 0.9975 * 3 still truncates
// to 2. The last entry needs a phase of exactly 1, which a loop never reaches.
INSTANTIATE_TEST_SUITE_P(Cases, TexFrames,
                         ::testing::Values(FrameCase{"CallerPhaseClampsBelowZero", 5, 0, 0, -0.5, 0, 0},
                                           FrameCase{"CallerPhaseOfSevenTenths", 5, 0, 0, 0.7, 0, 2},
                                           FrameCase{"CallerPhaseOfOne", 5, 0, 1, 1.0, 0, 4},
                                           FrameCase{"CallerPhaseAboveOneClamps", 5, 0, 1, 3.0, 0, 4},
                                           FrameCase{"MinusOneIsTheFirstEntry", 5, 0, 1, -1.0, 0, 0},
                                           // A period of 400 ms; 250 ms into the fourth one the phase is 0.625.
                                           FrameCase{"LoopQuarterOfAPeriodOn", 4, 10, 1, -1.0, 1450, 1},
                                           FrameCase{"LoopNeverShowsTheLastEntry", 4, 10, 1, -1.0, 1599, 2},
                                           FrameCase{"ForwardAndBackLoopsAlike", 6, 10, 2, -1.0, 550, 4},
                                           // 4 entries at 5000 fps: the period rounds to 0 ms.
                                           FrameCase{"ZeroPeriodShowsTheFirstEntry", 4, 5000, 1, -1.0, 777, 0},
                                           FrameCase{"NegativeRateFollowsTheCaller", 4, -10, 1, 0.7, 777, 2}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST(TexFrames, PlayOnceRunsFromTheFirstBindingAndStays) {
  double start = 0.0;
  // The first call stores the clock in start, and later calls measure from there: 200 of 400 ms is
  // phase 0.5, and 0.5 * 3 truncates to entry 1. From 400 ms on the phase stays at 1, so entry 3
  // remains.
  EXPECT_EQ(TexFrameIndex(4, 10, 0, -1.0, 5000, start), 0);
  EXPECT_EQ(start, 5000.0);
  EXPECT_EQ(TexFrameIndex(4, 10, 0, -1.0, 5200, start), 1);
  EXPECT_EQ(TexFrameIndex(4, 10, 0, -1.0, 5400, start), 3);
  EXPECT_EQ(TexFrameIndex(4, 10, 0, -1.0, 9000, start), 3);
  EXPECT_EQ(start, 5000.0);
}

}  // namespace
