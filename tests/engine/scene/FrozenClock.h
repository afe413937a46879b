#pragma once
// The engine timer held still for a picture: game time (in milliseconds and in seconds) stands
// at a fixed moment and moves only when the test advances it, so the sky's turn, the clouds,
// the water's waves and the trees' sway come out the same in every run, whatever the tests
// before left on the timer. The clock starts a frame of its own, so that nothing kept for the
// frame number another test reached is taken for this one.

#include <cstdint>

#include "core/Timer.h"

namespace scene_tests {

class FrozenClock {
 public:
  static constexpr uint32_t kStartMs = 1000;

  explicit FrozenClock(Timer& timer)
      : m_timer(timer), m_speed(timer.m_speed), m_time(timer.m_time), m_seconds(timer.m_seconds) {
    m_timer.m_speed = 0.0f;
    m_timer.m_time = kStartMs;
    m_timer.m_seconds = kStartMs / 1000.0;
    m_timer.m_frameTime = 0;
    ++m_timer.m_frameCount;
  }
  ~FrozenClock() {
    m_timer.m_speed = m_speed;
    m_timer.m_time = m_time;
    m_timer.m_seconds = m_seconds;
  }
  FrozenClock(const FrozenClock&) = delete;
  FrozenClock& operator=(const FrozenClock&) = delete;

  // One frame of ms milliseconds of game time.
  void Advance(uint32_t ms) {
    m_timer.m_time += ms;
    m_timer.m_seconds += ms / 1000.0;
    m_timer.m_frameTime = ms;
    ++m_timer.m_frameCount;
  }

 private:
  Timer& m_timer;
  float m_speed;
  uint32_t m_time;
  double m_seconds;
};

}  // namespace scene_tests
