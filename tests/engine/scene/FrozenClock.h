#pragma once
// The engine timer held still for a picture: game time stands at a fixed moment and moves only
// when the test advances it, so the sky's turn, the clouds and the water's waves come out the
// same in every run.

#include <cstdint>

#include "core/Timer.h"

namespace scene_tests {

class FrozenClock {
 public:
  static constexpr uint32_t kStartMs = 1000;

  explicit FrozenClock(Timer& timer) : m_timer(timer), m_speed(timer.m_speed), m_time(timer.m_time) {
    m_timer.m_speed = 0.0f;
    m_timer.m_time = kStartMs;
    m_timer.m_frameTime = 0;
  }
  ~FrozenClock() {
    m_timer.m_speed = m_speed;
    m_timer.m_time = m_time;
  }
  FrozenClock(const FrozenClock&) = delete;
  FrozenClock& operator=(const FrozenClock&) = delete;

  // One frame of ms milliseconds of game time.
  void Advance(uint32_t ms) {
    m_timer.m_time += ms;
    m_timer.m_frameTime = ms;
    ++m_timer.m_frameCount;
  }

 private:
  Timer& m_timer;
  float m_speed;
  uint32_t m_time;
};

}  // namespace scene_tests
