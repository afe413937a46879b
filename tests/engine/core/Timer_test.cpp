/*
 * Tests a timer that turns a raw millisecond clock into game time, scaled by m_speed, and real
 * time, which is not. Most cases feed it from a ManualClock: the test moves now, then calls
 * NewFrame or a reader such as GetTime, and checks the totals, frame lengths and frame rate that
 * follow. The last cases cover 32-bit wrap, the conversion of platform counters and the default
 * clock.
 */
#include "core/Timer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// A raw clock moved by hand.
struct ManualClock {
  uint32_t now = 0;
  MsClock Source() {
    // The function reads this object at each call, so the clock must outlive the timer and must
    // not be moved.
    return [this] { return now; };
  }
};

class TimerTest : public ::testing::Test {
 protected:
  // Advances the raw clock, then runs one frame.
  void Frame(uint32_t ms) {
    m_clock.now += ms;
    m_timer.NewFrame();
  }

  // Declared before m_timer, so it exists when the timer is built and is destroyed after it. It
  // starts at 5000 to show that the timer's own times begin at 0 whatever the raw clock says.
  ManualClock m_clock{5000};
  Timer m_timer{m_clock.Source()};
};

TEST_F(TimerTest, StartsStillAtNormalSpeed) {
  EXPECT_EQ(m_timer.m_lastRaw, 5000u);
  EXPECT_EQ(m_timer.m_time, 0u);
  EXPECT_EQ(m_timer.m_realTime, 0u);
  EXPECT_EQ(m_timer.m_fps, 0.0f);
  EXPECT_EQ(m_timer.m_speed, 1.0f);
}

// The first frame has no predecessor to measure from, so its length is set to 10 ms, while the
// running time takes the 7 ms that really passed.
TEST_F(TimerTest, FirstFrameCountsTenMillisecondsAndOpensTheFpsWindow) {
  Frame(7);
  EXPECT_EQ(m_timer.m_frameTime, 10u);
  EXPECT_EQ(m_timer.m_realFrameTime, 10u);
  EXPECT_EQ(m_timer.m_time, 7u);
  EXPECT_EQ(m_timer.m_fpsStamp, 7u);
  EXPECT_EQ(m_timer.m_frameCount, 1u);
  EXPECT_DOUBLE_EQ(m_timer.m_seconds, 0.007);
}

TEST_F(TimerTest, LaterFramesMeasureTheTimeSinceThePreviousFrame) {
  Frame(7);
  m_timer.m_speed = 0.5f;
  Frame(16);
  EXPECT_EQ(m_timer.m_frameTime, 8u);
  EXPECT_EQ(m_timer.m_realFrameTime, 16u);
  EXPECT_EQ(m_timer.m_frameCount, 2u);
  EXPECT_DOUBLE_EQ(m_timer.m_seconds, 0.015);
}

// Each reader adds what has passed since the last reading: 40 ms, then 2 more. Only the frame
// count is left to NewFrame.
TEST_F(TimerTest, ReadersUpdateTheRunningTimesWithoutCountingAFrame) {
  m_clock.now += 40;
  EXPECT_EQ(m_timer.GetTime(), 40u);
  m_clock.now += 2;
  EXPECT_EQ(m_timer.GetRealTime(), 42u);
  EXPECT_EQ(m_timer.PeekTime(), 42u);
  EXPECT_EQ(m_timer.m_frameCount, 0u);
}

// Holds the raw clock steps, applied one by one, and the game and real totals expected after the
// last of them.
struct SpeedCase {
  const char* name;
  float speed;
  std::vector<uint32_t> steps;
  uint32_t gameMs;
  uint32_t realMs;
};

