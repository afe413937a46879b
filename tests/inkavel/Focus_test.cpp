/*
 * Checks what the input object reports when the window loses and regains the focus, and when its
 * devices are released and acquired by call. A test changes the focus or keys on the shared
 * device, settles so that the polling thread has caught up, and compares the drained events.
 * FocusTest starts with a focused window, while LateFocusTest creates the object first and gives
 * the focus afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "InputTest.h"
#include "platform/input/ScanCodes.h"

namespace inkavel_test {
namespace {

class FocusTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    Start();
  }
};

// While the window lacks the focus the thread sleeps (it settles) instead of retrying.
TEST_F(FocusTest, KeysLetGoWhileUnfocusedAreReleasedWhenTheFocusReturns) {
  PressAll({plat::DIK_LSHIFT, kA});
  // Empties the ring of the presses, so that what is drained later comes from the focus changes
  // alone.
  Drain();
  m_device.Focus(false);
  Settle();
  EXPECT_FALSE(m_device.IsAcquired());
  EXPECT_TRUE(Drain().empty());
  m_device.Focus(true);
  Settle();
  EXPECT_TRUE(m_device.IsAcquired());
  // In scan-code order.
  EXPECT_EQ(Drain(), (std::vector<Event>{Up('a', kA), Up(7, plat::DIK_LSHIFT)}));
  Press(kB);
  EXPECT_EQ(Drain(), std::vector<Event>{Down('b', kB)});
}

TEST_F(FocusTest, RepeatStopsWithTheFocus) {
  Press(kA);
  Drain();
  m_device.Focus(false);
  Settle();
  // A second on the manual clock would give the held key time to repeat. The empty ring also shows
  // that no release is reported before the focus returns.
  Advance(1000);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(FocusTest, ReleasedDevicesReportNothingAndHeldKeysComeBackAsPresses) {
  EXPECT_EQ(m_input->SetAcquire(0), 1);
  Settle();
  EXPECT_FALSE(m_device.IsAcquired());
  Press(kA);
  m_device.MouseMotion(5, 5);
  Settle();
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(m_input->SetAcquire(1), 1);
  Settle();
  EXPECT_TRUE(m_device.IsAcquired());
  Press(kC);
  // A went down while the devices were released and is still held, so it appears as a press ahead
  // of C. The mouse motion from that time is lost.
  EXPECT_EQ(Drain(), (std::vector<Event>{Down('a', kA), Down('c', kC)}));
  m_input->UpdateMouse();
  EXPECT_EQ(m_input->GetMouseDX(), 0);
}

// Start is not called here, so the window has no focus when the object is created.
class LateFocusTest : public InputTest {};

TEST_F(LateFocusTest, DevicesAreAcquiredWhenTheWindowGetsTheFocus) {
  m_input = CreateInput(g_Kernel);
  ASSERT_NE(m_input, nullptr);
  ASSERT_EQ(m_input->Create(g_Kernel, nullptr), 1);
  Settle();
  EXPECT_FALSE(m_device.IsAcquired());
  m_device.Focus(true);
  Settle();
  EXPECT_TRUE(m_device.IsAcquired());
  Press(kA);
  EXPECT_EQ(Drain(), std::vector<Event>{Down('a', kA)});
}

}  // namespace
}  // namespace inkavel_test
