#pragma once
// The keyboard and the mouse of the main window, as a reader with exclusive foreground access
// sees them. SDL events can only be pumped on the window's thread, so the window layer's pump
// feeds this state (KeyDown, KeyUp, MouseMotion, Wheel, Button, Focus) and the input
// plug-in's thread reads it: 256 key bytes indexed by scan code (0x80 = held), mouse motion
// summed since the last read, the wheel in steps of 120, eight buttons.
//
// Beside that state the device buffers every key and button change in order, as a buffered
// device does: the window layer may hand over a press and its release in one go, between two
// reads, and the reader still sees both. The buffer fills while the window has the focus, also
// before the reader has acquired the device again, so that the first keys after the focus
// comes back are not lost; a change of focus empties it. A full buffer drops further changes
// (the state keeps them).
//
// A reader acquires the device before reading. Acquiring needs the window's focus and losing
// the focus gives the device up, so reads fail until the reader acquires it again; while the
// device is acquired the window layer keeps the mouse in relative mode. Nothing is seen while
// the window lacks the focus: losing it lets go of every key and button.
//
// The window layer hands events over only when its thread pumps them, once a frame: between
// two pumps the state may be behind the keyboard, by a long time when a frame stalls. After
// each pump it says so (Pumped), and a reader that must know how the keys stood at a given
// moment (a key repeat) asks IsCurrentAt. A device that never heard of a pump is fed directly
// (tests) and is always current.
//
// Every change wakes the attached readers (Waits()). All operations are thread-safe. Tests
// and input scripts drive the same functions without SDL.

#include <array>
#include <cstdint>
#include <mutex>

#include "platform/input/InputBuffer.h"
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
  // Everything the window layer had waiting is in the state now.
  void Pumped();
  // True when the state shows how things stood at time (on the wait set's clock) or later.
  bool IsCurrentAt(uint64_t time) const;

  // False while the window lacks the focus.
  bool Acquire();
  void Unacquire();
  bool IsAcquired() const;
  // False when the device is not acquired (state untouched). Given a buffer, a read also moves
  // the changes buffered since the previous such read into it, oldest first.
  bool ReadKeyboard(uint8_t state[kInputKeyCount], InputBuffer* changes = nullptr);
  bool ReadMouse(MouseReading& reading, InputBuffer* buttonChanges = nullptr);

  InputWaitSet& Waits();

 private:
  void ClearLocked();
  static void TakeLocked(InputBuffer& from, InputBuffer* into);

  mutable std::mutex m_lock;
  const void* m_window = nullptr;
  bool m_focused = false;
  bool m_acquired = false;
  bool m_pumped = false;
  uint64_t m_pumpedAt = 0;
  std::array<uint8_t, kInputKeyCount> m_keys{};
  MouseReading m_mouse;
  InputBuffer m_keyChanges;
  InputBuffer m_buttonChanges;
  InputWaitSet m_waits;
};

}  // namespace plat
