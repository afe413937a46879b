#pragma once
// ThreadSignalStack: an alternate signal stack for the calling thread, for as long as the
// object lives. The crash reporter's handler runs on it, so that a thread whose own stack
// overflowed still gets its report. The handler's stack is set per thread: every thread the
// program starts makes one of these first thing in its body. Header only, so that the
// plug-ins can use it without linking the reporter.

#include <sys/mman.h>

#include <csignal>
#include <cstddef>

namespace plat {

class ThreadSignalStack {
 public:
  // Room for the report's formatting and the unwinder.
  static constexpr size_t kBytes = 128 * 1024;

  ThreadSignalStack() {
    void* memory = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kBytes;
    if (sigaltstack(&stack, &m_previous) != 0) {
      munmap(memory, kBytes);
      return;
    }
    m_memory = memory;
  }
  ~ThreadSignalStack() {
    if (!m_memory) return;
    sigaltstack(&m_previous, nullptr);
    munmap(m_memory, kBytes);
  }
  ThreadSignalStack(const ThreadSignalStack&) = delete;
  ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

  bool Active() const { return m_memory != nullptr; }

 private:
  void* m_memory = nullptr;
  stack_t m_previous{};
};

}  // namespace plat
