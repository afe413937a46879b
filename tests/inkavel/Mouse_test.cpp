/*
 * Checks the mouse side of the input object. Motion, wheel steps and button changes reach the
 * polling thread as they come, but the getters answer from what the last UpdateMouse took. The
 * helpers settle after each change, so that the thread has dealt with it before the test goes on.
 */
#include <gtest/gtest.h>

#include "InputTest.h"

namespace inkavel_test {
namespace {

class MouseTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    Start();
  }

  void Move(int dx, int dy) {
    m_device.MouseMotion(dx, dy);
    Settle();
  }
  void Wheel(int steps) {
    m_device.Wheel(steps);
    Settle();
  }
  void Button(int index, bool down) {
    m_device.Button(index, down);
    Settle();
  }
};

TEST_F(MouseTest, UpdateTakesTheMotionSinceThePreviousUpdate) {
  Move(5, -3);
  Move(2, 1);
  Wheel(2);
  Wheel(-3);
  EXPECT_EQ(m_input->GetMouseDX(), 0);  // nothing taken yet
  m_input->UpdateMouse();
  // The moves add up to 5 + 2 = 7 and -3 + 1 = -2; the wheel to 2 - 3 = -1 step, which counts as
  // -120.
  EXPECT_EQ(m_input->GetMouseDX(), 7);
  EXPECT_EQ(m_input->GetMouseDY(), -2);
  EXPECT_EQ(m_input->GetMouseDZ(), -120);
  m_input->UpdateMouse();
  EXPECT_EQ(m_input->GetMouseDX(), 0);
  EXPECT_EQ(m_input->GetMouseDY(), 0);
  EXPECT_EQ(m_input->GetMouseDZ(), 0);
}

TEST_F(MouseTest, MotionWithoutTheFocusIsLost) {
  m_device.Focus(false);
  Settle();
  m_device.MouseMotion(40, 40);
  m_device.Focus(true);
  Settle();
  // Only this move may show: with the lost motion the sums would be 41 and 42.
  Move(1, 2);
  m_input->UpdateMouse();
  EXPECT_EQ(m_input->GetMouseDX(), 1);
  EXPECT_EQ(m_input->GetMouseDY(), 2);
}

TEST_F(MouseTest, ButtonsAreReportedByIndexModulo32) {
  Button(1, true);
  Button(7, true);
  m_input->UpdateMouse();
  struct Row {
    int index;
    int down;
  };
  // Indexes wrap at 32: 33 reads button 1, 39 reads button 7, and 32 reads button 0, which is up.
  for (const Row& row : {Row{0, 0}, Row{1, 1}, Row{2, 0}, Row{7, 1}, Row{33, 1}, Row{39, 1}, Row{32, 0}}) {
    EXPECT_EQ(m_input->IsMouseButtonDown(row.index), row.down) << "button " << row.index;
  }
  Button(1, false);
  EXPECT_EQ(m_input->IsMouseButtonDown(1), 1);  // until the next update
  m_input->UpdateMouse();
  EXPECT_EQ(m_input->IsMouseButtonDown(1), 0);
  EXPECT_EQ(m_input->IsMouseButtonDown(7), 1);
}

TEST_F(MouseTest, FocusLossLetsGoOfTheButtons) {
  Button(0, true);
  m_input->UpdateMouse();
  ASSERT_EQ(m_input->IsMouseButtonDown(0), 1);
  // No settling between the two changes: the loss must count even if the focus is back when the
  // thread looks.
  m_device.Focus(false);
  m_device.Focus(true);
  Settle();
  Move(1, 0);
  m_input->UpdateMouse();
  EXPECT_EQ(m_input->IsMouseButtonDown(0), 0);
}

}  // namespace
}  // namespace inkavel_test
