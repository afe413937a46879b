/*
 * Keeps one flag under a mutex; several Set calls before a wait merge into one.
 */
#include "platform/video/AutoResetEvent.h"

#include <chrono>

namespace plat {

void AutoResetEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = true;
  }
  m_changed.notify_one();
}

bool AutoResetEvent::Wait(uint32_t ms) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The predicate catches a Set made before the wait and ignores spurious wake-ups.
  if (!m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_signalled; })) return false;
  m_signalled = false;
  return true;
}

}  // namespace plat
