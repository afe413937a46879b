/*
 * Checks the frame rate statistics, the batch timer and the profiler stack against a clock that
 * moves only when a test advances it, so durations are exact numbers. The fixtures declare the
 * clock ahead of the objects that read it, and the tests then look at fields, returned values and
 * captured log or assertion messages. Profiler tests measure intervals between BeginFrame and
 * EndFrame where frame totals matter. The last group swaps the kernel's allocation hook to make
 * AddProfiler run out of memory at a chosen step.
 */
#include "core/Profiler.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/Kernel.h"
#include "support/EngineTest.h"

namespace {

using testing_support::AssertCapture;
using testing_support::LogCapture;

struct ManualClock {
  uint32_t now = 0;
  // The function returned holds the address of this clock and reads the time at each call, so the
  // clock must stay in place and outlive whoever uses it.
  MsClock Source() {
    return [this] { return now; };
  }
};

// ---- FrameStats ----

class FrameStatsTest : public ::testing::Test {
 protected:
  // Sets the rate directly instead of running the timer, so a sample has exactly the value given.
  void SampleFps(float fps) {
    m_timer.m_fps = fps;
    m_stats.Sample();
  }

  // Must stay first: members are built in this order and the timer's source points at the clock.
  ManualClock m_clock;
  Timer m_timer{m_clock.Source()};
  FrameStats m_stats{m_timer};
};

TEST_F(FrameStatsTest, StartResetsTheRunAndSaysSo) {
  m_timer.m_seconds = 12.5;
  // Gives the run some values, so the zeros below prove a reset and not just a fresh object.
  SampleFps(40.0f);
  LogCapture log;
  m_stats.Start();
  EXPECT_EQ(m_stats.m_startTime, 12.5);
  // The minimum starts high and the maximum at 0, so that the first ordinary sample replaces both.
  EXPECT_EQ(m_stats.m_minFps, 9999.0f);
  EXPECT_EQ(m_stats.m_maxFps, 0.0f);
  EXPECT_EQ(m_stats.m_fpsSum, 0.0f);
  EXPECT_EQ(m_stats.m_samples, 0);
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"Statistics are on"});
}

TEST_F(FrameStatsTest, ReportLogsMinimumMaximumAverageAndDurationThenRestarts) {
  m_timer.m_seconds = 1.0;
  m_stats.Start();
  // The average is 135 / 3 = 45, and the duration is 3.5 - 1.0 = 2.5 seconds.
  for (float fps : {30.0f, 60.0f, 45.0f}) SampleFps(fps);
  m_timer.m_seconds = 3.5;
  LogCapture log;
  m_stats.Report();
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                "Stats: minfps 30.000 maxfps 60.000 avrfps 45.000 time 2.500 sec",
                                "Statistics are on",
                            }));
  EXPECT_EQ(m_stats.m_samples, 0);
  EXPECT_EQ(m_stats.m_startTime, 3.5);
}

TEST_F(FrameStatsTest, SamplesAreScaledByTheGameSpeed) {
  m_stats.Start();
  SampleFps(50.0f);
  // At speed 0 the second sample counts as 50 * 0 = 0: it lowers the minimum and raises the sample
  // count, but leaves the sum at 50.
  m_timer.m_speed = 0.0f;
  SampleFps(50.0f);
  EXPECT_EQ(m_stats.m_minFps, 0.0f);
  EXPECT_EQ(m_stats.m_maxFps, 50.0f);
  EXPECT_EQ(m_stats.m_fpsSum, 50.0f);
  EXPECT_EQ(m_stats.m_samples, 2);
}

TEST_F(FrameStatsTest, ReportWithoutSamplesStillWritesOneLine) {
  m_stats.Start();
  LogCapture log;
  m_stats.Report();
  const std::vector<std::string> messages = log.Messages();
  ASSERT_EQ(messages.size(), 2u);
  // Only the start of the line is compared, since the average of no samples is left open; the
  // extremes still have their starting values.
  EXPECT_EQ(messages[0].rfind("Stats: minfps 9999.000 maxfps 0.000 avrfps ", 0), 0u) << messages[0];
}

// ---- StatTimer ----

