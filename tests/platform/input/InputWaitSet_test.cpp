/*
 * Checks the wait set on which a reader sleeps until a bit is raised for its InputNotify or a
 * deadline on the set's clock comes. The clock is manual and starts at 1000, so a test decides
 * when time passes. Where the wait runs on a second thread, the test first calls WaitUntilIdle, so
 * that the reader is already waiting when the clock moves or a bit is raised.
 */
#include "platform/input/InputWaitSet.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using plat::InputNotify;
using plat::InputWaitSet;

constexpr uint32_t kBoundMs = 10000;
constexpr uint32_t kStop = plat::INPUT_WAKE_USER;

class InputWaitSetTest : public ::testing::Test {
 protected:
  void SetUp() override { m_waits.UseManualClock(1000); }

  // Waits on another thread, as the input plug-in's thread does.
  std::future<uint32_t> WaitAsync(uint64_t deadline) {
    // launch::async forces a thread of its own. A deferred call would run only inside get(), and
    // wait_for would not report ready.
    return std::async(std::launch::async, [this, deadline] { return m_waits.Wait(m_notify, deadline); });
  }

  InputWaitSet m_waits;
  InputNotify m_notify;
};

TEST_F(InputWaitSetTest, BitsRaisedBeforeTheWaitAreReturnedOnceAndCleared) {
  // The bit is raised before the reader is attached and still counts, as it is kept until the next
  // Wait takes it.
  m_waits.Raise(m_notify, kStop);
  m_waits.Attach(m_notify);
  m_waits.RaiseAll(plat::INPUT_WAKE_MOUSE);
  EXPECT_EQ(m_waits.Wait(m_notify, plat::kInputNoDeadline), kStop | plat::INPUT_WAKE_MOUSE);
  EXPECT_EQ(m_waits.Wait(m_notify, 0), 0u);
}

TEST_F(InputWaitSetTest, OnlyAttachedReadersAreWokenByRaiseAll) {
  InputNotify other;
  m_waits.Attach(m_notify);
  m_waits.RaiseAll(plat::INPUT_WAKE_KEYBOARD);
  EXPECT_EQ(m_waits.Wait(other, 0), 0u);
  m_waits.Detach(m_notify);
  EXPECT_FALSE(m_waits.HasReader());
  m_waits.RaiseAll(plat::INPUT_WAKE_KEYBOARD);
  EXPECT_EQ(m_waits.Wait(m_notify, 0), plat::INPUT_WAKE_KEYBOARD);  // the earlier raise only
}

TEST_F(InputWaitSetTest, TheManualClockDecidesTheDeadline) {
  m_waits.Attach(m_notify);
  std::future<uint32_t> woken = WaitAsync(1200);
  ASSERT_TRUE(m_waits.WaitUntilIdle(kBoundMs));
  // 1000 + 199 = 1199 is one short of the deadline; the next step reaches 1200 and ends the wait
  // with 0, as no bit was raised.
  m_waits.AdvanceClock(199);
  ASSERT_TRUE(m_waits.WaitUntilIdle(kBoundMs));  // still waiting
  m_waits.AdvanceClock(1);
  ASSERT_EQ(woken.wait_for(std::chrono::milliseconds(kBoundMs)), std::future_status::ready);
  EXPECT_EQ(woken.get(), 0u);
  EXPECT_EQ(m_waits.Now(), 1200u);
}

TEST_F(InputWaitSetTest, ARaisedBitEndsAWaitWithoutDeadline) {
  m_waits.Attach(m_notify);
  std::future<uint32_t> woken = WaitAsync(plat::kInputNoDeadline);
  ASSERT_TRUE(m_waits.WaitUntilIdle(kBoundMs));
  m_waits.Raise(m_notify, kStop);
  ASSERT_EQ(woken.wait_for(std::chrono::milliseconds(kBoundMs)), std::future_status::ready);
  EXPECT_EQ(woken.get(), kStop);
}

TEST_F(InputWaitSetTest, IsNeverIdleWithoutAReader) { EXPECT_FALSE(m_waits.WaitUntilIdle(0)); }

TEST_F(InputWaitSetTest, TheRealClockMovesOnItsOwn) {
  m_waits.UseRealClock();
  const uint64_t start = m_waits.Now();
  // The reader is not attached here: a Wait that ends by its deadline does not need it.
  EXPECT_EQ(m_waits.Wait(m_notify, start + 1), 0u);
  EXPECT_GE(m_waits.Now(), start + 1);
}

}  // namespace
