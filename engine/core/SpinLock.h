#pragma once
// A short-hold lock for the memory manager: a test-and-test-and-set spin that yields the
// processor after a while. Holds last a few dozen instructions, so spinning beats sleeping.

#include <atomic>
#include <thread>

class SpinLock {
 public:
  void lock() {
    for (int spins = 0; m_locked.exchange(true, std::memory_order_acquire); ++spins) {
      while (m_locked.load(std::memory_order_relaxed)) {
        if (++spins > 64) {
          std::this_thread::yield();
          spins = 0;
        } else {
          __builtin_ia32_pause();
        }
      }
    }
  }
  void unlock() { m_locked.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> m_locked{false};
};
