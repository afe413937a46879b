#pragma once
// An asymmetric pair of memory barriers. A thread on a hot path orders its own store before
// its following load with ThreadBarrier, which costs nothing when the platform can make every
// running thread of the process execute a full barrier on demand; the rare other side then
// calls FlushProcessWriteBuffers. Where the platform cannot, ThreadBarrier is a full fence.

#include <atomic>

namespace plat {

namespace detail {
extern std::atomic<bool> g_processBarrierWorks;
}

// Makes every thread of the process pass a full memory barrier before it returns.
void FlushProcessWriteBuffers();

// Asks the platform once for the process-wide barrier; later calls only answer.
bool ProcessBarrierAvailable();

inline void ThreadBarrier() {
  if (detail::g_processBarrierWorks.load(std::memory_order_relaxed)) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
  } else {
    std::atomic_thread_fence(std::memory_order_seq_cst);
  }
}

}  // namespace plat
