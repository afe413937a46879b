/*
 * Gives a native typed access to its Lua arguments and collects its results on the same stack.
 * Arguments are counted from 0 and lie at m_base and up; each getter finds its index with
 * StackIndex and its type with ArgType, then converts the value or raises a Lua error. Each push
 * method adds one value on top and counts it in m_results, which CallContextMethod hands to Lua as
 * the number of results. Results must therefore stay topmost, and GetParam slips its temporary
 * parameters in beneath them.
 */
#include "script/ScriptContext.h"

#include <cstring>

#include "Server/param/GAIParam.h"
#include "Server/param/ListText.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Object.h"
#include "engine/script/LuaParam.h"
#include "engine/script/LuaVector.h"
#include "engine/script/NativeCalls.h"
#include "engine/script/ScriptCheck.h"
#include "engine/script/ScriptState.h"

using namespace vok::script;

namespace {

// Null until SetScriptObjectIdReader is called; GetParam needs it to turn a game object into an
// ID.
ScriptObjectIdReader s_idReader = nullptr;

// The registered class of that name is the object's class or an ancestor. Names are unique
// among registered classes, so comparing names along the chain spares a lookup per call.
bool IsKindOfName(const Object* obj, const char* className) {
  // An unregistered class never matches, but the walk goes on to its parents.
  for (const rtClass* cls = obj->GetClass(); cls; cls = cls->m_fnGetParent ? cls->m_fnGetParent() : nullptr) {
    if (cls->m_index >= 0 && std::strcmp(cls->m_name, className) == 0) return true;
  }
  return false;
}

// Takes the type from the caller instead of reading the index again, since past the last argument
// a value pushed by the native may lie there.
[[noreturn]] void RaiseArgTypeError(lua_State* L, int index, int type, const char* expected) {
  const char* got = type == LUA_TNONE ? "no value" : lua_typename(L, type);
  luaL_argerror(L, index, lua_pushfstring(L, "%s expected, got %s", expected, got));
  __builtin_unreachable();
}

[[noreturn]] void RaiseInvalidParam(lua_State* L) {
  VOK_LOG(LOG_INFO, "Invalid argument type.");
  lua_pushnil(L);
  lua_error(L);
  __builtin_unreachable();
}

}  // namespace

void SetScriptObjectIdReader(ScriptObjectIdReader reader) { s_idReader = reader; }

namespace vok::script {

// The CStr temporaries end with their statements, before lua_error leaves the function without
// returning.
void RaiseInvalidObject(lua_State* L, int index, int32_t position, const char* className) {
  VOK_LOG(LOG_INFO, CStr("Invalid argument, ") + CStr(className) + CStr(" expected"));
  Object* obj = nullptr;
  if (index > 0 && ToObject(L, index, &obj)) {
    VOK_LOG(LOG_INFO, obj ? CStr("Got ") + CStr(obj->GetClassName()) : CStr("Got an engine object that is gone"));
  }
  if (position == 0) VOK_LOG(LOG_INFO, "Did you use '.' instead of ':'?");
  // An error without a message: the record of the last error keeps what it had.
  lua_pushnil(L);
  lua_error(L);
  __builtin_unreachable();
}

}  // namespace vok::script

ScriptContext::ScriptContext(lua_State* L, int32_t base, int32_t count) : m_L(L), m_base(base), m_count(count) {}

// With m_base 2, argument 0 is at index 2 and argument 1 at index 3. Just negative positions are
// refused here; the upper end is left to ArgType.
int ScriptContext::StackIndex(int32_t i) {
  if (i < 0) luaL_error(m_L, "not enough arguments");
  return m_base + i;
}

// Values the native pushed lie above the arguments; a position past the last argument is
// none, whatever lies there now.
int ScriptContext::ArgType(int32_t i) { return i < m_count ? lua_type(m_L, StackIndex(i)) : LUA_TNONE; }

int32_t ScriptContext::GetArgCount() { return m_count; }

bool ScriptContext::IsArgNotNil(int32_t i) {
  StackIndex(i);
  // A missing argument is LUA_TNONE, not LUA_TNIL, so the answer past the last argument is true.
  return ArgType(i) != LUA_TNIL;
}

Object* ScriptContext::GetObject(int32_t i, const char* className) {
  const int index = StackIndex(i);
  const int type = ArgType(i);
  // Nil is accepted and gives null, so natives have to test the result; a missing argument, a
  // wrong class or an object that is gone raises an error instead.
  if (type == LUA_TNIL) return nullptr;
  Object* obj = nullptr;
  if (type == LUA_TTABLE && ToObject(m_L, index, &obj) && obj && IsKindOfName(obj, className)) return obj;
  RaiseInvalidObject(m_L, type == LUA_TNONE ? 0 : index, i, className);
}

int32_t ScriptContext::GetInt(int32_t i) {
  const int index = StackIndex(i);
  const int type = ArgType(i);
  if (type == LUA_TNUMBER) return TruncToInt32(lua_tonumber(m_L, index));
  if (type == LUA_TSTRING) return TextToInt32(lua_tostring(m_L, index));
  RaiseArgTypeError(m_L, index, type, "number");
}

