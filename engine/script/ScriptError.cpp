/*
 * Turns script result codes, the last-error record and a Lua stack into readable text.
 * RecordScriptError() fills one shared record, and FormatScriptError() joins it with the fixed
 * text for the code. The stack dump is separate and works from the live state.
 */
#include "script/ScriptError.h"

#include <lua.hpp>

#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/script/ScriptState.h"

namespace {

// The position is the error code, so entries must keep their order, and kUnknownError must follow
// if its text moves.
constexpr const char* kErrorTexts[] = {
    "success",
    "vokScriptServer::init() was not called or that call had been failed",
    "file not found or could not be read",
    "run-time script error",
    "syntax error during pre-compilation",
    "memory allocation error",
    "unknown error",
    "no such function",
    "function is already registered",
};
constexpr int32_t kErrorTextCount = static_cast<int32_t>(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]));
constexpr int32_t kUnknownError = 6;

CStr DescribeTagged(lua_State* L, int index) {
  using namespace vok::script;
  switch (TagOf(L, index)) {
    case TAG_SCRIPT_INSTANCE: return "(script instance)";
    case TAG_OBJECT_HANDLE: return "(engine instance)";
    case TAG_EXPORT_TABLE: return "(export table)";
    case TAG_METHOD: return "(method)";
    case TAG_NATIVE_METHOD: return "(native method)";
    case TAG_NATIVE_GLOBAL: return "(native global function)";
    default: return "(unknown type)";
  }
}

// Reads without converting values or leaving anything on the stack: 1.5 gives (1.500000), while
// nil, booleans and functions give an empty text.
CStr DescribeValue(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TUSERDATA:
    case LUA_TTABLE: return DescribeTagged(L, index);
    case LUA_TNUMBER: return CStr::format_("(%f)", lua_tonumber(L, index));
    case LUA_TSTRING: return CStr("(\"") + CStr(lua_tostring(L, index)) + CStr("\")");
    default: return CStr();
  }
}

}  // namespace

const char* ScriptErrorString(int32_t code) {
  if (code < 0 || code >= kErrorTextCount) return kErrorTexts[kUnknownError];
  return kErrorTexts[code];
}

void FormatScriptError(CStr& out, int32_t code) {
  if (code == 0) {
    out = CStr();
    return;
  }
  const ScriptErrorInfo& info = GetLastScriptError();
  out = CStr("(") + info.file + CStr("/") + info.name + CStr(" @ ") + CStr(static_cast<int>(info.line)) +
        CStr("): ") + CStr(ScriptErrorString(code)) + CStr("\n") + info.message;
}

ScriptErrorInfo& GetLastScriptError() {
  static ScriptErrorInfo info;
  return info;
}

void DumpScriptStack(lua_State* L) {
  Log* log = g_Kernel->m_Log;
  if (!L || !log) return;
  const int top = lua_gettop(L);
  for (int index = 1; index <= top; ++index) {
    CStr line = CStr::format_("%2d: %s ", index, luaL_typename(L, index)) + DescribeValue(L, index) + CStr("\n");
    log->WriteRaw(line);
  }
}