void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class TimerSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(TimerSpeed, GameTimeKeepsTheFractionsOfScaledMilliseconds) {
  const SpeedCase& c = GetParam();
  ManualClock clock;
  Timer timer(clock.Source());
  timer.m_speed = c.speed;
  for (uint32_t step : c.steps) {
    clock.now += step;
    // Reading after each step makes the timer scale each one separately, so a lost fraction would
    // show. At speed 0.5, a step of 3 gives 1.5: 1 counts and 0.5 is kept, and a further step of 1
    // brings the total to 2.
    timer.GetTime();
  }
  EXPECT_EQ(timer.m_time, c.gameMs);
  EXPECT_EQ(timer.m_realTime, c.realMs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimerSpeed,
    ::testing::Values(SpeedCase{"Normal", 1.0f, {7, 9}, 16, 16},
                      SpeedCase{"HalfOneStep", 0.5f, {1}, 0, 1},
                      SpeedCase{"HalfTwoSteps", 0.5f, {1, 1}, 1, 2},
                      SpeedCase{"HalfThreeMs", 0.5f, {3}, 1, 3},
                      SpeedCase{"HalfCarriesTheHalf", 0.5f, {3, 1}, 2, 4},
                      SpeedCase{"QuarterFourSteps", 0.25f, {1, 1, 1, 1}, 1, 4},
                      SpeedCase{"Double", 2.0f, {3}, 6, 3},
                      SpeedCase{"Frozen", 0.0f, {100, 200}, 0, 300},
                      SpeedCase{"NegativeFreezes", -1.0f, {50}, 0, 50}),
    [](const ::testing::TestParamInfo<SpeedCase>& row) { return row.param.name; });

// A fixed step makes every frame the same length of game time, however long it took on the
// wall clock, and the game time stands still between frames; the real time still runs. The
// frames' real time counts whole steps, whatever the game's speed; without a step it is the
// real time.
TEST_F(TimerTest, AFixedStepAdvancesTheGameTimeByTheStepEveryFrame) {
  Frame(40);
  EXPECT_EQ(m_timer.GetFrameRealTime(), m_timer.GetRealTime());
  m_timer.SetFixedStep(50);
  Frame(7);
  Frame(900);
  m_clock.now += 300;
  // Two frames of 50 follow the first 40 ms, giving 140, and the 300 ms since the last frame do
  // not count. Real time is 40 + 7 + 900 + 300 = 1247, while the frames' real time counts only the
  // two steps, 100.
  EXPECT_EQ(m_timer.GetTime(), 140u);
  EXPECT_EQ(m_timer.m_frameTime, 50u);
  EXPECT_EQ(m_timer.GetRealTime(), 1247u);
  EXPECT_EQ(m_timer.GetFrameRealTime(), 100u);
  // Half speed adds 25 of the 50 ms to the game time, 140 to 165, but a whole step to the frames'
  // real time.
  m_timer.m_speed = 0.5f;
  Frame(1);
  EXPECT_EQ(m_timer.m_time, 165u);
  EXPECT_EQ(m_timer.GetFrameRealTime(), 150u);
  m_timer.m_speed = 0.0f;
  Frame(1);
  EXPECT_EQ(m_timer.m_time, 165u);
  EXPECT_EQ(m_timer.GetFrameRealTime(), 200u);
}

TEST_F(TimerTest, PausedGameKeepsItsTimeAndLastFps) {
  Frame(100);
  // The window opened at 100 ms. Ten more frames reach exactly 1000 ms, which does not close it;
  // the eleventh does and yields a frame rate.
  for (int i = 0; i < 11; ++i) Frame(100);
  const float fps = m_timer.m_fps;
  ASSERT_GT(fps, 0.0f);
  const uint32_t time = m_timer.m_time;

  m_timer.m_speed = 0.0f;
  // Three seconds of real time pass, but the frame rate window runs on game time, so it does not
  // close and the old value stays.
  for (int i = 0; i < 30; ++i) Frame(100);
  EXPECT_EQ(m_timer.m_time, time);
  EXPECT_EQ(m_timer.m_frameTime, 0u);
  EXPECT_EQ(m_timer.m_realFrameTime, 100u);
  EXPECT_EQ(m_timer.m_fps, fps);
}

// Game time is still 0 at the second frame, yet that frame must be measured as 16 ms and not be
// taken for a first frame of 10.
TEST_F(TimerTest, GamePausedFromTheStartStillMeasuresRealFrames) {
  m_timer.m_speed = 0.0f;
  Frame(16);
  Frame(16);
  EXPECT_EQ(m_timer.m_frameTime, 0u);
  EXPECT_EQ(m_timer.m_realFrameTime, 16u);
}

TEST_F(TimerTest, FpsWindowClosesOnlyAfterMoreThanOneSecond) {
  Frame(100);  // the window opens at 100
  for (int i = 0; i < 4; ++i) Frame(250);
  EXPECT_EQ(m_timer.m_time - m_timer.m_fpsStamp, 1000u);
  EXPECT_EQ(m_timer.m_fps, 0.0f);
  EXPECT_EQ(m_timer.m_fpsFrames, 5u);

  // The opening frame counts too, so five frames have been counted when the window stands at
  // exactly 1000 ms. One more millisecond closes it with six frames over 1001 ms, and the count
  // restarts at 0.
  Frame(1);
  EXPECT_FLOAT_EQ(m_timer.m_fps, 6 * 1000.0f / 1001.0f);
  EXPECT_EQ(m_timer.m_fpsStamp, m_timer.m_time);
  EXPECT_EQ(m_timer.m_fpsFrames, 0u);
}

TEST_F(TimerTest, ResetFrameZeroChangesNothing) {
  Frame(7);
  m_timer.ResetFrame(0);
  Frame(16);
  EXPECT_EQ(m_timer.m_frameTime, 16u);
  EXPECT_EQ(m_timer.m_realFrameTime, 16u);
}

TEST_F(TimerTest, ResetFrameMakesTheNextFrameAFirstFrame) {
  Frame(7);
  m_timer.ResetFrame(1);
  EXPECT_EQ(m_timer.m_prevTime, 0u);
  EXPECT_EQ(m_timer.m_prevRealTime, 0u);
  // The 500 ms are reported as a first frame's 10, which keeps a long pause out of the frame
  // length; the frame after it is measured normally.
  Frame(500);
  EXPECT_EQ(m_timer.m_frameTime, 10u);
  EXPECT_EQ(m_timer.m_realFrameTime, 10u);
  Frame(16);
  EXPECT_EQ(m_timer.m_frameTime, 16u);
  EXPECT_EQ(m_timer.m_realFrameTime, 16u);
}

// The unsigned difference 0x10 - 0xFFFFFFF0 is 0x20, so the wrap does not disturb the elapsed
// time.
TEST(TimerWrap, RawClockWrapsModulo32Bits) {
  ManualClock clock{0xFFFFFFF0u};
  Timer timer(clock.Source());
  timer.NewFrame();
  clock.now += 0x20;  // wraps to 0x10
  timer.NewFrame();
  EXPECT_EQ(timer.m_realTime, 0x20u);
  EXPECT_EQ(timer.m_time, 0x20u);
  EXPECT_EQ(timer.m_realFrameTime, 0x20u);
  EXPECT_EQ(timer.m_frameTime, 0x20u);
}

TEST(TimerWrap, GameTimeWrapsModulo32Bits) {
  ManualClock clock;
  Timer timer(clock.Source());
  // Six milliseconds short of wrapping: adding 10 gives 4, and the unsigned difference between the
  // two is still 10.
  timer.m_time = 0xFFFFFFFAu;
  timer.NewFrame();
  clock.now += 10;
  timer.NewFrame();
  EXPECT_EQ(timer.m_time, 4u);
  EXPECT_EQ(timer.m_frameTime, 10u);
}

TEST(TimerPlatform, CounterConvertsToMillisecondsWithoutOverflow) {
  // Part milliseconds are cut off, not rounded: 1234.5678 gives 1234, and 0.999999 gives 0.
  EXPECT_EQ(Timer::CounterToMs(12345678, 10000000), 1234u);
  EXPECT_EQ(Timer::CounterToMs(999999, 1000000000), 0u);
  // 200 days of a nanosecond counter: counter * 1000 would not fit 64 bits.
  const int64_t ns = 200LL * 86400 * 1000000000 + 7000000;
  // The 17280000007 ms do not fit 32 bits either; the result is expected to wrap, here to
  // 100130823.
  EXPECT_EQ(Timer::CounterToMs(ns, 1000000000), static_cast<uint32_t>(200ULL * 86400 * 1000 + 7));
}

// The machine's own clock gives no fixed values to expect, so only the order of two readings is
// checked.
TEST(TimerPlatform, DefaultTimerReadsThePlatformClock) {
  Timer timer;
  EXPECT_GT(timer.m_frequency, 0);
  const uint32_t first = timer.GetRealTime();
  EXPECT_GE(timer.GetRealTime(), first);
}

}  // namespace
