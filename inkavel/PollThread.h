#pragma once
// The polling thread: sleeps until the keyboard or the mouse changes, the owner asks it to
// stop or to acquire or release the devices, or a held key is due to repeat; then turns the
// keyboard's buffered changes into press and release events, repeats the last pressed key
// while it is held, sums the mouse motion and passes on every button change.

#include <array>
#include <cstdint>

#include "inkavel/InputShared.h"
#include "platform/input/InputBuffer.h"
#include "platform/input/InputDevice.h"

class PollThread {
 public:
  PollThread(InputShared& shared, plat::InputDevice& device);
  // Returns when WAKE_SHUTDOWN is raised.
  void Run();

 private:
  static constexpr int NO_KEY = -1;

  void OnKeyboard();
  void FollowKeyboard(std::array<uint8_t, plat::kInputKeyCount>& state, double now);
  void OnMouse();
  void OnActivation();
  void OnRepeatDue();
  uint64_t WaitDeadline() const;

  // False when the device is lost or given up; repeating then stops until the next change.
  // With a buffer, the changes since the previous such read come too.
  bool ReadKeyboard(uint8_t* state, plat::InputBuffer* changes = nullptr);
  bool AcquireAgain();
  void OnKeyChange(uint8_t scan, bool down, double now);
  void Resynchronise(const uint8_t* state, double now);
  void Press(uint8_t scan, double now);
  void Push(uint8_t scan, double now, bool pressed);
  void ArmRepeat(int scan);
  void StopRepeat();
  static double TimerNow();

  InputShared& m_shared;
  plat::InputDevice& m_device;
  plat::InputWaitSet& m_waits;
  // The keys and buttons as the events so far have shown them (0x80 held).
  std::array<uint8_t, plat::kInputKeyCount> m_previous{};
  std::array<uint8_t, plat::kInputMouseButtons> m_buttons{};
  plat::InputBuffer m_keyChanges;
  plat::InputBuffer m_buttonChanges;
  int m_repeatKey = NO_KEY;
  // An absolute time on the wait set's clock, so that other wake-ups do not postpone it.
  uint64_t m_repeatDue = plat::kInputNoDeadline;
  // Set: the repeat is due, but the device's state is older than that; the next pump decides.
  bool m_repeatAwaitsPump = false;
  // Set: the next keyboard read reports every held key as pressed.
  bool m_resync = true;
};
