/*
 * Writes the log line that names the method whose numbers script_args::Finite turned down.
 */
#include "Server/gameserver/ScriptArgs.h"

#include "core/Log.h"

namespace script_args {

void LogNotFinite(const char* method) {
  VOK_LOGF(LOG_INFO, "Error: %s: a number of the script is not finite; the call is refused", method);
}

}  // namespace script_args
