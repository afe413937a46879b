#pragma once
// Mouse motion summed by the polling thread and handed out per frame by UpdateMouse, and the
// buttons as the program sees them, also moved on by UpdateMouse.

#include <array>
#include <cstdint>
#include <mutex>

#include "platform/input/InputBuffer.h"
#include "platform/input/InputDevice.h"

class MouseState {
 public:
  enum Axis { AXIS_X, AXIS_Y, AXIS_WHEEL, AXIS_COUNT };

  // Adds the reading's motion; its buttons come through PushButton.
  void Add(const plat::MouseReading& reading);
  // A button went down or up; the program sees it from a coming Update on.
  void PushButton(uint8_t index, bool down);
  // Each delta becomes the motion since the previous update. The buttons take the changes
  // pushed since, in order, but each button at most one: a click shorter than a frame is still
  // seen down for one frame and up the next.
  void Update();
  int Delta(Axis axis) const;
  // 1 while button (index mod 32) is held as of the last update.
  int IsButtonDown(int index) const;

 private:
  mutable std::mutex m_lock;
  // Running sums wrap; the difference of two sums stays right across the wrap.
  std::array<uint32_t, AXIS_COUNT> m_totals{};
  std::array<uint32_t, AXIS_COUNT> m_seen{};
  std::array<int32_t, AXIS_COUNT> m_deltas{};
  plat::InputBuffer m_buttonChanges;
  uint32_t m_buttons = 0;  // as the program sees them
  uint32_t m_latest = 0;   // as the last change left them, for changes a full buffer dropped
};
