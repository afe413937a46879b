#include "platform/sync/ProcessBarrier.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

namespace detail {
std::atomic<bool> g_processBarrierWorks{false};
}

namespace {

long Membarrier(int command) { return syscall(SYS_membarrier, command, 0, 0); }

// Registration must come before the first expedited barrier; a kernel without it (or a
// sandbox that filters the call) leaves the full fence in ThreadBarrier.
bool Register() {
  const long supported = Membarrier(MEMBARRIER_CMD_QUERY);
  if (supported < 0 || !(supported & MEMBARRIER_CMD_PRIVATE_EXPEDITED)) return false;
  return Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
}

}  // namespace

bool ProcessBarrierAvailable() {
  static const bool available = [] {
    const bool works = Register();
    detail::g_processBarrierWorks.store(works, std::memory_order_seq_cst);
    return works;
  }();
  return available;
}

void FlushProcessWriteBuffers() {
  if (ProcessBarrierAvailable() && Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0) return;
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

}  // namespace plat
