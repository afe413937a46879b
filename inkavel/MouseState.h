#pragma once
// Mouse motion summed by the polling thread and handed out per frame by UpdateMouse, and the
// buttons held.

#include <array>
#include <cstdint>
#include <mutex>

#include "platform/input/InputDevice.h"

class MouseState {
 public:
  enum Axis { AXIS_X, AXIS_Y, AXIS_WHEEL, AXIS_COUNT };

  void Add(const plat::MouseReading& reading);
  // Each delta becomes the motion since the previous update.
  void Update();
  int Delta(Axis axis) const;
  // 1 while button (index mod 32) is held.
  int IsButtonDown(int index) const;

 private:
  mutable std::mutex m_lock;
  // Running sums wrap; the difference of two sums stays right across the wrap.
  std::array<uint32_t, AXIS_COUNT> m_totals{};
  std::array<uint32_t, AXIS_COUNT> m_seen{};
  std::array<int32_t, AXIS_COUNT> m_deltas{};
  uint32_t m_buttons = 0;
};
