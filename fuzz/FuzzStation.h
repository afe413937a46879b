#pragma once
// The window station of the window fuzzers: the do-nothing application with the built-in UI
// strings, made once for the process with the files its windows read, and an assertion that
// traps.

#include <functional>

#include "core/Kernel.h"
#include "support/NullApplication.h"

namespace fuzzing {

// Makes the station on the first call, after running serve (the files its windows read).
inline void EnsureStation(const std::function<void()>& serve = {}) {
  Kernel::Instance()->SetAssertHandler([](const CStr&, const CStr&) { __builtin_trap(); });
  static testing_support::NullApplication* app = [&] {
    auto* made = new testing_support::NullApplication();
    made->SetDefaultStrings();
    if (serve) serve();
    return made;
  }();
  (void)app;
}

}  // namespace fuzzing
