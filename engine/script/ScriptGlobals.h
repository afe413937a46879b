#pragma once
// The Lua globals the script server installs: GET_GLOBAL_OBJECT, LOG, EXECUTE_SCRIPT,
// _ERRORMESSAGE and the replacement of tostring, with the error handler behind every run.

#include <lua.hpp>

namespace vok::script {

void RegisterScriptGlobals(lua_State* L);
// Keeps the library's tostring for every value that is not a vector or a number.
void ReplaceToString(lua_State* L);

// The message handler of every protected run: reports a message (ReportScriptError) and
// returns it unchanged.
int ScriptErrorHandler(lua_State* L);
// Fills the last-error record from the message and the innermost script function.
void RecordScriptError(lua_State* L, const char* message);
// Records the error, then hands the message to the global _ERRORMESSAGE when a script has
// put its own function there, as 4.0 reported every error. Also for errors that no handler
// saw, such as syntax errors.
void ReportScriptError(lua_State* L, const char* message);

}  // namespace vok::script

// The body of the global LOG.
struct ScriptSystem {
  static int _logMethod(lua_State* L);
};
