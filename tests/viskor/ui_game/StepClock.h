#pragma once
// The engine timer on a clock the test steps by hand, for the life of the object: real and
// game time both start at 0 and move only when the test says.

#include <cstdint>

#include "core/Kernel.h"
#include "core/Timer.h"

namespace ui_game_tests {

class StepClock {
 public:
  StepClock() : m_saved(g_Kernel->m_timer) { g_Kernel->m_timer = &m_timer; }
  ~StepClock() { g_Kernel->m_timer = m_saved; }
  StepClock(const StepClock&) = delete;
  StepClock& operator=(const StepClock&) = delete;

  void Advance(uint32_t ms) { m_now += ms; }
  // A frame of the timer, as the program's loop starts one.
  void Frame() { m_timer.NewFrame(); }
  Timer& GetTimer() { return m_timer; }
  uint32_t Now() { return m_timer.GetRealTime(); }

 private:
  uint32_t m_now = 0;
  Timer m_timer{[this] { return m_now; }};
  Timer* m_saved;
};

}  // namespace ui_game_tests
