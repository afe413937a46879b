/*
 * Reads time from the system's monotonic clock, which setting the date does not move; the
 * performance counter, millisecond clock and tick count all derive from it. The rest reads the
 * processor's own counter and, for the lifetime of an ExclusiveProcessor, asks for processor 0 and
 * real-time priority for the calling thread.
 */
#include "platform/clock/Clock.h"

#include <cpuid.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <x86intrin.h>

#include <cerrno>
#include <new>

namespace plat {

namespace {
constexpr int64_t kNanosecondsPerSecond = 1000000000;

int64_t MonotonicNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * kNanosecondsPerSecond + ts.tv_nsec;
}
}  // namespace

int64_t PerformanceFrequency() { return kNanosecondsPerSecond; }

bool PerformanceCounter(int64_t& value) {
  value = MonotonicNanoseconds();
  return true;
}

// The cast keeps the low 32 bits, so the value wraps after about 49.7 days; unsigned subtraction
// still gives the right interval across one wrap.
uint32_t MillisecondClock() { return static_cast<uint32_t>(MonotonicNanoseconds() / 1000000); }

uint32_t TickCount() { return MillisecondClock(); }

void SleepMs(uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // An interrupted nanosleep writes the time left back into ts, so the loop sleeps only the rest.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

bool HasTimeStampCounter() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  return (edx & (1u << 4)) != 0;
}

uint64_t ReadTimeStampCounter() { return __rdtsc(); }

void SerializeInstructions() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // The results are unused: executing cpuid is what makes earlier instructions finish first.
  __get_cpuid(0, &eax, &ebx, &ecx, &edx);
}

struct ExclusiveProcessor::Saved {
  cpu_set_t affinity;
  bool haveAffinity;
  int policy;
  sched_param param;
  bool haveSched;
};

// Without memory for the old settings nothing is changed, and the destructor has nothing to undo.
ExclusiveProcessor::ExclusiveProcessor() : m_saved(new (std::nothrow) Saved{}) {
  if (!m_saved) return;
  pthread_t self = pthread_self();
  m_saved->haveAffinity = pthread_getaffinity_np(self, sizeof(cpu_set_t), &m_saved->affinity) == 0;
  m_saved->haveSched = pthread_getschedparam(self, &m_saved->policy, &m_saved->param) == 0;
  cpu_set_t first;
  CPU_ZERO(&first);
  CPU_SET(0, &first);
  if (m_saved->haveAffinity) pthread_setaffinity_np(self, sizeof(cpu_set_t), &first);
  // Real-time scheduling needs privileges; without them the measurement runs at normal priority.
  sched_param top{};
  top.sched_priority = sched_get_priority_max(SCHED_FIFO);
  if (m_saved->haveSched) pthread_setschedparam(self, SCHED_FIFO, &top);
}

// Must run on the thread that constructed the object, since it restores the settings of whichever
// thread calls it.
ExclusiveProcessor::~ExclusiveProcessor() {
  if (!m_saved) return;
  pthread_t self = pthread_self();
  if (m_saved->haveAffinity) pthread_setaffinity_np(self, sizeof(cpu_set_t), &m_saved->affinity);
  if (m_saved->haveSched) pthread_setschedparam(self, m_saved->policy, &m_saved->param);
  delete m_saved;
}

}  // namespace plat
