#include "platform/debug/Debug.h"

// The runtime declares its assertion report only where assert() is compiled in; the engine
// hands its failed assertions to it in every build.
#undef NDEBUG
#include <assert.h>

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

void FailAssertion(const char* expression, const char* file, unsigned line) {
  std::fflush(stdout);
  __assert_fail(expression ? expression : "", file ? file : "", line, "");
}

}  // namespace plat
