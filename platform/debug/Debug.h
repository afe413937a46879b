#pragma once
// The breakpoint exception and the C runtime's assertion report.

namespace plat {

// With no debugger attached it ends the process through the crash reporter (SIGTRAP).
[[noreturn]] void DebugBreak();

// The runtime's standard report of a failed assertion: it writes the expression and the
// location to the standard error stream and aborts the process (SIGABRT).
[[noreturn]] void FailAssertion(const char* expression, const char* file, unsigned line);

}  // namespace plat
