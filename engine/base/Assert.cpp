/*
 * Joins file and line into one text such as "a.cpp:12" and reports it with the failed expression
 * to the kernel, which must exist by then.
 */
#include "core/Assert.h"

#include "core/Kernel.h"

namespace vok {

void AssertFailed(const char* expression, const char* file, int line) {
  CStr location = CStr::format_("%s:%d", file, line);
  g_Kernel->ReportAssert(location, CStr(expression));
}

}  // namespace vok