float ScriptContext::GetFloat(int32_t i) {
  const int index = StackIndex(i);
  const int type = ArgType(i);
  if (type == LUA_TNUMBER) return static_cast<float>(lua_tonumber(m_L, index));
  if (type == LUA_TSTRING) return TextToFloat(lua_tostring(m_L, index));
  RaiseArgTypeError(m_L, index, type, "number");
}

const char* ScriptContext::GetString(int32_t i) {
  const int index = StackIndex(i);
  const int type = ArgType(i);
  // Numbers are refused, not converted: lua_tostring would turn the number on the stack into a
  // string in place.
  if (type != LUA_TSTRING) RaiseArgTypeError(m_L, index, type, "string");
  return lua_tostring(m_L, index);
}

bool ScriptContext::GetBool(int32_t i) {
  const int index = StackIndex(i);
  const int type = ArgType(i);
  // Differs from Lua's own rule, under which 0 is true. Other values follow Lua, so even an empty
  // string is true, and a missing argument is false.
  if (type == LUA_TNUMBER) return lua_tonumber(m_L, index) != 0;
  return type != LUA_TNONE && lua_toboolean(m_L, index) != 0;
}

CVector* ScriptContext::GetVector(int32_t i) {
  const int index = StackIndex(i);
  const int type = ArgType(i);
  if (type == LUA_TUSERDATA) {
    // Points into the script's own userdata, so what a native writes there the script sees.
    if (CVector* v = ToVector(m_L, index)) return v;
  }
  vok::script::LogFailedCheck("lua_tag( L, pos ) == tag_luaVector");
  RaiseArgTypeError(m_L, index, type, "CVector");
}

GAIParam* ScriptContext::GetParam(int32_t i) {
  const int index = StackIndex(i);
  const int type = ArgType(i);
  if (type == LUA_TUSERDATA) {
    // The script's own parameter is returned as it is, so changes reach the script; the values
    // below are converted into a temporary one instead.
    if (GAIParam* own = ToParam(m_L, index)) return own;
  }
  const CVector* vector = type == LUA_TUSERDATA ? ToVector(m_L, index) : nullptr;
  // GetObject raises the error itself when the instance is not a GObj.
  Object* gameObject = type == LUA_TTABLE && HasTag(m_L, index, TAG_SCRIPT_INSTANCE) ? GetObject(i, "GObj") : nullptr;
  if (!vector && !gameObject && type != LUA_TNUMBER && type != LUA_TSTRING) RaiseInvalidParam(m_L);
  VOK_ASSERT(!gameObject || s_idReader);
  if (gameObject && !s_idReader) RaiseInvalidParam(m_L);

  luaL_checkstack(m_L, 1, "too many values");
  // With m_base 2 and two arguments, the parameter goes to index 4 and a result already there
  // moves to 5. Argument indices do not shift, so index stays valid for the conversion below.
  GAIParam* param = PushNewParam(m_L);
  // Kept just above the arguments, below any result already pushed, until the call returns.
  lua_insert(m_L, m_base + m_count);
  if (vector) {
    param->SetVector(*vector);
  } else if (gameObject) {
    param->SetId(s_idReader(gameObject));
  } else {
    ConvertToParam(m_L, index, *param);
  }
  return param;
}

// False becomes nil because Lua takes the number 0 for true.
int32_t ScriptContext::PushBool(bool value) {
  luaL_checkstack(m_L, 1, "too many results");
  if (value) {
    lua_pushnumber(m_L, 1);
  } else {
    lua_pushnil(m_L);
  }
  // The new total is returned, so a native can end with its last push: 1 after the first, 2 after
  // the second.
  return ++m_results;
}

int32_t ScriptContext::PushObject(Object* obj) {
  luaL_checkstack(m_L, 1, "too many results");
  // Qualified, since the method of the same name hides the free function here.
  vok::script::PushObject(m_L, obj);
  return ++m_results;
}

int32_t ScriptContext::PushFloat(float value) {
  luaL_checkstack(m_L, 1, "too many results");
  lua_pushnumber(m_L, value);
  return ++m_results;
}

int32_t ScriptContext::PushInt(int32_t value) {
  luaL_checkstack(m_L, 1, "too many results");
  lua_pushnumber(m_L, value);
  return ++m_results;
}

int32_t ScriptContext::PushString(const char* text) {
  luaL_checkstack(m_L, 1, "too many results");
  if (text) {
    lua_pushstring(m_L, text);
  } else {
    lua_pushnil(m_L);
  }
  return ++m_results;
}

int32_t ScriptContext::PushVector(const CVector& value) {
  luaL_checkstack(m_L, 1, "too many results");
  PushNewVector(m_L, value);
  return ++m_results;
}

int32_t ScriptContext::PushParam(const GAIParam& value) {
  luaL_checkstack(m_L, 1, "too many results");
  *PushNewParam(m_L) = value;
  // The script receives a copy, so its later changes do not touch the native's value.
  return ++m_results;
}
