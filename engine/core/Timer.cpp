/*
 * Turns a raw millisecond clock into two running times, real time and a game time scaled by
 * m_speed, and derives frame durations and a frame rate from them. Update adds the raw time passed
 * since its last call; with a fixed step set, game time moves only in NewFrame, by that step.
 * NewFrame advances the clocks first and measures against the previous frame's stamps before it
 * overwrites them.
 */
#include "core/Timer.h"

#include <atomic>
#include <cmath>
#include <utility>

#include "platform/clock/Clock.h"

Timer::Timer() : Timer(MsClock()) {}

Timer::Timer(MsClock rawClock) : m_rawClock(std::move(rawClock)) {
  m_frequency = plat::PerformanceFrequency();
  m_lastRaw = ReadRaw();
}

uint32_t Timer::ReadRaw() const {
  if (m_rawClock) return m_rawClock();
  int64_t counter = 0;
  if (m_frequency <= 0 || !plat::PerformanceCounter(counter)) return plat::MillisecondClock();
  return CounterToMs(counter, m_frequency);
}

// The cast keeps the low 32 bits, so the result wraps. At 10,000,000 ticks a second, 25,000,000
// ticks give 2 * 1000 + 500 = 2500 ms.
uint32_t Timer::CounterToMs(int64_t counter, int64_t frequency) {
  // Whole seconds and the rest apart: counter * 1000 would overflow a nanosecond counter
  // after about 106 days of uptime.
  const int64_t ms = counter / frequency * 1000 + counter % frequency * 1000 / frequency;
  return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

void Timer::Update() {
  const uint32_t raw = ReadRaw();
  // Unsigned subtraction carries the difference over a wrap of the raw clock: 5 after 4294967290
  // gives 11.
  const uint32_t elapsed = raw - m_lastRaw;
  m_realTime += elapsed;
  if (m_fixedStep == 0) AdvanceGameTime(elapsed);
  m_lastRaw = raw;
}

void Timer::AdvanceGameTime(uint32_t realMs) {
  // A negative, infinite or NaN speed freezes the game like 0 does.
  if (!(m_speed > 0.0f) || !std::isfinite(m_speed)) return;
  // The fraction is carried over, or short frames at low speed would lose time: at speed 0.5, two
  // steps of 3 ms add 1 and then 2.
  const double scaled = realMs * static_cast<double>(m_speed) + m_scaledRemainder;
  const double whole = std::floor(scaled);
  m_scaledRemainder = scaled - whole;
  // Game time wraps modulo 2^32 like every other time of the engine.
  const uint32_t time = m_time + static_cast<uint32_t>(std::fmod(whole, 4294967296.0));
  std::atomic_ref<uint32_t>(m_time).store(time, std::memory_order_relaxed);
}

// Reads game time without advancing it. The atomic load matches the store in AdvanceGameTime, so
// another thread may call this during an update.
uint32_t Timer::PeekTime() const {
  return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(m_time)).load(std::memory_order_relaxed);
}

uint32_t Timer::GetTime() {
  Update();
  return m_time;
}

uint32_t Timer::GetRealTime() {
  Update();
  return m_realTime;
}

uint32_t Timer::GetFrameRealTime() { return m_fixedStep != 0 ? m_steppedRealTime : GetRealTime(); }

void Timer::ResetFrame(int32_t flag) {
  if (!flag) return;
  m_prevTime = 0;
  m_prevRealTime = 0;
  m_havePrevFrame = false;
}

void Timer::SetFixedStep(uint32_t ms) { m_fixedStep = ms; }

void Timer::NewFrame() {
  Update();
  if (m_fixedStep != 0) {
    AdvanceGameTime(m_fixedStep);
    m_steppedRealTime += m_fixedStep;
  }
  MeasureFrame();
  m_seconds = m_time * 0.001;
  ++m_frameCount;
  ++m_fpsFrames;
  m_prevTime = m_time;
  m_prevRealTime = m_realTime;
  m_havePrevFrame = true;
  CountFps();
}

void Timer::MeasureFrame() {
  if (!m_havePrevFrame) {
    m_frameTime = kFirstFrameMs;
    m_realFrameTime = kFirstFrameMs;
    return;
  }
  m_frameTime = m_time - m_prevTime;
  m_realFrameTime = m_realTime - m_prevRealTime;
}

void Timer::CountFps() {
  // A stamp of 0 means that no window has begun. Windows run in game time: 30 frames over 1500 ms
  // give 20.
  if (m_fpsStamp == 0) m_fpsStamp = m_time;
  const uint32_t window = m_time - m_fpsStamp;
  if (window <= kFpsWindowMs) return;
  m_fps = static_cast<float>(m_fpsFrames) * 1000.0f / static_cast<float>(window);
  m_fpsStamp = m_time;
  m_fpsFrames = 0;
}