TEST(StatTimer, StopReturnsTheRunningSumUntilTheBatchCompletes) {
  ManualClock clock;
  StatTimer timer(clock.Source());
  uint32_t sum = 0;
  // Samples of 1 to 29 ms add up to 435 and stay one short of the batch of 30, so no average
  // appears yet.
  for (uint32_t ms = 1; ms < 30; ++ms) {
    timer.Start();
    clock.now += ms;
    sum += ms;
    EXPECT_EQ(timer.Stop(), sum) << "sample " << ms;
    EXPECT_EQ(timer.m_average, 0u);
  }
  timer.Start();
  clock.now += 30;
  // The thirtieth sample completes the batch: the average is set and the sum starts again from 0,
  // which is what Stop returns.
  EXPECT_EQ(timer.Stop(), 0u);
  EXPECT_EQ(timer.m_average, 15u);  // 465 / 30, rounded down

  timer.Start();
  clock.now += 4;
  EXPECT_EQ(timer.Stop(), 4u);
  // The old average stands until the next batch is complete.
  EXPECT_EQ(timer.m_average, 15u);
}

TEST(StatTimer, MeasuresAcrossTheClockWrapAndResets) {
  // Five ticks on, the clock reads 3; unsigned subtraction of 0xFFFFFFFE still gives 5.
  ManualClock clock{0xFFFFFFFEu};
  StatTimer timer(clock.Source());
  timer.Start();
  clock.now += 5;
  EXPECT_EQ(timer.Stop(), 5u);
  timer.Reset();
  EXPECT_EQ(timer.m_start, 0u);
  EXPECT_EQ(timer.m_accumulated, 0u);
  EXPECT_EQ(timer.m_samples, 0);
}

// ---- ProfilerStack and Profiler ----

class ProfilerTest : public ::testing::Test {
 protected:
  void Measure(Profiler& p, uint32_t ms) {
    p.Start();
    m_clock.now += ms;
    p.Stop();
  }

  // Starting at 100 instead of 0 would expose a measurement that used the clock reading itself and
  // not the difference.
  ManualClock m_clock{100};
  ProfilerStack m_stack{m_clock.Source()};
};

TEST_F(ProfilerTest, IdsFollowCreationOrder) {
  const char* names[] = {"OneFrame", "Render", "particles", "sprites", "ls render"};
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(m_stack.AddProfiler(names[i], 30), i);
  ASSERT_EQ(m_stack.m_numProfilers, 5u);
  for (uint32_t i = 0; i < 5; ++i) {
    Profiler* p = m_stack.Get(i);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->m_name.c_str(), names[i]);
    EXPECT_EQ(p->m_period, 30u);
    EXPECT_EQ(p->m_average, 0.0);
  }
}

TEST_F(ProfilerTest, UnknownIdFailsTheAssertionAndYieldsNull) {
  m_stack.AddProfiler("OneFrame", 30);
  AssertCapture asserts;
  // The only profiler has id 0, so 1 is the first id out of range.
  EXPECT_EQ(m_stack.Get(1), nullptr);
  EXPECT_EQ(asserts.Expressions(), std::vector<std::string>{"id < m_numProfilers"});
}

TEST_F(ProfilerTest, ClearRemovesEveryProfiler) {
  m_stack.AddProfiler("OneFrame", 30);
  m_stack.AddProfiler("Render", 30);
  m_stack.Clear();
  EXPECT_EQ(m_stack.m_numProfilers, 0u);
  // Ids begin again at 0, so one kept from before Clear may now name another profiler.
  EXPECT_EQ(m_stack.AddProfiler("again", 30), 0u);
}

TEST_F(ProfilerTest, EveryIntervalOfAFrameCounts) {
  Profiler& p = *m_stack.Get(m_stack.AddProfiler("Render", 30));
  m_stack.BeginFrame();
  Measure(p, 3);
  m_clock.now += 50;  // not measured
  Measure(p, 4);
  m_stack.EndFrame();
  // The frame's time is 3 + 4 = 7 without the pause, and it stays readable after EndFrame until
  // the next BeginFrame clears it.
  EXPECT_EQ(p.m_accumulated, 7u);
  EXPECT_EQ(p.m_periodTime, 7u);
  EXPECT_EQ(p.m_total, 7u);

  m_stack.BeginFrame();
  EXPECT_EQ(p.m_accumulated, 0u);
  Measure(p, 5);
  m_stack.EndFrame();
  // EndFrame adds each frame to both sums, 7 + 5 = 12; they agree because the period of 30 frames
  // is still running.
  EXPECT_EQ(p.m_total, 12u);
  EXPECT_EQ(p.m_periodTime, 12u);
}

TEST_F(ProfilerTest, StopMeasuresAcrossTheTickWrap) {
  m_clock.now = 0xFFFFFFFDu;
  Profiler& p = *m_stack.Get(m_stack.AddProfiler("OneFrame", 30));
  Measure(p, 6);
  EXPECT_EQ(p.m_accumulated, 6u);
}

