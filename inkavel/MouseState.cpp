/*
 * Collects mouse input under one lock and releases it in steps. Add and PushButton only gather;
 * what Delta and IsButtonDown answer changes only in Update, so it holds steady between updates.
 */
#include "inkavel/MouseState.h"

namespace {

uint32_t WithButton(uint32_t buttons, uint8_t index, bool down) {
  const uint32_t bit = 1u << (index % 32);
  return down ? buttons | bit : buttons & ~bit;
}

}  // namespace

void MouseState::Add(const plat::MouseReading& reading) {
  std::lock_guard lock(m_lock);
  m_totals[AXIS_X] += static_cast<uint32_t>(reading.dx);
  m_totals[AXIS_Y] += static_cast<uint32_t>(reading.dy);
  m_totals[AXIS_WHEEL] += static_cast<uint32_t>(reading.dz);
}

void MouseState::PushButton(uint8_t index, bool down) {
  std::lock_guard lock(m_lock);
  m_latest = WithButton(m_latest, index, down);
  m_buttonChanges.Push(plat::InputChange{index, down});
}

void MouseState::Update() {
  std::lock_guard lock(m_lock);
  for (int axis = 0; axis < AXIS_COUNT; ++axis) {
    // A sum that wraps from 0xFFFFFFFE to 2 still gives 4.
    m_deltas[axis] = static_cast<int32_t>(m_totals[axis] - m_seen[axis]);
    m_seen[axis] = m_totals[axis];
  }
  uint32_t moved = 0;
  while (!m_buttonChanges.Empty()) {
    const plat::InputChange change = m_buttonChanges[0];
    const uint32_t bit = WithButton(0, change.index, true);
    // A second change of the same button waits: with down and up queued, this update takes the
    // down, the next one the up.
    if (moved & bit) break;
    moved |= bit;
    m_buttons = WithButton(m_buttons, change.index, change.down);
    m_buttonChanges.Pop();
  }
  // While changes still wait, m_latest would skip past them, hence the test.
  if (m_buttonChanges.Empty()) m_buttons = m_latest;
}

int MouseState::Delta(Axis axis) const {
  std::lock_guard lock(m_lock);
  return m_deltas[axis];
}

int MouseState::IsButtonDown(int index) const {
  std::lock_guard lock(m_lock);
  return (m_buttons >> (static_cast<uint32_t>(index) % 32)) & 1;
}
