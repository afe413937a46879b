/*
 * Measures frame rate and elapsed time: frame-rate statistics that are sampled and then logged, a
 * stopwatch that averages over batches of stops, and a stack of named profilers. A profiler sums
 * its Start/Stop spans from BeginFrame to EndFrame, and EndFrame turns each full period of frames
 * into a new average. The stack owns its profilers, builds them in memory from the engine's
 * allocator and hands out their array indices as ids, which stay valid until Clear.
 */
#include "core/Profiler.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/Assert.h"
#include "core/Hooks.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "platform/clock/Clock.h"

FrameStats::FrameStats(const Timer& timer) : m_timer(&timer) {}

// Without a timer of its own the record asks the Kernel on each call, so the Kernel must exist by
// then.
const Timer& FrameStats::Source() const { return m_timer ? *m_timer : *Kernel::Instance()->GetTimer(); }

void FrameStats::Start() {
  m_startTime = Source().m_seconds;
  m_maxFps = 0.0f;
  m_minFps = kNoMinimum;
  m_fpsSum = 0.0f;
  m_samples = 0;
  VOK_LOG(LOG_INFO, CStr("Statistics are on"));
}

void FrameStats::Sample() {
  const Timer& timer = Source();
  const float fps = timer.m_speed * timer.m_fps;
  // The negated test is also true when either side is NaN, where a plain fps < m_minFps would be
  // false.
  if (!(fps >= m_minFps)) m_minFps = fps;
  if (fps > m_maxFps) m_maxFps = fps;
  ++m_samples;
  m_fpsSum += fps;
}

void FrameStats::Report() {
  // With no samples this is 0 / 0 and prints as the C library prints NaN.
  m_fpsSum = m_fpsSum / static_cast<float>(m_samples);
  const double elapsed = Source().m_seconds - m_startTime;
  VOK_LOG(LOG_INFO, CStr::format_("Stats: minfps %.3f maxfps %.3f avrfps %.3f time %.3f sec", m_minFps, m_maxFps,
                                  m_fpsSum, elapsed));
  // Starts a new measurement, so the next report covers only the samples after this one.
  Start();
}

StatTimer::StatTimer(MsClock clock) : m_clock(std::move(clock)) {}

uint32_t StatTimer::Now() const { return m_clock ? m_clock() : plat::MillisecondClock(); }

void StatTimer::Reset() {
  m_start = 0;
  m_accumulated = 0;
  m_average = 0;
  m_samples = 0;
}

void StatTimer::Start() { m_start = Now(); }

uint32_t StatTimer::Stop() {
  // Unsigned subtraction stays right when the clock wraps once: a start of 0xFFFFFFF0 and a stop
  // at 0x10 give 32.
  m_accumulated += Now() - m_start;
  ++m_samples;
  // Until the batch is full the caller gets the running sum; the stop that fills it returns 0 and
  // renews the average.
  if (m_samples < kBatch) return m_accumulated;
  m_average = m_accumulated / static_cast<uint32_t>(m_samples);
  m_accumulated = 0;
  m_samples = 0;
  return 0;
}

// A period of 0 frames would never end; it counts as 1.
Profiler::Profiler(const CStr& name, uint32_t period, MsClock tickClock)
    : m_name(name), m_period(std::max(period, 1u)), m_tickClock(std::move(tickClock)) {}

uint32_t Profiler::Now() const { return m_tickClock ? m_tickClock() : plat::TickCount(); }

void Profiler::BeginFrame() { m_accumulated = 0; }

void Profiler::Start() { m_start = Now(); }

void Profiler::Stop() {
  // The span goes into two sums: one that BeginFrame clears and one that lives until the period is
  // full.
  const uint32_t elapsed = Now() - m_start;
  m_accumulated += elapsed;
  m_periodTime += elapsed;
}

void Profiler::EndFrame() {
  m_total += m_accumulated;
  ++m_frames;
  if (m_frames < m_period) return;
  // The division is done in integers before the cast: 100 over a period of 30 gives 3.0. The value
  // then stands until the next period ends.
  m_average = static_cast<double>(m_periodTime / m_period);
  m_periodTime = 0;
  m_frames = 0;
}

ProfilerStack::ProfilerStack(MsClock tickClock) : m_tickClock(std::move(tickClock)) {}

ProfilerStack::~ProfilerStack() { Clear(); }

uint32_t ProfilerStack::AddProfiler(const CStr& name, uint32_t period) {
  void* newProfiler = VOK_ALLOC(sizeof(Profiler));
  VOK_ASSERT(newProfiler);
  if (!newProfiler) return kNoProfiler;
  // The array grows before the profiler is built, so a failure here has only raw memory to give
  // back, and the count is unchanged.
  if (!Reserve()) {
    VOK_FREE(newProfiler);
    return kNoProfiler;
  }
  m_profilers[m_numProfilers] = new (newProfiler) Profiler(name, period, m_tickClock);
  return m_numProfilers++;
}

// Grows the array by its own size (at least one entry) when it is full.
bool ProfilerStack::Reserve() {
  if (m_numProfilers < m_capacity) return true;
  // Capacity runs 0, 1, 2, 4, 8.
  const uint32_t capacity = m_capacity + std::max(m_capacity, 1u);
  auto* grown = static_cast<Profiler**>(VOK_ALLOC(sizeof(Profiler*) * capacity));
  VOK_ASSERT(grown);
  if (!grown) return false;
  // Only the pointers move; the profilers stay where they are, so a pointer from Get survives
  // growth.
  std::copy_n(m_profilers, m_numProfilers, grown);
  VOK_FREE(m_profilers);
  m_profilers = grown;
  m_capacity = capacity;
  return true;
}

Profiler* ProfilerStack::Get(uint32_t id) {
  VOK_ASSERT(id < m_numProfilers);
  if (id >= m_numProfilers) return nullptr;
  return m_profilers[id];
}

void ProfilerStack::Clear() {
  for (uint32_t i = 0; i < m_numProfilers; ++i) {
    // Built by placement new, so the destructor must be called by hand before the memory is freed.
    m_profilers[i]->~Profiler();
    VOK_FREE(m_profilers[i]);
  }
  VOK_FREE(m_profilers);
  m_profilers = nullptr;
  m_numProfilers = 0;
  // With everything back at zero the stack can be filled again, and ids restart at 0.
  m_capacity = 0;
}

void ProfilerStack::BeginFrame() {
  for (uint32_t i = 0; i < m_numProfilers; ++i) m_profilers[i]->BeginFrame();
}

void ProfilerStack::EndFrame() {
  for (uint32_t i = 0; i < m_numProfilers; ++i) m_profilers[i]->EndFrame();
}