struct PeriodCase {
  const char* name;
  uint32_t period;
  std::vector<uint32_t> frameMs;
  double average;
};

void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

class ProfilerPeriod : public ProfilerTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(ProfilerPeriod, AverageIsSetWhenThePeriodEndsAndThePeriodRestarts) {
  const PeriodCase& c = GetParam();
  Profiler& p = *m_stack.Get(m_stack.AddProfiler("OneFrame", c.period));
  for (std::size_t i = 0; i < c.frameMs.size(); ++i) {
    // Checked before each frame, so an average set earlier than the last frame of the period fails
    // here.
    EXPECT_EQ(p.m_average, 0.0) << "frame " << i;
    m_stack.BeginFrame();
    Measure(p, c.frameMs[i]);
    m_stack.EndFrame();
  }
  EXPECT_EQ(p.m_average, c.average);
  EXPECT_EQ(p.m_frames, 0u);
  EXPECT_EQ(p.m_periodTime, 0u);
}

// The frames 10, 10 and 11 add up to 31, and 31 / 3 is cut to 10 although the average is a double.
// A period of 0 ends after a single frame.
INSTANTIATE_TEST_SUITE_P(Cases, ProfilerPeriod,
                         ::testing::Values(PeriodCase{"ThirtyFramesOfTen", 30, std::vector<uint32_t>(30, 10), 10.0},
                                           PeriodCase{"RoundsDown", 3, {10, 10, 11}, 10.0},
                                           PeriodCase{"ZeroPeriodCountsAsOne", 0, {7}, 7.0}),
                         [](const ::testing::TestParamInfo<PeriodCase>& row) { return row.param.name; });

// ---- Allocation failures ----

// Refuses one allocation, the one after `allowed` others; the assertion report that follows
// must still get its memory.
class FailingAlloc {
 public:
  explicit FailingAlloc(int allowed) : m_saved(g_Kernel->m_fnAlloc) {
    s_allowed = allowed;
    // Set before the hook is installed, because Hook passes its calls on through it.
    s_real = m_saved;
    g_Kernel->m_fnAlloc = Hook;
  }
  ~FailingAlloc() { g_Kernel->m_fnAlloc = m_saved; }
  FailingAlloc(const FailingAlloc&) = delete;
  FailingAlloc& operator=(const FailingAlloc&) = delete;

 private:
  static void* Hook(std::size_t size, const char* file, int line) {
    // The count is compared before it is lowered. With 1 allowed, the first call passes, the
    // second finds 0 and is refused, and later ones find negative values and pass again.
    if (s_allowed-- == 0) return nullptr;
    return s_real(size, file, line);
  }

  // Static because the hook is a plain function without an object; two instances alive at once
  // would share this count.
  static inline int s_allowed = 0;
  static inline AllocHook s_real = nullptr;
  AllocHook m_saved;
};

struct AllocFailureCase {
  const char* name;
  int allowed;
  const char* assertion;
};

void PrintTo(const AllocFailureCase& c, std::ostream* os) { *os << c.name; }

class ProfilerAllocFailure : public ProfilerTest, public ::testing::WithParamInterface<AllocFailureCase> {};

TEST_P(ProfilerAllocFailure, AddProfilerReportsNoProfiler) {
  const AllocFailureCase& c = GetParam();
  const CStr name("OneFrame");  // made before allocations start failing
  AssertCapture asserts;
  {
    // The scope ends before the checks below, so the normal hook is back for them.
    FailingAlloc failing(c.allowed);
    EXPECT_EQ(m_stack.AddProfiler(name, 30), 0xFFFFu);
  }
  EXPECT_TRUE(asserts.Saw(c.assertion));
  EXPECT_EQ(m_stack.m_numProfilers, 0u);
  // Getting id 0 now shows that the failed attempt used up no slot.
  EXPECT_EQ(m_stack.AddProfiler("OneFrame", 30), 0u);
}

// Refusing the first allocation hits the profiler record, refusing the second hits the enlarged
// array; each has its own assertion.
INSTANTIATE_TEST_SUITE_P(Cases, ProfilerAllocFailure,
                         ::testing::Values(AllocFailureCase{"Record", 0, "newProfiler"},
                                           AllocFailureCase{"Array", 1, "grown"}),
                         [](const ::testing::TestParamInfo<AllocFailureCase>& row) { return row.param.name; });

}  // namespace
