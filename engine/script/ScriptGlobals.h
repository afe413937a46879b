#pragma once
// The Lua globals the script server installs: GET_GLOBAL_OBJECT, LOG, EXECUTE_SCRIPT,
// _ERRORMESSAGE and the replacement of tostring, with the error handler behind every run.

#include <lua.hpp>

namespace vok::script {

void RegisterScriptGlobals(lua_State* L);
// Keeps the library's tostring for every value that is not a vector or a number.
void ReplaceToString(lua_State* L);

// The message handler of every protected run: fills the last-error record from a message
// and the innermost script function, and returns the message unchanged.
int ScriptErrorHandler(lua_State* L);
// Fills the record as the handler does (for errors that no handler saw, such as syntax errors).
void RecordScriptError(lua_State* L, const char* message);

}  // namespace vok::script

// The body of the global LOG.
struct ScriptSystem {
  static int _logMethod(lua_State* L);
};
