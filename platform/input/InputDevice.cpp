/*
 * Keeps the live keyboard and mouse state between the thread that feeds events and the threads
 * that read them. A feeding method takes m_lock, drops what does not count or changes nothing,
 * updates the state, and raises the wake bits after letting go of the lock. Readers woken through
 * m_waits then copy the state out under the same lock. The wait set is not called while m_lock is
 * held, so its own lock never nests inside this one.
 */
#include "platform/input/InputDevice.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace plat {

namespace {

// Sums saturate: a flood of motion must not overflow between two reads.
int32_t AddClamped(int32_t sum, int64_t add) {
  // The sum is taken in 64 bits, where it cannot overflow, and then clamped: 2147483647 plus 5
  // stays 2147483647.
  const int64_t total = static_cast<int64_t>(sum) + add;
  return static_cast<int32_t>(std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

InputDevice& InputDevice::Global() {
  static InputDevice device;
  return device;
}

void InputDevice::SetWindow(const void* window) {
  {
    std::lock_guard lock(m_lock);
    m_window = window;
    m_focused = false;
    m_acquired = false;
    // Until the new window's first pump, IsCurrentAt answers true again.
    m_pumped = false;
    ClearLocked();
  }
  m_waits.RaiseAll(INPUT_WAKE_KEYBOARD | INPUT_WAKE_MOUSE);
}

const void* InputDevice::Window() const {
  std::lock_guard lock(m_lock);
  return m_window;
}

bool InputDevice::IsWindow(const void* window) const {
  std::lock_guard lock(m_lock);
  return window && window == m_window;
}

void InputDevice::ClearLocked() {
  m_keys.fill(0);
  m_mouse = MouseReading();
  m_keyChanges.Clear();
  m_buttonChanges.Clear();
}

// Without a buffer the changes stay for a later read that brings one. The copy carries the
// overflow mark along, which Follow needs; Clear then resets it here.
void InputDevice::TakeLocked(InputBuffer& from, InputBuffer* into) {
  if (!into) return;
  *into = from;
  from.Clear();
}

void InputDevice::KeyDown(uint8_t scan) {
  {
    std::lock_guard lock(m_lock);
    // The window's own key repeat arrives as more downs of a held key: nothing changes.
    if (!m_focused || scan == 0 || m_keys[scan] == kInputHeld) return;
    m_keys[scan] = kInputHeld;
    // A full buffer refuses the change, but m_keys already has it. Since repeats were filtered out
    // above, presses and releases of a key alternate in the buffer, as Undo requires.
    m_keyChanges.Push(InputChange{scan, true});
  }
  m_waits.RaiseAll(INPUT_WAKE_KEYBOARD);
}

void InputDevice::KeyUp(uint8_t scan) {
  {
    std::lock_guard lock(m_lock);
    // The release of a key pressed before the focus came is ignored, because that key never
    // counted as held.
    if (!m_focused || m_keys[scan] == 0) return;
    m_keys[scan] = 0;
    m_keyChanges.Push(InputChange{scan, false});
  }
  m_waits.RaiseAll(INPUT_WAKE_KEYBOARD);
}

void InputDevice::MouseMotion(int dx, int dy) {
  {
    std::lock_guard lock(m_lock);
    // Motion that no reader takes is lost, so that acquiring later does not jump the cursor.
    if (!m_acquired || (dx == 0 && dy == 0)) return;
    m_mouse.dx = AddClamped(m_mouse.dx, dx);
    m_mouse.dy = AddClamped(m_mouse.dy, dy);
  }
  m_waits.RaiseAll(INPUT_WAKE_MOUSE);
}

void InputDevice::Wheel(int steps) {
  {
    std::lock_guard lock(m_lock);
    if (!m_acquired || steps == 0) return;
    m_mouse.dz = AddClamped(m_mouse.dz, static_cast<int64_t>(steps) * kInputWheelStep);
  }
  m_waits.RaiseAll(INPUT_WAKE_MOUSE);
}

void InputDevice::Button(int index, bool down) {
  if (index < 0 || index >= kInputMouseButtons) return;
  {
    std::lock_guard lock(m_lock);
    if (!m_focused) return;
    // Button 2 has bit 0x04: pressing it while button 0 is held turns 0x01 into 0x05, and a second
    // press changes nothing and is not buffered.
    const auto bit = static_cast<uint8_t>(1u << index);
    const auto buttons = static_cast<uint8_t>(down ? m_mouse.buttons | bit : m_mouse.buttons & ~bit);
    if (buttons == m_mouse.buttons) return;
    m_mouse.buttons = buttons;
    m_buttonChanges.Push(InputChange{static_cast<uint8_t>(index), down});
  }
  m_waits.RaiseAll(INPUT_WAKE_MOUSE);
}

void InputDevice::Focus(bool focused) {
  {
    std::lock_guard lock(m_lock);
    if (!m_window || focused == m_focused) return;
    m_focused = focused;
    m_acquired = false;
    ClearLocked();
  }
  // Readers find the device lost, or see that they can acquire it again.
  m_waits.RaiseAll(INPUT_WAKE_KEYBOARD | INPUT_WAKE_MOUSE);
}

void InputDevice::Pumped() {
  const uint64_t now = m_waits.Now();
  {
    std::lock_guard lock(m_lock);
    m_pumped = true;
    m_pumpedAt = now;
  }
  m_waits.RaiseAll(INPUT_WAKE_PUMPED);
}

bool InputDevice::IsCurrentAt(uint64_t time) const {
  std::lock_guard lock(m_lock);
  // After a pump at 500, a question about 480 gets true and one about 510 gets false until a later
  // pump.
  return !m_pumped || m_pumpedAt >= time;
}

bool InputDevice::Acquire() {
  std::lock_guard lock(m_lock);
  if (!m_focused) return false;
  if (!m_acquired) {
    // Motion left unread from an earlier acquisition is dropped. Acquiring again while already
    // acquired keeps the sums, and held buttons and buffered changes stay in either case.
    m_mouse.dx = m_mouse.dy = m_mouse.dz = 0;
    m_acquired = true;
  }
  return true;
}

void InputDevice::Unacquire() {
  std::lock_guard lock(m_lock);
  m_acquired = false;
}

bool InputDevice::IsAcquired() const {
  std::lock_guard lock(m_lock);
  return m_acquired;
}

bool InputDevice::ReadKeyboard(uint8_t state[kInputKeyCount], InputBuffer* changes) {
  std::lock_guard lock(m_lock);
  if (!m_acquired) return false;
  // State and changes are taken under one lock, so the buffer ends exactly at this state and Undo
  // can work back from it.
  std::memcpy(state, m_keys.data(), m_keys.size());
  TakeLocked(m_keyChanges, changes);
  return true;
}

bool InputDevice::ReadMouse(MouseReading& reading, InputBuffer* buttonChanges) {
  std::lock_guard lock(m_lock);
  if (!m_acquired) return false;
  reading = m_mouse;
  TakeLocked(m_buttonChanges, buttonChanges);
  // Motion is handed out once, with or without a buffer; the buttons stay because they are a
  // state, not a sum.
  m_mouse.dx = m_mouse.dy = m_mouse.dz = 0;
  return true;
}

InputWaitSet& InputDevice::Waits() { return m_waits; }

}  // namespace plat
