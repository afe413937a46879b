/*
 * Feeds an InputDevice by hand with the calls a window would make and checks what a reader gets
 * back: held keys, summed mouse motion, buffered changes and wake-up bits. The fixture attaches
 * one InputNotify to the device's wait set and stops the clock at 0, so wake-ups can be polled
 * without blocking. A read needs a window, then Focus(true), then Acquire, which is why many tests
 * begin with FocusAndAcquire().
 */
#include "platform/input/InputDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using plat::InputDevice;
using plat::InputNotify;
using plat::MouseReading;

constexpr uint8_t kA = 0x1E;

class InputDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_device.SetWindow(&m_window);
    m_device.Waits().Attach(m_notify);
    m_device.Waits().UseManualClock(0);
  }
  // m_notify is declared after m_device and so destroyed before it; detaching here ends the
  // attachment while both still exist.
  void TearDown() override { m_device.Waits().Detach(m_notify); }

  // The wake-up bits raised since the last look.
  uint32_t Woken() { return m_device.Waits().Wait(m_notify, 0); }

  void FocusAndAcquire() {
    m_device.Focus(true);
    ASSERT_TRUE(m_device.Acquire());
    // Gaining the focus raises bits of its own. They are dropped here so that the first Woken() of
    // a test shows only its own input.
    Woken();
  }

  std::array<uint8_t, plat::kInputKeyCount> Keys() {
    std::array<uint8_t, plat::kInputKeyCount> keys;
    // 0xEE is neither 0 nor 0x80, so a byte that ReadKeyboard left unwritten would show in the
    // comparisons.
    keys.fill(0xEE);
    EXPECT_TRUE(m_device.ReadKeyboard(keys.data()));
    return keys;
  }

  // Only its address is used, as the identity of a window; the value is not read.
  int m_window = 0;
  InputDevice m_device;
  InputNotify m_notify;
};

TEST_F(InputDeviceTest, ReadsNeedTheDeviceAcquiredAndAcquiringNeedsTheFocus) {
  std::array<uint8_t, plat::kInputKeyCount> keys{};
  MouseReading mouse;
  EXPECT_FALSE(m_device.Acquire());
  EXPECT_FALSE(m_device.ReadKeyboard(keys.data()));
  EXPECT_FALSE(m_device.ReadMouse(mouse));
  // The focus alone does not acquire the device: the reader still has to call Acquire before a
  // read succeeds.
  m_device.Focus(true);
  EXPECT_FALSE(m_device.ReadKeyboard(keys.data()));
  EXPECT_TRUE(m_device.Acquire());
  EXPECT_TRUE(m_device.IsAcquired());
  EXPECT_TRUE(m_device.ReadKeyboard(keys.data()));
  m_device.Unacquire();
  EXPECT_FALSE(m_device.ReadMouse(mouse));
}

TEST_F(InputDeviceTest, KeysAreHeldBytesAndEveryChangeWakesTheReader) {
  FocusAndAcquire();
  m_device.KeyDown(kA);
  EXPECT_EQ(Woken(), plat::INPUT_WAKE_KEYBOARD);
  m_device.KeyDown(kA);  // the window's own repeat
  EXPECT_EQ(Woken(), 0u);
  // A held key reads as 0x80 and a released one as 0; the repeat altered neither the byte nor the
  // wake-up bits.
  EXPECT_EQ(Keys()[kA], 0x80);
  m_device.KeyUp(kA);
  EXPECT_EQ(Woken(), plat::INPUT_WAKE_KEYBOARD);
  EXPECT_EQ(Keys()[kA], 0);
  m_device.KeyDown(0);  // a key without a scan code
  EXPECT_EQ(Woken(), 0u);
}

