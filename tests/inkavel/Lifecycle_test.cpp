/*
 * Checks the life of the input object: when its polling thread starts, when it stops, and which
 * calls it refuses. The device tells whether a thread is polling, through Waits().HasReader(), so
 * the tests need no look inside the object. A test that gives up its reference itself clears
 * m_input too, so that no pointer to a released object stays in the fixture.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "InputTest.h"
#include "support/EngineTest.h"

namespace inkavel_test {
namespace {

class LifecycleTest : public InputTest {};

TEST_F(LifecycleTest, DecRefStopsTheThreadPromptly) {
  Start();
  m_input->SetKeyRepeat(1000);
  m_device.KeyDown(0x1E);  // mid-repeat, with a deadline pending
  Settle();
  IInput* input = m_input;
  m_input = nullptr;
  // DecRef runs on a thread of its own so that the wait for it can be bounded by kSettleBoundMs.
  std::future<void> released = std::async(std::launch::async, [input] { input->DecRef(); });
  ASSERT_EQ(released.wait_for(std::chrono::milliseconds(kSettleBoundMs)), std::future_status::ready);
  EXPECT_FALSE(m_device.Waits().HasReader());
}

TEST_F(LifecycleTest, TheObjectLivesUntilTheCountDropsToZero) {
  Start();
  // Two IncRefs are matched by two DecRefs: the thread still reads after the first and is gone
  // after the second.
  m_input->IncRef();
  m_input->IncRef();
  m_input->DecRef();
  EXPECT_TRUE(m_device.Waits().HasReader());
  m_device.KeyDown(0x1E);
  Settle();
  EXPECT_EQ(Drain().size(), 1u);
  m_input->DecRef();
  m_input = nullptr;
  EXPECT_FALSE(m_device.Waits().HasReader());
}

TEST_F(LifecycleTest, AnswersNoInterface) {
  Start();
  EXPECT_EQ(m_input->QueryIface("IInput"), nullptr);
  EXPECT_EQ(m_input->QueryIface(""), nullptr);
}

TEST_F(LifecycleTest, WithoutTheMainWindowCreateFailsAndStartsNoThread) {
  testing_support::AssertCapture asserts;
  m_device.SetWindow(nullptr);
  m_input = CreateInput(g_Kernel);
  ASSERT_NE(m_input, nullptr);
  EXPECT_EQ(m_input->Create(g_Kernel, nullptr), 0);
  EXPECT_TRUE(asserts.Saw("IsWindow( kernel->GetEngineCfg().m_mainWnd )"));
  EXPECT_FALSE(m_device.Waits().HasReader());
}

TEST_F(LifecycleTest, ASecondCreateIsRefused) {
  Start();
  testing_support::AssertCapture asserts;
  EXPECT_EQ(m_input->Create(g_Kernel, nullptr), 0);
  EXPECT_EQ(asserts.Expressions().size(), 1u);
}

TEST_F(LifecycleTest, AnObjectNeverStartedIsReleasedQuietly) {
  testing_support::AssertCapture asserts;
  IInput* input = CreateInput(g_Kernel);
  ASSERT_NE(input, nullptr);
  // Called without a Create before it: neither this nor the release may raise an assertion.
  input->SetAcquire(0);
  input->DecRef();
  EXPECT_TRUE(asserts.Expressions().empty());
}

}  // namespace
}  // namespace inkavel_test
