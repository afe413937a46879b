#pragma once
// How Lua values cross into natives and back: the three dispatchers that method handles and
// global natives call through, and the conversions between Lua values and funcArg.

#include <lua.hpp>

#include "script/funcStack.h"

namespace vok::script {

// The "__call" events of TAG_METHOD, TAG_NATIVE_METHOD and TAG_NATIVE_GLOBAL: the handle is
// at index 1, the call's arguments follow.
int CallContextMethod(lua_State* L);
int CallStackMethod(lua_State* L);
int CallGlobalNative(lua_State* L);

// The body of vokScriptServer::CallFunction once the server is known to run: an
// eScriptError code.
int32_t CallScriptFunction(lua_State* L, const char* name, funcStack& stack, int32_t results);

// False (and arg untouched) for values that have no funcArg form: they are skipped.
bool ToFuncArg(lua_State* L, int index, funcArg& arg);
// False for an empty argument, which has no Lua form.
bool PushFuncArg(lua_State* L, const funcArg& arg);

// The invalid-argument path of ScriptContext::GetObject: log lines, then a Lua error without
// a message. index is the value's stack index, 0 when there is no value.
[[noreturn]] void RaiseInvalidObject(lua_State* L, int index, int32_t position, const char* className);

}  // namespace vok::script
