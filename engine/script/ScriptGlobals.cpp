/*
 * Installs global functions for scripts and turns script errors into a record and, if wanted, a
 * call back into the script. A failing run enters through ScriptErrorHandler(), which passes its
 * message to ReportScriptError(); that records it with the script position, then calls a
 * script-defined _ERRORMESSAGE. LOG uses the same search for the calling script function. The
 * saved library tostring and the handler flag are static, not kept per state.
 */
#include "engine/script/ScriptGlobals.h"

#include <cstring>

#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/script/LuaVector.h"
#include "engine/script/ScriptState.h"
#include "script/ScriptError.h"
#include "script/vokScriptServer.h"

namespace vok::script {

namespace {

lua_CFunction s_libToString = nullptr;
// Set while a script's own _ERRORMESSAGE runs: errors inside it are only recorded.
bool s_inScriptHandler = false;

// The innermost function on the stack that is script code, skipping natives.
bool FindScriptLevel(lua_State* L, lua_Debug& ar) {
  // Level 0 is the running C function itself, so the search starts at its caller. "main" is the
  // body of a chunk; levels marked "C" or "tail" are passed over.
  for (int level = 1; lua_getstack(L, level, &ar); ++level) {
    lua_getinfo(L, "Sln", &ar);
    if (std::strcmp(ar.what, "Lua") == 0 || std::strcmp(ar.what, "main") == 0) return true;
  }
  return false;
}

// The last part of the running chunk's name, as LOG lines name their source.
CStr CurrentFileBaseName() {
  vokScriptServer* server = CurrentServer();
  CStr name = server ? LowerCase(server->GetCurrentFile()) : CStr();
  const int slash = name.rfind('/');
  return slash < 0 ? name : name.substr(slash + 1, -1);
}

int GetGlobalObject(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  Object* obj = g_Kernel->FindObject(name);
  if (!obj) {
    VOK_LOG(LOG_WARN, CStr("Script side: cound not find global ") + CStr(name));
    lua_pushnil(L);
    return 1;
  }
  PushObject(L, obj);
  return 1;
}

int ExecuteScript(lua_State* L) {
  luaL_checktype(L, 1, LUA_TSTRING);
  vokScriptServer* server = CurrentServer();
  // RunFile's code goes back to the script as a plain number, so the caller has to check it.
  const int32_t code = server ? server->RunFile(lua_tostring(L, 1)) : SCRIPT_NOT_INITIALISED;
  lua_pushnumber(L, code);
  return 1;
}

// The global _ERRORMESSAGE: scripts may call it themselves, with a string.
int ErrorMessageGlobal(lua_State* L) {
  luaL_checktype(L, 1, LUA_TSTRING);
  RecordScriptError(L, lua_tostring(L, 1));
  return 0;
}

int ScriptToString(lua_State* L) {
  const int top = lua_gettop(L);
  if (top > 0) {
    if (const CVector* v = ToVector(L, top)) {
      lua_pushstring(L, VectorText(*v).c_str());
      return 1;
    }
  }
  // lua_type keeps numeric strings out: the string "1" goes on to the library function, which also
  // raises its own error when there is no argument.
  if (lua_type(L, 1) == LUA_TNUMBER) {
    lua_pushstring(L, NumberText(lua_tonumber(L, 1)).c_str());
    return 1;
  }
  return s_libToString(L);
}

}  // namespace

void RecordScriptError(lua_State* L, const char* message) {
  ScriptErrorInfo& info = GetLastScriptError();
  info.message = message;
  lua_Debug ar;
  // With no script function on the stack, the position is cleared so that it cannot be left over
  // from an earlier error. info.file is left alone in both cases.
  if (!FindScriptLevel(L, ar)) {
    info.line = 0;
    info.lineDefined = 0;
    info.what = CStr();
    info.name = CStr();
    info.nameWhat = CStr();
    return;
  }
  info.line = ar.currentline;
  info.lineDefined = ar.linedefined;
  info.what = ar.what;
  info.name = ar.name ? ar.name : "";
  info.nameWhat = ar.namewhat ? ar.namewhat : "";
}

namespace {

class ScriptHandlerScope {
 public:
  ScriptHandlerScope() { s_inScriptHandler = true; }
  ~ScriptHandlerScope() { s_inScriptHandler = false; }
  ScriptHandlerScope(const ScriptHandlerScope&) = delete;
  ScriptHandlerScope& operator=(const ScriptHandlerScope&) = delete;
};

// The global is read raw, as 4.0 read it; the engine's own handler has recorded already.
void CallScriptHandler(lua_State* L, const char* message) {
  if (s_inScriptHandler || !lua_checkstack(L, 3)) return;
  lua_pushstring(L, "_ERRORMESSAGE");
  lua_rawget(L, LUA_GLOBALSINDEX);
  if (!lua_isfunction(L, -1) || lua_tocfunction(L, -1) == ErrorMessageGlobal) {
    lua_pop(L, 1);
    return;
  }
  lua_pushstring(L, message);
  ScriptHandlerScope scope;
  // Run without a message handler, so a failure here is logged instead of being reported by the
  // same route again; an error value such as a table shows as "(no message)".
  if (lua_pcall(L, 1, 0, 0) == 0) return;
  const char* failure = lua_tostring(L, -1);
  VOK_LOG(LOG_WARN, CStr("The script's _ERRORMESSAGE failed: ") + CStr(failure ? failure : "(no message)"));
  lua_pop(L, 1);
}

}  // namespace

void ReportScriptError(lua_State* L, const char* message) {
  RecordScriptError(L, message);
  CallScriptHandler(L, message);
}

// An error without a text message (a bare error() or a table) leaves the record as it was.
int ScriptErrorHandler(lua_State* L) {
  // lua_tostring converts a number in place, so error(5, 0) is handed on as the string "5".
  if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) ReportScriptError(L, lua_tostring(L, 1));
  lua_settop(L, 1);
  return 1;
}

void RegisterScriptGlobals(lua_State* L) {
  lua_register(L, "GET_GLOBAL_OBJECT", GetGlobalObject);
  lua_register(L, "LOG", ScriptSystem::_logMethod);
  lua_register(L, "EXECUTE_SCRIPT", ExecuteScript);
  lua_register(L, "_ERRORMESSAGE", ErrorMessageGlobal);
}

void ReplaceToString(lua_State* L) {
  lua_getglobal(L, "tostring");
  // Call this once per state, after the base library is open: a second call would save
  // ScriptToString itself, which would then call itself for ordinary values.
  s_libToString = lua_tocfunction(L, -1);
  lua_pop(L, 1);
  lua_register(L, "tostring", ScriptToString);
}

}  // namespace vok::script

int ScriptSystem::_logMethod(lua_State* L) {
  const int count = lua_gettop(L);
  CStr text;
  lua_getglobal(L, "tostring");
  for (int i = 1; i <= count; ++i) {
    // tostring is back on top at the start of each round; a copy is called because lua_call
    // removes the function it runs. LOG("a", 1) builds "a", a tab, then "1".
    lua_pushvalue(L, -1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    const char* shown = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
    if (!shown) return luaL_error(L, "ScriptSystem::_logMethod(): `tostring' must return a string to `print'");
    if (i > 1) text += CStr("\t");
    text += CStr(shown);
    lua_pop(L, 1);
  }
  lua_Debug ar;
  if (!vok::script::FindScriptLevel(L, ar)) return 0;
  vok::LogWrite(vok::script::CurrentFileBaseName().c_str(), ar.currentline, LOG_INFO, text);
  return 0;
}
