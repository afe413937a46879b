#include "inkavel/MouseState.h"

void MouseState::Add(const plat::MouseReading& reading) {
  std::lock_guard lock(m_lock);
  m_totals[AXIS_X] += static_cast<uint32_t>(reading.dx);
  m_totals[AXIS_Y] += static_cast<uint32_t>(reading.dy);
  m_totals[AXIS_WHEEL] += static_cast<uint32_t>(reading.dz);
  m_buttons = reading.buttons;
}

void MouseState::Update() {
  std::lock_guard lock(m_lock);
  for (int axis = 0; axis < AXIS_COUNT; ++axis) {
    m_deltas[axis] = static_cast<int32_t>(m_totals[axis] - m_seen[axis]);
    m_seen[axis] = m_totals[axis];
  }
}

int MouseState::Delta(Axis axis) const {
  std::lock_guard lock(m_lock);
  return m_deltas[axis];
}

int MouseState::IsButtonDown(int index) const {
  std::lock_guard lock(m_lock);
  return (m_buttons >> (static_cast<uint32_t>(index) % 32)) & 1;
}
