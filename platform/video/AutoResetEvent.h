#pragma once
// AutoResetEvent: a flag one thread sets and another waits for; a successful wait clears it
// again, so each Set lets exactly one wait through.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace plat {

class AutoResetEvent {
 public:
  explicit AutoResetEvent(bool signalled) : m_signalled(signalled) {}

  void Set();
  // True when the event was set within ms milliseconds (it is then cleared).
  bool Wait(uint32_t ms);

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_signalled;
};

}  // namespace plat
