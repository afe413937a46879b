#include "platform/debug/Debug.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace plat {

void DebugBreak() {
  std::fflush(stdout);
  std::fflush(stderr);
  std::raise(SIGTRAP);
  // A debugger or a handler may let the trap return; the program cannot go on safely.
  std::abort();
}

}  // namespace plat
