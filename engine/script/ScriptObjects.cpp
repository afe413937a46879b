/*
 * Gives engine objects and classes their Lua tables. An object table holds its handle at [0] and
 * its class table at [1]; a class table holds the class handle at [0] and tagged method handles
 * under their names. Both are kept in the registry and found again through m_scriptRef, where 0
 * means no table. RegisterObjectTags() has to run before a table is built, since tagging needs the
 * metatables.
 */
#include "engine/script/ScriptObjects.h"

#include "core/Object.h"
#include "engine/script/NativeCalls.h"
#include "engine/script/ScriptState.h"
#include "script/ScriptExport.h"
#include "script/vokScriptServer.h"

namespace vok::script {

namespace {

// A key the object table does not hold is looked up in its class table at [1]. Scripts can
// call this event themselves (gettagmethod), with any value.
int ObjectIndexTM(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Exactly the table and the key must remain: the class table is then slid under the key, and
  // lua_gettable replaces the key with the result.
  lua_settop(L, 2);
  lua_rawgeti(L, 1, 1);
  lua_insert(L, -2);
  lua_gettable(L, -2);
  return 1;
}

ScriptTag MethodTag(int32_t kind) {
  switch (kind) {
    case EXPORT_CONTEXT: return TAG_METHOD;
    case EXPORT_STACK: return TAG_NATIVE_METHOD;
    default: return TAG_NONE;
  }
}

// The record at [0] of a class table; null when a script has replaced it.
rtClass* ClassOfTable(lua_State* L, int index) {
  lua_rawgeti(L, index, 0);
  auto* cls = static_cast<rtClass*>(ToUserTag(L, -1, TAG_CLASS_HANDLE));
  lua_pop(L, 1);
  return cls;
}

void ForgetTable(lua_State* L, int index) {
  switch (TagOf(L, index)) {
    case TAG_SCRIPT_INSTANCE: {
      Object* obj = nullptr;
      // Only the engine's side is cleared; the registry entry stays, since the state is about to
      // close.
      if (ToObject(L, index, &obj) && obj) obj->m_scriptRef = 0;
      return;
    }
    case TAG_EXPORT_TABLE:
      if (rtClass* cls = ClassOfTable(L, index)) cls->m_scriptRef = 0;
      return;
    default: return;
  }
}

}  // namespace

void RegisterObjectTags(lua_State* L) {
  NewTag(L, TAG_SCRIPT_INSTANCE);
  NewTag(L, TAG_OBJECT_HANDLE);
  NewTag(L, TAG_CLASS_HANDLE);
  NewTag(L, TAG_EXPORT_TABLE);
  NewTag(L, TAG_METHOD);
  NewTag(L, TAG_NATIVE_METHOD);
  NewTag(L, TAG_NATIVE_GLOBAL);
  SetTagMethod(L, TAG_SCRIPT_INSTANCE, "__index", ObjectIndexTM);
  SetTagMethod(L, TAG_METHOD, "__call", CallContextMethod);
  SetTagMethod(L, TAG_NATIVE_METHOD, "__call", CallStackMethod);
  SetTagMethod(L, TAG_NATIVE_GLOBAL, "__call", CallGlobalNative);
}

void UnlinkDestroyedObject(Object* obj) {
  lua_State* L = State();
  if (!L || !obj || obj->m_scriptRef == 0) return;
  const int ref = obj->m_scriptRef;
  obj->m_scriptRef = 0;
  lua_checkstack(L, 2);
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  if (HasTag(L, -1, TAG_SCRIPT_INSTANCE)) {
    lua_rawgeti(L, -1, 0);
    // Scripts may keep the table alive after this, so the handle inside it is emptied and
    // ToObject() then yields a null object. The tag is checked first because a script can store
    // something else at [0].
    if (ToUserTag(L, -1, TAG_OBJECT_HANDLE)) *static_cast<void**>(lua_touserdata(L, -1)) = nullptr;
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

void ForgetScriptTables(lua_State* L) {
  lua_pushnil(L);
  while (lua_next(L, LUA_REGISTRYINDEX)) {
    if (lua_type(L, -1) == LUA_TTABLE) ForgetTable(L, lua_gettop(L));
    // The key stays on the stack, where the next lua_next needs it.
    lua_pop(L, 1);
  }
}

}  // namespace vok::script

using namespace vok::script;

int32_t vokScriptServer::GetObjectRef(Object* obj) {
  if (!m_initialised || !obj) return 0;
  // An object keeps one table while it is linked, so fields a script sets on it persist and two
  // pushes compare equal.
  if (obj->m_scriptRef != 0) return obj->m_scriptRef;
  lua_State* L = State();
  lua_newtable(L);
  SetTag(L, -1, TAG_SCRIPT_INSTANCE);
  PushUserTag(L, obj, TAG_OBJECT_HANDLE);
  lua_rawseti(L, -2, 0);
  rtClass* cls = obj->GetClass();
  if (cls->m_scriptRef == 0) BuildClassTable(cls);
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->m_scriptRef);
  lua_rawseti(L, -2, 1);
  obj->m_scriptRef = luaL_ref(L, LUA_REGISTRYINDEX);
  return obj->m_scriptRef;
}

int32_t vokScriptServer::BuildClassTable(rtClass* cls) {
  if (!m_initialised) return SCRIPT_NOT_INITIALISED;
  lua_State* L = State();
  lua_newtable(L);
  SetTag(L, -1, TAG_EXPORT_TABLE);
  PushUserTag(L, cls, TAG_CLASS_HANDLE);
  lua_rawseti(L, -2, 0);
  cls->m_scriptRef = luaL_ref(L, LUA_REGISTRYINDEX);
  // luaL_ref has popped the table, and FillClassMethods() writes into whatever is on top of the
  // stack, so it is fetched again.
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->m_scriptRef);
  FillClassMethods(cls);
  lua_pop(L, 1);
  return SCRIPT_SUCCESS;
}

// Ancestors first, so that a row of a derived class replaces an ancestor's row of its name.
void vokScriptServer::FillClassMethods(rtClass* cls) {
  if (!cls || !m_initialised) return;
  FillClassMethods(cls->m_fnGetParent ? cls->m_fnGetParent() : nullptr);
  if (!cls->m_exports) return;
  lua_State* L = State();
  for (const ExportRow* row = cls->m_exports; row->name; ++row) {
    const ScriptTag tag = MethodTag(row->kind);
    if (tag == TAG_NONE || !row->function) continue;
    // The tag chooses the call route: CallContextMethod for TAG_METHOD, CallStackMethod for
    // TAG_NATIVE_METHOD.
    PushUserTag(L, reinterpret_cast<void*>(row->function), tag);
    lua_setfield(L, -2, row->name);
  }
}
