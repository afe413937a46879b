#pragma once
// Result codes of the script server and the record of the last script error.

#include <cstdint>

#include "core/stringvok.h"

struct lua_State;

enum eScriptError : int32_t {
  SCRIPT_SUCCESS = 0,
  SCRIPT_NOT_INITIALISED = 1,
  SCRIPT_FILE_ERROR = 2,
  SCRIPT_RUNTIME_ERROR = 3,
  SCRIPT_SYNTAX_ERROR = 4,
  SCRIPT_MEMORY_ERROR = 5,
  SCRIPT_UNKNOWN_ERROR = 6,
  SCRIPT_NO_SUCH_FUNCTION = 7,
  SCRIPT_ALREADY_REGISTERED = 8,
};

// Where and why the last script error happened. file is the chunk that ran (or the function
// called by name); line, lineDefined, what, name and nameWhat describe the innermost script
// function on the stack when the error was raised (0 and empty when there was none).
struct ScriptErrorInfo {
  CStr message;
  CStr file;
  int32_t line = 0;
  int32_t lineDefined = 0;
  CStr what;
  CStr name;
  CStr nameWhat;
};

// "unknown error" for a code outside the table.
const char* ScriptErrorString(int32_t code);
// Empty for code 0; otherwise "(file/name @ line): <text of the code>\n<message>".
void FormatScriptError(CStr& out, int32_t code);
ScriptErrorInfo& GetLastScriptError();
// One raw log line per value on the Lua stack.
void DumpScriptStack(lua_State* L);