TEST_F(InputDeviceTest, LosingTheFocusLetsGoOfEverythingAndLosesTheDevice) {
  FocusAndAcquire();
  m_device.KeyDown(kA);
  m_device.Button(2, true);
  // Key 0x1E and button 2 are still held. Losing the focus lets go of both and wakes the reader
  // for keyboard and mouse, though no release is fed.
  m_device.Focus(false);
  EXPECT_EQ(Woken(), plat::INPUT_WAKE_KEYBOARD | plat::INPUT_WAKE_MOUSE);
  EXPECT_FALSE(m_device.IsAcquired());
  m_device.KeyDown(0x30);  // not seen without the focus
  EXPECT_EQ(Woken(), 0u);
  m_device.Focus(true);
  // Getting the focus back raises both bits as well, so a waiting reader learns that it can
  // acquire again.
  EXPECT_EQ(Woken(), plat::INPUT_WAKE_KEYBOARD | plat::INPUT_WAKE_MOUSE);
  ASSERT_TRUE(m_device.Acquire());
  const auto keys = Keys();
  EXPECT_EQ(keys[kA], 0);
  EXPECT_EQ(keys[0x30], 0);
  MouseReading mouse;
  ASSERT_TRUE(m_device.ReadMouse(mouse));
  EXPECT_EQ(mouse.buttons, 0);
}

TEST_F(InputDeviceTest, MouseMotionIsSummedUntilRead) {
  FocusAndAcquire();
  m_device.MouseMotion(3, -4);
  m_device.MouseMotion(1, 1);
  m_device.Wheel(-2);
  m_device.Button(0, true);
  m_device.Button(7, true);
  m_device.Button(8, true);   // no such button
  m_device.Button(-1, true);
  EXPECT_EQ(Woken(), plat::INPUT_WAKE_MOUSE);
  MouseReading mouse;
  ASSERT_TRUE(m_device.ReadMouse(mouse));
  EXPECT_EQ(mouse.dx, 4);
  EXPECT_EQ(mouse.dy, -3);
  EXPECT_EQ(mouse.dz, -2 * plat::kInputWheelStep);
  // Bit n stands for button n, so 0 and 7 give 0x01 | 0x80 = 0x81, and the numbers 8 and -1 leave
  // no bit.
  EXPECT_EQ(mouse.buttons, 0x81);
  // The first read took the motion, so the sums start from 0 again, while the buttons are a held
  // state and stay.
  ASSERT_TRUE(m_device.ReadMouse(mouse));
  EXPECT_EQ(mouse.dx, 0);
  EXPECT_EQ(mouse.dz, 0);
  EXPECT_EQ(mouse.buttons, 0x81);
}

TEST_F(InputDeviceTest, MotionSumsSaturate) {
  FocusAndAcquire();
  // The second addition would already leave the range of int32_t; the sums stay at the limits
  // instead of wrapping round.
  for (int i = 0; i < 3; ++i) m_device.MouseMotion(INT32_MAX, INT32_MIN);
  MouseReading mouse;
  ASSERT_TRUE(m_device.ReadMouse(mouse));
  EXPECT_EQ(mouse.dx, INT32_MAX);
  EXPECT_EQ(mouse.dy, INT32_MIN);
}

TEST_F(InputDeviceTest, MotionBeforeAcquiringIsDropped) {
  m_device.Focus(true);
  // Motion in this state, focused but not acquired, is thrown away. Key and button changes in the
  // same state are kept for a buffered read.
  m_device.MouseMotion(10, 10);
  m_device.Wheel(1);
  ASSERT_TRUE(m_device.Acquire());
  MouseReading mouse;
  ASSERT_TRUE(m_device.ReadMouse(mouse));
  EXPECT_EQ(mouse.dx, 0);
  EXPECT_EQ(mouse.dz, 0);
}

// The changes a buffered read takes, as "+30" for a press of 30 and "-30" for its release.
std::vector<std::string> Changes(const plat::InputBuffer& buffer) {
  std::vector<std::string> changes;
  for (std::size_t i = 0; i < buffer.Size(); ++i) {
    // Indexes are printed in decimal, so a press of 0x1E gives "+30" and a press of 0x30 gives
    // "+48".
    changes.push_back((buffer[i].down ? "+" : "-") + std::to_string(buffer[i].index));
  }
  return changes;
}

