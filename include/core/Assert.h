#pragma once
// Engine assertions: a failed expression is reported through Kernel::ReportAssert with a
// location "file:line". They guard programming errors only: in the running program a failed
// assertion ends it, so a condition that outside input (files, console lines, scripts,
// packets) can bring about is a check with a log line instead. Without an application the
// Kernel logs the report and goes on, so callers still guard the bad case.

namespace vok {
void AssertFailed(const char* expression, const char* file, int line);
}

#define VOK_ASSERT(expr) \
  ((expr) ? static_cast<void>(0) : ::vok::AssertFailed(#expr, __FILE__, __LINE__))

// The same, reported as coming from another source file (code shared by several headers
// reports the header its caller knows).
#define VOK_ASSERT_IN(expr, file) \
  ((expr) ? static_cast<void>(0) : ::vok::AssertFailed(#expr, (file), __LINE__))
