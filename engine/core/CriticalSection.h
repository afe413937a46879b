#pragma once
// The heap's lock: re-entrant, as a critical section is, so that code the holder calls back
// may allocate, and made for holds of a few dozen instructions: a waiter spins a while, then
// yields the processor, rather than sleeping in the kernel at the first contention.

#include <atomic>
#include <thread>

class CriticalSection {
 public:
  void lock() {
    const std::thread::id self = std::this_thread::get_id();
    // Only this thread ever stores its own id, so a stale read cannot match it.
    if (m_owner.load(std::memory_order_relaxed) == self) {
      ++m_depth;
      return;
    }
    for (int spins = 0; m_locked.exchange(true, std::memory_order_acquire);) {
      while (m_locked.load(std::memory_order_relaxed)) {
        if (++spins > kSpinsBeforeYield) {
          std::this_thread::yield();
          spins = 0;
        } else {
          __builtin_ia32_pause();
        }
      }
    }
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = 1;
  }

  void unlock() {
    if (--m_depth > 0) return;
    m_owner.store(std::thread::id(), std::memory_order_relaxed);
    m_locked.store(false, std::memory_order_release);
  }

 private:
  static constexpr int kSpinsBeforeYield = 64;

  std::atomic<bool> m_locked{false};
  std::atomic<std::thread::id> m_owner{};
  int m_depth = 0;
};
