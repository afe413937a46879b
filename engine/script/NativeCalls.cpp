#include "engine/script/NativeCalls.h"

#include <utility>

#include "core/Object.h"
#include "engine/script/LuaVector.h"
#include "engine/script/ScriptGlobals.h"
#include "engine/script/ScriptState.h"
#include "script/ScriptContext.h"
#include "script/ScriptError.h"
#include "script/ScriptExport.h"

namespace vok::script {

namespace {

// The "function" events are reachable by scripts (gettagmethod, copytagmethods), so the
// first value must be a handle of the event's own tag before its address is called.
template <class Fn>
Fn HandleFunction(lua_State* L, ScriptTag tag) {
  void* fn = ToUserTag(L, 1, tag);
  if (!fn) luaL_typerror(L, 1, "native function handle");
  return reinterpret_cast<Fn>(fn);
}

// Converts straight into the next free input; a value without a funcArg form is skipped.
void AddInput(lua_State* L, funcStack& stack, int index) {
  if (stack.IsInFull()) {
    funcArg probe;
    if (ToFuncArg(L, index, probe)) luaL_error(L, "a native takes at most %d arguments", funcStack::MAX_ARGS);
    return;
  }
  if (ToFuncArg(L, index, stack.m_in[stack.m_numInArgs])) ++stack.m_numInArgs;
}

int PushOutputs(lua_State* L, funcStack& stack, int result) {
  if (result == 0) return 0;
  if (stack.HasLostValues()) luaL_error(L, "a native gives at most %d results", funcStack::MAX_ARGS);
  const int count = stack.m_numOutArgs;
  luaL_checkstack(L, count, "too many results");
  for (int i = 0; i < count; ++i) {
    if (!PushFuncArg(L, stack.NextOut())) lua_pushnil(L);
  }
  return count;
}

struct CallRequest {
  const char* name;
  funcStack* stack;
  int32_t results;
  int32_t code;
};

// Runs inside lua_pcall, so that every error (in the function, in a metamethod of the
// globals, in the conversions) ends up in the error record and never escapes unprotected.
int ProtectedCall(lua_State* L) {
  auto* request = static_cast<CallRequest*>(lua_touserdata(L, 1));
  funcStack& stack = *request->stack;
  const int base = lua_gettop(L);
  lua_getglobal(L, request->name);
  if (lua_isnil(L, -1)) {
    request->code = SCRIPT_NO_SUCH_FUNCTION;
    return 0;
  }
  const int inputs = stack.m_numInArgs;
  luaL_checkstack(L, inputs, "too many arguments");
  for (int i = 0; i < inputs; ++i) {
    if (!PushFuncArg(L, stack.NextIn())) {
      request->code = SCRIPT_UNKNOWN_ERROR;
      return 0;
    }
  }
  lua_call(L, inputs, request->results < 0 ? LUA_MULTRET : request->results);
  // Exactly what the function returned: everything above the stack top before the call.
  const int returned = lua_gettop(L) - base;
  if (returned + stack.m_numOutArgs > funcStack::MAX_ARGS) {
    luaL_error(L, "%s gave %d results, at most %d are taken", request->name, returned, funcStack::MAX_ARGS);
  }
  for (int i = 0; i < returned; ++i) {
    funcArg arg;
    if (ToFuncArg(L, -1, arg)) stack.AddOut() = std::move(arg);
    lua_pop(L, 1);
  }
  return 0;
}

}  // namespace

int CallContextMethod(lua_State* L) {
  auto native = HandleFunction<ExportFn>(L, TAG_METHOD);
  ScriptContext context(L, 2, lua_gettop(L) - 1);
  native(context);
  return context.GetResults();
}

// Inputs are taken from the top down: input 0 is the last argument.
int CallStackMethod(lua_State* L) {
  auto native = HandleFunction<NativeMethodFn>(L, TAG_NATIVE_METHOD);
  ScriptContext context(L, 2, lua_gettop(L) - 1);
  Object* self = context.GetObject(0, "Object");
  if (!self) RaiseInvalidObject(L, lua_gettop(L) >= 2 ? 2 : 0, 0, "Object");
  funcStack stack;
  while (lua_gettop(L) > 2) {
    AddInput(L, stack, lua_gettop(L));
    lua_pop(L, 1);
  }
  return PushOutputs(L, stack, native(self, stack));
}

int CallGlobalNative(lua_State* L) {
  auto native = HandleFunction<NativeGlobalFn>(L, TAG_NATIVE_GLOBAL);
  funcStack stack;
  const int top = lua_gettop(L);
  for (int i = 2; i <= top; ++i) AddInput(L, stack, i);
  return PushOutputs(L, stack, native(stack));
}

int32_t CallScriptFunction(lua_State* L, const char* name, funcStack& stack, int32_t results) {
  const int top = lua_gettop(L);
  CallRequest request{name, &stack, results, SCRIPT_SUCCESS};
  PushSharedFunction(L, ScriptErrorHandler);
  PushSharedFunction(L, ProtectedCall);
  lua_pushlightuserdata(L, &request);
  const int status = lua_pcall(L, 1, 0, top + 1);
  lua_settop(L, top);
  return status == 0 ? request.code : StatusToCode(status);
}

// Booleans, which 4.0 did not have, arrive as BOOL.
bool ToFuncArg(lua_State* L, int index, funcArg& arg) {
  switch (lua_type(L, index)) {
    case LUA_TNIL: arg.SetBool(false); return true;
    case LUA_TBOOLEAN: arg.SetBool(lua_toboolean(L, index) != 0); return true;
    case LUA_TNUMBER: arg.SetFloat(static_cast<float>(lua_tonumber(L, index))); return true;
    case LUA_TSTRING: arg.SetString(lua_tostring(L, index)); return true;
    case LUA_TTABLE: {
      Object* obj = nullptr;
      if (!ToObject(L, index, &obj)) return false;
      arg.SetObject(obj);
      return true;
    }
    case LUA_TUSERDATA: {
      const CVector* v = ToVector(L, index);
      if (!v) return false;
      arg.SetVector(*v);
      return true;
    }
    default: return false;
  }
}

bool PushFuncArg(lua_State* L, const funcArg& arg) {
  switch (arg.GetType()) {
    case ARGTYPE_INT: lua_pushnumber(L, arg.GetInt()); return true;
    case ARGTYPE_FLOAT: lua_pushnumber(L, arg.GetFloat()); return true;
    case ARGTYPE_BOOL:
      if (arg.GetBool()) {
        lua_pushnumber(L, 1);
      } else {
        lua_pushnil(L);
      }
      return true;
    case ARGTYPE_STRING:
      if (arg.GetString()) {
        lua_pushstring(L, arg.GetString());
      } else {
        lua_pushnil(L);
      }
      return true;
    case ARGTYPE_VECTOR: PushNewVector(L, arg.GetVector()); return true;
    case ARGTYPE_OBJECT: PushObject(L, arg.GetObject()); return true;
    case ARGTYPE_NONE: return false;
  }
  return false;
}

}  // namespace vok::script
