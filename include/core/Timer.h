#pragma once
// The engine clock. Real time follows the wall clock; game time advances by the real elapsed
// time multiplied by m_speed (1 normally, 0 freezes the game). Once per frame NewFrame derives
// the frame durations, the game time in seconds and a frames-per-second figure refreshed about
// once a second of game time. All times are milliseconds and wrap modulo 2^32.
//
// With a fixed step (SetFixedStep) the game time leaves the wall clock: every NewFrame advances
// it by the step times m_speed, however long the frame took, and it stands still in between,
// so that frames, not the machine's speed, decide what the game does. The real time still
// follows the wall clock; GetFrameRealTime is the real time counted in those steps instead.
//
// The fields are public: users read them (and write m_speed) directly. Only the main thread
// updates the timer; another thread reads the game time through PeekTime.

#include <cstdint>
#include <functional>

// A millisecond reading that wraps at 2^32; an empty one stands for the platform's own clock.
using MsClock = std::function<uint32_t()>;

class Timer {
 public:
  Timer();
  // Tests drive the timer by hand with a clock of their own.
  explicit Timer(MsClock rawClock);

  void NewFrame();
  uint32_t GetTime();
  uint32_t GetRealTime();
  // The real time of what runs its course before the player's eyes whatever the game does
  // (the screen fades): GetRealTime, but with a fixed step the steps of the frames so far,
  // unscaled and not stopped by a pause, so that frames decide how far a fade has come.
  uint32_t GetFrameRealTime();
  // Non-zero: the next NewFrame treats its frame as the first one.
  void ResetFrame(int32_t flag);
  // Milliseconds of game time per frame; 0 (the default) follows the wall clock.
  void SetFixedStep(uint32_t ms);
  uint32_t FixedStep() const { return m_fixedStep; }
  // The game time as of the last update, safe to read from another thread.
  uint32_t PeekTime() const;
  // A performance-counter value in milliseconds, truncated to 32 bits.
  static uint32_t CounterToMs(int64_t counter, int64_t frequency);

  uint32_t m_time = 0;
  uint32_t m_lastRaw = 0;
  uint32_t m_realTime = 0;
  uint32_t m_prevTime = 0;
  uint32_t m_frameTime = 0;
  uint32_t m_prevRealTime = 0;
  uint32_t m_realFrameTime = 0;
  float m_fps = 0.0f;
  uint32_t m_frameCount = 0;
  uint32_t m_fpsFrames = 0;
  uint32_t m_fpsStamp = 0;  // game time at the start of the fps window; 0 = not started
  double m_seconds = 0.0;
  float m_speed = 1.0f;
  int64_t m_frequency = 0;  // performance-counter counts per second; 0 = no counter

 private:
  // Frame time reported for a frame that has no previous frame to measure from.
  static constexpr uint32_t kFirstFrameMs = 10;
  static constexpr uint32_t kFpsWindowMs = 1000;

  uint32_t ReadRaw() const;
  void Update();
  void AdvanceGameTime(uint32_t realMs);
  void MeasureFrame();
  void CountFps();

  MsClock m_rawClock;
  uint32_t m_fixedStep = 0;
  // The fixed steps of the frames so far (GetFrameRealTime).
  uint32_t m_steppedRealTime = 0;
  // Scaled milliseconds not yet added to m_time, in [0, 1): a slowed game still advances.
  double m_scaledRemainder = 0.0;
  // Kept apart from m_prevTime, which is legitimately 0 while a game paused from the start.
  bool m_havePrevFrame = false;
};