TEST_F(InputDeviceTest, KeyAndButtonChangesAreBufferedInOrderUntilABufferedRead) {
  FocusAndAcquire();
  m_device.KeyDown(kA);
  m_device.KeyUp(kA);
  m_device.KeyDown(0x30);
  m_device.KeyDown(0x30);  // the window's own repeat changes nothing
  m_device.Button(0, true);
  m_device.Button(0, false);
  m_device.Button(2, true);
  std::array<uint8_t, plat::kInputKeyCount> keys{};
  MouseReading mouse;
  ASSERT_TRUE(m_device.ReadKeyboard(keys.data()));  // an immediate read leaves them
  ASSERT_TRUE(m_device.ReadMouse(mouse));
  plat::InputBuffer changes;
  ASSERT_TRUE(m_device.ReadKeyboard(keys.data(), &changes));
  EXPECT_EQ(Changes(changes), (std::vector<std::string>{"+30", "-30", "+48"}));
  EXPECT_EQ(keys[0x30], 0x80);
  // The buffer still holds the key changes from the read before. Expecting the button changes
  // alone shows that a read replaces the content and does not append.
  ASSERT_TRUE(m_device.ReadMouse(mouse, &changes));
  EXPECT_EQ(Changes(changes), (std::vector<std::string>{"+0", "-0", "+2"}));
  EXPECT_EQ(mouse.buttons, 0x04);
  ASSERT_TRUE(m_device.ReadKeyboard(keys.data(), &changes));
  EXPECT_TRUE(changes.Empty());
}

// The reader acquires the device only after the focus came back; what was typed before that
// still waits for it. Changes without the focus are not seen at all.
TEST_F(InputDeviceTest, TheBufferFillsWhileFocusedAndAFocusChangeEmptiesIt) {
  // Without the focus this press leaves nothing behind; the "+30" expected below comes from the
  // second press.
  m_device.KeyDown(kA);
  m_device.Focus(true);
  m_device.KeyDown(kA);
  m_device.KeyUp(kA);
  m_device.Button(1, true);
  ASSERT_TRUE(m_device.Acquire());
  plat::InputBuffer changes;
  std::array<uint8_t, plat::kInputKeyCount> keys{};
  ASSERT_TRUE(m_device.ReadKeyboard(keys.data(), &changes));
  EXPECT_EQ(Changes(changes), (std::vector<std::string>{"+30", "-30"}));
  MouseReading mouse;
  ASSERT_TRUE(m_device.ReadMouse(mouse, &changes));
  EXPECT_EQ(Changes(changes), std::vector<std::string>{"+1"});
  // These two changes are left unread. The focus going and coming discards them, and the release
  // of the held key that goes with it is not buffered either.
  m_device.KeyDown(kA);
  m_device.Button(1, false);
  m_device.Focus(false);
  m_device.Focus(true);
  ASSERT_TRUE(m_device.Acquire());
  ASSERT_TRUE(m_device.ReadKeyboard(keys.data(), &changes));
  EXPECT_TRUE(changes.Empty());
  ASSERT_TRUE(m_device.ReadMouse(mouse, &changes));
  EXPECT_TRUE(changes.Empty());
}

TEST_F(InputDeviceTest, AfterAPumpTheStateIsCurrentOnlyAsOfThatPump) {
  EXPECT_TRUE(m_device.IsCurrentAt(1000));  // fed directly: always current
  m_device.Waits().AdvanceClock(10);
  // Pumped() ties the state to the clock's time, here 10, so a question about 10 is answered yes
  // and one about 11 no.
  m_device.Pumped();
  EXPECT_EQ(Woken(), plat::INPUT_WAKE_PUMPED);
  EXPECT_TRUE(m_device.IsCurrentAt(10));
  EXPECT_FALSE(m_device.IsCurrentAt(11));
  // Setting a window, even the same one, forgets the pump, and the device counts as fed directly
  // again.
  m_device.SetWindow(&m_window);
  EXPECT_TRUE(m_device.IsCurrentAt(11));
}

TEST_F(InputDeviceTest, ANewWindowStartsOver) {
  FocusAndAcquire();
  m_device.KeyDown(kA);
  int other = 0;
  // Changing the window drops the acquisition and the held key without a Focus(false) in between.
  m_device.SetWindow(&other);
  EXPECT_TRUE(m_device.IsWindow(&other));
  EXPECT_FALSE(m_device.IsWindow(&m_window));
  EXPECT_FALSE(m_device.IsAcquired());
  m_device.Focus(true);
  ASSERT_TRUE(m_device.Acquire());
  EXPECT_EQ(Keys()[kA], 0);
  m_device.SetWindow(nullptr);
  // A null window matches nothing, not even null, and the focus given to it does not let Acquire
  // succeed.
  EXPECT_FALSE(m_device.IsWindow(nullptr));
  m_device.Focus(true);
  EXPECT_FALSE(m_device.Acquire());
}

}  // namespace
