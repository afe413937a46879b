#pragma once
// The polling thread: sleeps until the keyboard or the mouse changes, the owner asks it to
// stop or to acquire or release the devices, or a held key is due to repeat; then turns the
// keyboard's state into press and release events, repeats the last pressed key while it is
// held, and sums the mouse motion.

#include <array>
#include <cstdint>

#include "inkavel/InputShared.h"
#include "platform/input/InputDevice.h"

class PollThread {
 public:
  PollThread(InputShared& shared, plat::InputDevice& device);
  // Returns when WAKE_SHUTDOWN is raised.
  void Run();

 private:
  static constexpr int NO_KEY = -1;

  void OnKeyboard();
  void OnMouse();
  void OnActivation();
  void OnRepeatDue();

  // False when the device is lost or given up; repeating then stops until the next change.
  bool ReadKeyboard(uint8_t* state);
  bool AcquireAgain();
  void ReportChanges(const uint8_t* state, double now);
  void Resynchronise(const uint8_t* state, double now);
  void Press(uint8_t scan, double now);
  void Push(uint8_t scan, double now, bool pressed);
  void ArmRepeat(int scan);
  void StopRepeat();
  static double TimerNow();

  InputShared& m_shared;
  plat::InputDevice& m_device;
  plat::InputWaitSet& m_waits;
  std::array<uint8_t, plat::kInputKeyCount> m_previous{};
  int m_repeatKey = NO_KEY;
  // An absolute time on the wait set's clock, so that other wake-ups do not postpone it.
  uint64_t m_repeatDue = plat::kInputNoDeadline;
  // Set: the next keyboard read reports every held key as pressed.
  bool m_resync = true;
};
