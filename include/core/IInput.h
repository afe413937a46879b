#pragma once
// The input plug-in's interface. The plug-in exports
//
//   extern "C" IInput* createIInput(Kernel* kernel);
//
// which builds the one input object (reference count 0, no thread yet). Create starts the
// polling thread, which turns every keyboard change, however short, into timed key events in
// a ring of 4096 (at most 4095 wait; a new event is dropped while the ring is full), sums the
// mouse motion and keeps the button changes.
// The program polls once per frame from its main thread: UpdateMouse, GetEvent until it
// returns false, the mouse deltas and buttons. The last DecRef stops the thread and destroys
// the object.
//
// Key code of an event: the low byte is the key's character from the current key table (the
// shifted table while a Shift key is held; 0 for keys without one); the high byte holds the
// modifier keys held when the event was made, the event's own key included:
//   0x8000 left Ctrl   0x4000 right Ctrl   0x2000 left Shift    0x1000 right Shift
//   0x0800 left Alt    0x0400 right Alt    0x0200 left Windows  0x0100 right Windows

#include <cstdint>

#include "core/RefIface.h"

class CStr;
class Kernel;

// Receives the plug-in's messages (it writes none so far).
using InputLogFn = void (*)(const CStr& text);

constexpr uint16_t INPUT_MOD_LCONTROL = 0x8000;
constexpr uint16_t INPUT_MOD_RCONTROL = 0x4000;
constexpr uint16_t INPUT_MOD_LSHIFT = 0x2000;
constexpr uint16_t INPUT_MOD_RSHIFT = 0x1000;
constexpr uint16_t INPUT_MOD_LALT = 0x0800;
constexpr uint16_t INPUT_MOD_RALT = 0x0400;
constexpr uint16_t INPUT_MOD_LWIN = 0x0200;
constexpr uint16_t INPUT_MOD_RWIN = 0x0100;

class IInput : public RefIface {
 public:
  // Starts the polling thread for the main window. 0, with an assertion, when there is no
  // main window or the thread cannot start (or runs already); 1 otherwise.
  virtual int Create(Kernel* kernel, InputLogFn log) = 0;
  // Takes the motion summed since the previous call as this frame's deltas, and moves the
  // buttons on by their changes since, each button by one change at most, so that a click
  // shorter than a frame is still seen down for one frame.
  virtual void UpdateMouse() = 0;
  // Milliseconds between repeats of a held key, clamped to 100..1000 (200 at first); returns
  // the value stored.
  virtual int SetKeyRepeat(int intervalMs) = 0;
  // Empties the ring; the next keyboard change reports every held key again as pressed.
  // Returns 0.
  virtual int FlushEvents() = 0;
  // The oldest event: key code (above), scan code, pressed (a press or a repeat) or released,
  // and the engine timer's time in milliseconds when it was read. Taken out of the ring when
  // remove is true. False, with the outputs untouched, when the ring is empty.
  virtual bool GetEvent(uint16_t& code, uint8_t& scan, bool& pressed, double& time, bool remove) = 0;
  // Motion of the last UpdateMouse; the wheel in steps of 120 per notch.
  virtual int GetMouseDX() = 0;
  virtual int GetMouseDY() = 0;
  virtual int GetMouseDZ() = 0;
  // 1 while button (index mod 32) is held as of the last UpdateMouse: 0 left, 1 right,
  // 2 middle, up to 7.
  virtual int IsMouseButtonDown(int index) = 0;
  // Non-zero acquires keyboard and mouse (as soon as the window has the focus), zero gives
  // them up. Returns 1.
  virtual int SetAcquire(int acquire) = 0;
  // Switches between the tables given to SetKeyTables (used at first) and the built-in ones.
  virtual void ToggleKeyTables() = 0;
  // Copies two 256-byte tables from scan code to character, without and with Shift. 0, with
  // nothing changed, when either is null; 1 otherwise.
  virtual int SetKeyTables(const uint8_t* normal, const uint8_t* shifted) = 0;

 protected:
  ~IInput() = default;
};
