#include "engine/script/NativeCalls.h"

#include "core/Object.h"
#include "engine/script/CalledNames.h"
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
  void* fn = ToCallHandle(L, 1, tag);
  if (!fn) luaL_typerror(L, 1, "native function handle");
  return reinterpret_cast<Fn>(fn);
}

// Numbers, the values natives take and give most, convert in place; every other value goes
// through ToFuncArg and PushFuncArg.
bool ConvertValue(lua_State* L, int index, funcArg& arg) {
  if (lua_type(L, index) != LUA_TNUMBER) return ToFuncArg(L, index, arg);
  arg.SetFloat(static_cast<float>(lua_tonumber(L, index)));
  return true;
}

void PushValue(lua_State* L, const funcArg& arg) {
  switch (arg.GetType()) {
    case ARGTYPE_FLOAT: lua_pushnumber(L, arg.GetFloat()); return;
    case ARGTYPE_INT: lua_pushnumber(L, arg.GetInt()); return;
    default:
      if (!PushFuncArg(L, arg)) lua_pushnil(L);
      return;
  }
}

// Converts straight into the next free input; a value without a funcArg form is skipped.
void AddInput(lua_State* L, funcStack& stack, int index) {
  if (stack.IsInFull()) {
    funcArg probe;
    if (ToFuncArg(L, index, probe)) luaL_error(L, "a native takes at most %d arguments", funcStack::MAX_ARGS);
    return;
  }
  if (ConvertValue(L, index, stack.FreshIn())) ++stack.m_numInArgs;
}

int PushOutputs(lua_State* L, funcStack& stack, int result) {
  if (result == 0) return 0;
  if (stack.HasLostValues()) luaL_error(L, "a native gives at most %d results", funcStack::MAX_ARGS);
  // Lua gives a C function LUA_MINSTACK free slots, room for every output.
  static_assert(funcStack::MAX_ARGS <= LUA_MINSTACK);
  const int count = stack.m_numOutArgs;
  for (int i = 0; i < count; ++i) PushValue(L, stack.NextOut());
  return count;
}

bool PushesWithoutAllocation(const funcArg& arg) {
  switch (arg.GetType()) {
    case ARGTYPE_INT:
    case ARGTYPE_FLOAT:
    case ARGTYPE_BOOL: return true;
    case ARGTYPE_OBJECT: {
      const Object* obj = arg.GetObject();
      return !obj || obj->m_scriptRef != 0;
    }
    default: return false;
  }
}

// The count values on top of the stack become outputs, the topmost first, each converted
// straight into the next output slot; the caller made sure they fit, and drops the values.
void TakeResults(lua_State* L, int count, funcStack& stack) {
  for (int i = 1; i <= count; ++i) {
    if (ConvertValue(L, -i, stack.FreshOut())) ++stack.m_numOutArgs;
  }
}

CalledNames s_calledNames;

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
  s_calledNames.Remember(L, request->name);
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
  TakeResults(L, returned, stack);
  lua_settop(L, base);
  return 0;
}

// The call needs no protection around its set-up when nothing in it can raise an error or
// allocate: the name's string is remembered (the function is then one raw read of the
// globals; their metatable matters only when that read finds nothing, see CallDirectly),
// every input pushes without allocating (numbers, booleans, objects whose table exists), the
// stack has room and the results fit the outputs. Only the growth of the stack, failing for
// want of memory, could still raise, as for any Lua call.
bool CanCallDirectly(lua_State* L, const funcStack& stack, int32_t results) {
  if (results < 0 || results > funcStack::MAX_ARGS - stack.m_numOutArgs) return false;
  const int32_t inputs = stack.m_numInArgs;
  if (inputs < 0 || inputs > funcStack::MAX_ARGS || stack.m_curInArg != 0) return false;
  for (int32_t i = 0; i < inputs; ++i) {
    if (!PushesWithoutAllocation(stack.m_in[i])) return false;
  }
  return lua_checkstack(L, inputs + 3) != 0;
}

// False, with the stack as it was, when the call must take the protected way: the name is
// not remembered, or the globals have no such field but a metatable that may give one.
bool CallDirectly(lua_State* L, const char* name, funcStack& stack, int32_t results, int32_t& code) {
  PushSharedFunction(L, ScriptErrorHandler);
  if (!s_calledNames.Push(L, name)) {
    lua_pop(L, 1);
    return false;
  }
  lua_rawget(L, LUA_GLOBALSINDEX);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 2);
    if (lua_getmetatable(L, LUA_GLOBALSINDEX)) {
      lua_pop(L, 1);
      return false;
    }
    code = SCRIPT_NO_SUCH_FUNCTION;
    return true;
  }
  const int inputs = stack.m_numInArgs;
  for (int i = 0; i < inputs; ++i) PushValue(L, stack.NextIn());
  // The handler lies below the function and its inputs; afterwards below the results or
  // the error.
  const int status = lua_pcall(L, inputs, results, -(inputs + 2));
  if (status == 0) TakeResults(L, results, stack);
  lua_pop(L, status == 0 ? results + 1 : 2);
  code = StatusToCode(status);
  return true;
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
  int32_t code = SCRIPT_SUCCESS;
  if (CanCallDirectly(L, stack, results) && CallDirectly(L, name, stack, results, code)) return code;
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
