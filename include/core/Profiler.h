#pragma once
// Measuring tools of the application layer:
// - FrameStats: minimum, maximum and average frames per second over a run, reported to the log;
// - StatTimer: the average duration of a repeated piece of work, over batches of 30 samples;
// - ProfilerStack and Profiler: named sections of every frame, each keeping its average
//   milliseconds per frame over its last complete period of frames.
// All of them run on the main thread only.

#include <cstdint>

#include "core/Timer.h"
#include "core/stringvok.h"

class FrameStats {
 public:
  // Samples the Kernel's timer.
  FrameStats() = default;
  // Samples the given timer, which must outlive this object.
  explicit FrameStats(const Timer& timer);

  void Start();
  void Sample();
  // Logs the run's figures and starts a new run.
  void Report();

  double m_startTime = 0.0;  // game seconds at Start
  float m_maxFps = 0.0f;
  float m_minFps = kNoMinimum;
  float m_fpsSum = 0.0f;  // the average once Report has run
  int32_t m_samples = 0;

 private:
  static constexpr float kNoMinimum = 9999.0f;

  const Timer& Source() const;

  const Timer* m_timer = nullptr;
};

class StatTimer {
 public:
  static constexpr int32_t kBatch = 30;

  // Times with the platform's millisecond clock.
  StatTimer() = default;
  explicit StatTimer(MsClock clock);

  void Reset();
  void Start();
  // The running sum of the batch; 0 when this sample completed a batch and set m_average.
  uint32_t Stop();

  uint32_t m_start = 0;
  uint32_t m_accumulated = 0;
  uint32_t m_average = 0;  // ms, of the last complete batch
  int32_t m_samples = 0;

 private:
  uint32_t Now() const;

  MsClock m_clock;
};

class Profiler {
 public:
  virtual ~Profiler() = default;
  Profiler(const Profiler&) = delete;
  Profiler& operator=(const Profiler&) = delete;

  // Opens a frame: forgets the previous frame's measured time.
  void BeginFrame();
  void Start();
  void Stop();
  void EndFrame();

  CStr m_name;
  uint32_t m_total = 0;        // ms measured since creation
  uint32_t m_accumulated = 0;  // ms measured in the current frame
  uint32_t m_start = 0;        // tick count at the last Start
  uint32_t m_period = 0;       // frames per averaging period
  uint32_t m_frames = 0;       // frames of the current period
  uint32_t m_periodTime = 0;   // ms measured in the current period
  double m_average = 0.0;      // ms per frame over the last complete period

 private:
  friend class ProfilerStack;
  Profiler(const CStr& name, uint32_t period, MsClock tickClock);

  uint32_t Now() const;

  MsClock m_tickClock;
};

class ProfilerStack {
 public:
  // What AddProfiler returns when no profiler could be made.
  static constexpr uint32_t kNoProfiler = 0xFFFF;

  // Profilers time with the platform's tick count.
  ProfilerStack() = default;
  explicit ProfilerStack(MsClock tickClock);
  ~ProfilerStack();
  ProfilerStack(const ProfilerStack&) = delete;
  ProfilerStack& operator=(const ProfilerStack&) = delete;

  // The new profiler's id, which is its index; kNoProfiler when memory ran out.
  uint32_t AddProfiler(const CStr& name, uint32_t period);
  // Null (and a failed assertion) for an unknown id.
  Profiler* Get(uint32_t id);
  void Clear();

  // Around every frame of the main loop, for every profiler.
  void BeginFrame();
  void EndFrame();

  Profiler** m_profilers = nullptr;  // in creation order, allocated through the Kernel hooks
  uint32_t m_numProfilers = 0;

 private:
  bool Reserve();

  uint32_t m_capacity = 0;
  MsClock m_tickClock;
};
