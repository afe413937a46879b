#include "engine/script/ScriptState.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "core/Object.h"
#include "script/vokScriptServer.h"

namespace vok::script {

namespace {

struct TagRecord {
  int ref = LUA_NOREF;
  // Address of the metatable: tables never move, so a tag test is one pointer compare.
  const void* table = nullptr;
};

// A shared function's registry reference, so that pushing it is one array read of the
// registry; the references belong to the open state.
struct SharedFunction {
  lua_CFunction fn = nullptr;
  int ref = LUA_NOREF;
};
constexpr int kSharedFunctions = 32;

// A call handle that passed the tag test, by the address of its block. Listed blocks are
// anchored in a table of the registry: while listed, a block cannot be collected and its
// address cannot come back as another userdata. A userdata never changes its metatable (no
// library that scripts reach can), so a listed block keeps its tag.
struct CallHandle {
  const void* block = nullptr;
  ScriptTag tag = TAG_NONE;
};
constexpr int kCallHandles = 16;

lua_State* s_state = nullptr;
vokScriptServer* s_server = nullptr;
TagRecord s_tags[TAG_COUNT];
SharedFunction s_shared[kSharedFunctions];
CallHandle s_callHandles[kCallHandles];
int s_callHandleAnchors = LUA_NOREF;
uint32_t s_serial = 0;

}  // namespace

void PushTagTable(lua_State* L, ScriptTag tag) { lua_rawgeti(L, LUA_REGISTRYINDEX, s_tags[tag].ref); }

lua_State* State() { return s_state; }

vokScriptServer* CurrentServer() { return s_server; }

uint32_t StateSerial() { return s_serial; }

void SetState(lua_State* L, vokScriptServer* server) {
  if (L != s_state) {
    for (SharedFunction& shared : s_shared) shared = SharedFunction();
    for (CallHandle& handle : s_callHandles) handle = CallHandle();
    s_callHandleAnchors = LUA_NOREF;
    ++s_serial;
  }
  s_state = L;
  s_server = server;
  if (!L) {
    for (TagRecord& record : s_tags) record = TagRecord();
  }
}

void NewTag(lua_State* L, ScriptTag tag) {
  lua_newtable(L);
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  s_tags[tag].table = lua_topointer(L, -1);
  s_tags[tag].ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

void SetTagMethod(lua_State* L, ScriptTag tag, const char* event, lua_CFunction fn) {
  PushTagTable(L, tag);
  lua_pushcfunction(L, fn);
  lua_setfield(L, -2, event);
  lua_pop(L, 1);
}

int AbsoluteIndex(lua_State* L, int index) {
  return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

void SetTag(lua_State* L, int index, ScriptTag tag) {
  index = AbsoluteIndex(L, index);
  PushTagTable(L, tag);
  lua_setmetatable(L, index);
}

ScriptTag TagOf(lua_State* L, int index) {
  if (!lua_getmetatable(L, index)) return TAG_NONE;
  const void* table = lua_topointer(L, -1);
  lua_pop(L, 1);
  for (int tag = 0; tag < TAG_COUNT; ++tag) {
    if (s_tags[tag].table == table) return static_cast<ScriptTag>(tag);
  }
  return TAG_NONE;
}

bool HasTag(lua_State* L, int index, ScriptTag tag) {
  if (!lua_getmetatable(L, index)) return false;
  const bool same = lua_topointer(L, -1) == s_tags[tag].table;
  lua_pop(L, 1);
  return same;
}

void PushUserTag(lua_State* L, void* value, ScriptTag tag) {
  *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = value;
  SetTag(L, -1, tag);
}

void* ToUserTag(lua_State* L, int index, ScriptTag tag) {
  if (lua_type(L, index) != LUA_TUSERDATA || !HasTag(L, index, tag)) return nullptr;
  return *static_cast<void**>(lua_touserdata(L, index));
}

namespace {

// Blocks are aligned to at least 8 bytes: the bits above the alignment pick the place.
CallHandle& CallHandlePlace(const void* block) {
  const auto bits = reinterpret_cast<uintptr_t>(block);
  return s_callHandles[((bits >> 3) ^ (bits >> 9)) & (kCallHandles - 1)];
}

// The full test of a handle not listed at its place; a handle that passes is anchored in
// place of the one listed there before. Nothing is listed when the stack has no room: the
// handle is then tested again next time.
[[gnu::noinline]] void* TestCallHandle(lua_State* L, int index, ScriptTag tag) {
  void* value = ToUserTag(L, index, tag);
  if (!value || !lua_checkstack(L, 2)) return value;
  index = AbsoluteIndex(L, index);
  void* block = lua_touserdata(L, index);
  CallHandle& place = CallHandlePlace(block);
  if (s_callHandleAnchors == LUA_NOREF) {
    lua_createtable(L, kCallHandles, 0);
    s_callHandleAnchors = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, s_callHandleAnchors);
  lua_pushvalue(L, index);
  lua_rawseti(L, -2, static_cast<int>(&place - s_callHandles) + 1);
  lua_pop(L, 1);
  place.block = block;
  place.tag = tag;
  return value;
}

}  // namespace

// A light userdata holding a listed block's address would pass as that handle too; scripts
// cannot make light userdata, and the handle's own value would be read anyway.
void* ToCallHandle(lua_State* L, int index, ScriptTag tag) {
  void* block = lua_touserdata(L, index);
  const CallHandle& place = CallHandlePlace(block);
  if (block && place.block == block && place.tag == tag) return *static_cast<void**>(block);
  return TestCallHandle(L, index, tag);
}

void PushObject(lua_State* L, Object* obj) {
  if (!obj) {
    lua_pushnil(L);
    return;
  }
  const int32_t ref = s_server ? s_server->GetObjectRef(obj) : 0;
  if (ref == 0) {
    lua_pushnil(L);
    return;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
}

bool ToObject(lua_State* L, int index, Object** obj) {
  *obj = nullptr;
  if (lua_type(L, index) != LUA_TTABLE || !HasTag(L, index, TAG_SCRIPT_INSTANCE)) return false;
  // Scripts may store anything at [0]; only the engine's handle counts.
  lua_rawgeti(L, index, 0);
  *obj = static_cast<Object*>(ToUserTag(L, -1, TAG_OBJECT_HANDLE));
  lua_pop(L, 1);
  return true;
}

namespace {

// The registry keyed by the function's address: the fallback once the table of references
// is full, and for a state that is not the open one.
void PushKeyedFunction(lua_State* L, lua_CFunction fn) {
  void* key = reinterpret_cast<void*>(fn);
  lua_pushlightuserdata(L, key);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  lua_pushcfunction(L, fn);
  lua_pushlightuserdata(L, key);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

}  // namespace

void PushSharedFunction(lua_State* L, lua_CFunction fn) {
  if (L != s_state) {
    PushKeyedFunction(L, fn);
    return;
  }
  for (SharedFunction& shared : s_shared) {
    if (shared.fn == fn) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, shared.ref);
      return;
    }
    if (!shared.fn) {
      lua_pushcfunction(L, fn);
      lua_pushvalue(L, -1);
      shared.ref = luaL_ref(L, LUA_REGISTRYINDEX);
      shared.fn = fn;
      return;
    }
  }
  PushKeyedFunction(L, fn);
}

int32_t StatusToCode(int status) {
  switch (status) {
    case 0: return SCRIPT_SUCCESS;
    case LUA_ERRRUN: return SCRIPT_RUNTIME_ERROR;
    case LUA_ERRSYNTAX: return SCRIPT_SYNTAX_ERROR;
    case LUA_ERRMEM: return SCRIPT_MEMORY_ERROR;
    default: return SCRIPT_UNKNOWN_ERROR;
  }
}

CStr NumberText(lua_Number value) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.16g", value);
  return CStr(text);
}

int32_t TruncToInt32(lua_Number value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<lua_Number>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<lua_Number>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t LegacyLength(lua_State* L, int index) {
  index = AbsoluteIndex(L, index);
  lua_pushliteral(L, "n");
  lua_rawget(L, index);
  const bool hasCount = lua_type(L, -1) == LUA_TNUMBER;
  const lua_Number count = lua_tonumber(L, -1);
  lua_pop(L, 1);
  if (hasCount) return TruncToInt32(count);
  lua_Number largest = 0;
  lua_pushnil(L);
  while (lua_next(L, index)) {
    lua_pop(L, 1);
    if (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) > largest) largest = lua_tonumber(L, -1);
  }
  return TruncToInt32(largest);
}

}  // namespace vok::script
