#pragma once
// Scripts come from data files and console lines: a script that misuses a native, a vector or
// the argument stack fails a check that writes the broken condition to the log (and, where a
// Lua error follows, ends the chunk). It is never an engine assertion, which would end the
// program.

#include "core/Log.h"

namespace vok::script {

inline void LogFailedCheck(const char* condition) { VOK_LOGF(LOG_INFO, "Script check failed: %s", condition); }

}  // namespace vok::script
