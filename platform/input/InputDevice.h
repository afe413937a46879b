#pragma once
// The keyboard and the mouse of the main window, as a reader with exclusive foreground access
// sees them. SDL events can only be pumped on the window's thread, so the window layer's pump
// feeds this state (KeyDown, KeyUp, MouseMotion, Wheel, Button, Focus) and the input
// plug-in's thread reads it: 256 key bytes indexed by scan code (0x80 = held), mouse motion
// summed since the last read, the wheel in steps of 120, eight buttons.
//
// A reader acquires the device before reading. Acquiring needs the window's focus and losing
// the focus gives the device up, so reads fail until the reader acquires it again; while the
// device is acquired the window layer keeps the mouse in relative mode. Nothing is seen while
// the window lacks the focus: losing it lets go of every key and button.
//
// Every change wakes the attached readers (Waits()). All operations are thread-safe. Tests
// and input scripts drive the same functions without SDL.

#include <array>
#include <cstdint>
#include <mutex>

#include "platform/input/InputWaitSet.h"

namespace plat {

constexpr int kInputKeyCount = 256;
constexpr int kInputMouseButtons = 8;
constexpr int kInputWheelStep = 120;  // wheel motion of one notch

// What a reader gets from the mouse: motion since its previous read and the buttons held.
struct MouseReading {
  int32_t dx = 0;
  int32_t dy = 0;
  int32_t dz = 0;        // wheel, kInputWheelStep per notch, positive away from the user
  uint8_t buttons = 0;   // bit i: button i (0 left, 1 right, 2 middle)
};

class InputDevice {
 public:
  // The device of the program's main window.
  static InputDevice& Global();

  // The window layer names its main window when it opens it and passes null when it closes
  // it. Either way the device starts over: no focus, nothing held, not acquired.
  void SetWindow(const void* window);
  const void* Window() const;
  // True for the open main window (the window check of the input plug-in).
  bool IsWindow(const void* window) const;

  void KeyDown(uint8_t scan);
  void KeyUp(uint8_t scan);
  void MouseMotion(int dx, int dy);
  void Wheel(int steps);
  void Button(int index, bool down);  // index 0 to 7; others are ignored
  void Focus(bool focused);

  // False while the window lacks the focus.
  bool Acquire();
  void Unacquire();
  bool IsAcquired() const;
  // False when the device is not acquired (state untouched).
  bool ReadKeyboard(uint8_t state[kInputKeyCount]);
  bool ReadMouse(MouseReading& reading);

  InputWaitSet& Waits();

 private:
  void ClearLocked();

  mutable std::mutex m_lock;
  const void* m_window = nullptr;
  bool m_focused = false;
  bool m_acquired = false;
  std::array<uint8_t, kInputKeyCount> m_keys{};
  MouseReading m_mouse;
  InputWaitSet m_waits;
};

}  // namespace plat
