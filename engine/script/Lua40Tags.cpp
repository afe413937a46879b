/*
 * Gives scripts numbered tags and tag methods on top of metatables. Two registry tables link
 * numbers and metatables in both directions, and every function that takes a tag goes through them
 * or through the shared metatable of a basic type. Reading and setting a method both ask
 * PushHolder where the method lives; setting may create that place, while reading never does.
 * Events whose arguments differ between the two versions are stored inside a C wrapper, which is
 * taken off again when the method is read. OpenLua40Tags must run first, since it makes the
 * registry tables and restarts the counters.
 */
#include "engine/script/Lua40Tags.h"

#include <cstring>

#include "engine/script/ScriptState.h"

namespace vok::script {

namespace {

enum Tag40 {
  TAG40_USERDATA = 0,
  TAG40_NIL = 1,
  TAG40_NUMBER = 2,
  TAG40_STRING = 3,
  TAG40_TABLE = 4,
  TAG40_FUNCTION = 5,
  TAG40_BOOLEAN = 6,
  TAG40_THREAD = 7,
  TAG40_FIRST_NUMBERED = 8,
};

// Registry keys: number -> metatable, metatable -> number, and the string library's table
// (the string type's own __index, given back when a script clears its "gettable").
char s_tagTablesKey;
char s_tagNumbersKey;
char s_stringIndexKey;
// The next free number, and so also the limit below which CheckTag accepts a tag.
int s_nextTag = TAG40_FIRST_NUMBERED;
// Tags below this one are the io library's and the engine's: no settag with them.
int s_firstScriptTag = TAG40_FIRST_NUMBERED;

enum Wrap { WRAP_NONE, WRAP_UNM, WRAP_GETGLOBAL, WRAP_SETGLOBAL };

struct Event {
  const char* name;
  const char* field;
  Wrap wrap;
};

// "gettable" and "index" share one field, so setting either replaces the other. "getglobal" uses
// the same field name but in the globals' metatable, so it does not collide with them.
constexpr Event kEvents[] = {
    {"gettable", "__index", WRAP_NONE},    {"settable", "__newindex", WRAP_NONE},
    {"index", "__index", WRAP_NONE},       {"getglobal", "__index", WRAP_GETGLOBAL},
    {"setglobal", "__newindex", WRAP_SETGLOBAL}, {"add", "__add", WRAP_NONE},
    {"sub", "__sub", WRAP_NONE},           {"mul", "__mul", WRAP_NONE},
    {"div", "__div", WRAP_NONE},           {"pow", "__pow", WRAP_NONE},
    {"unm", "__unm", WRAP_UNM},            {"lt", "__lt", WRAP_NONE},
    {"concat", "__concat", WRAP_NONE},     {"gc", "__gc", WRAP_NONE},
    {"function", "__call", WRAP_NONE},
};

bool IsGlobalEvent(const Event& event) { return event.wrap == WRAP_GETGLOBAL || event.wrap == WRAP_SETGLOBAL; }

// The address of a static variable serves as the key, which no other code in the program can have
// by accident.
void PushRegistryTable(lua_State* L, char* key) {
  lua_pushlightuserdata(L, key);
  lua_rawget(L, LUA_REGISTRYINDEX);
}

void NewRegistryTable(lua_State* L, char* key) {
  lua_pushlightuserdata(L, key);
  lua_newtable(L);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

// Records the metatable in both directions and leaves the stack as it was. The registry's
// references are strong, so a numbered metatable stays alive and its number is never left without
// a table.
int NumberMetatable(lua_State* L, int index) {
  index = AbsoluteIndex(L, index);
  const int tag = s_nextTag++;
  PushRegistryTable(L, &s_tagTablesKey);
  lua_pushvalue(L, index);
  lua_rawseti(L, -2, tag);
  lua_pop(L, 1);
  PushRegistryTable(L, &s_tagNumbersKey);
  lua_pushvalue(L, index);
  lua_pushinteger(L, tag);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  return tag;
}

// The number of the metatable on top of the stack, numbering it when it has none yet; pops it.
int TagOfMetatable(lua_State* L) {
  PushRegistryTable(L, &s_tagNumbersKey);
  lua_pushvalue(L, -2);
  lua_rawget(L, -2);
  if (lua_isnumber(L, -1)) {
    const int tag = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 3);
    return tag;
  }
  // Two values go and the metatable stays, because it still has to be numbered.
  lua_pop(L, 2);
  const int tag = NumberMetatable(L, -1);
  lua_pop(L, 1);
  return tag;
}

// Asking for a tag can hand out a number, when the value carries a metatable not seen before.
// Light userdata falls to the default case and counts as plain userdata.
int TagOfValue(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNIL: return TAG40_NIL;
    case LUA_TNUMBER: return TAG40_NUMBER;
    case LUA_TSTRING: return TAG40_STRING;
    case LUA_TFUNCTION: return TAG40_FUNCTION;
    case LUA_TBOOLEAN: return TAG40_BOOLEAN;
    case LUA_TTHREAD: return TAG40_THREAD;
    case LUA_TTABLE:
    case LUA_TUSERDATA:
      if (!lua_getmetatable(L, index)) return lua_type(L, index) == LUA_TTABLE ? TAG40_TABLE : TAG40_USERDATA;
      return TagOfMetatable(L);
    default: return TAG40_USERDATA;
  }
}

// Reached only for tags without a place for methods, which are 0, 4 and 7, so the default case can
// only be the thread tag.
const char* TypeNameOfTag(int tag) {
  switch (tag) {
    case TAG40_USERDATA: return "userdata";
    case TAG40_TABLE: return "table";
    default: return "thread";
  }
}

int CheckTag(lua_State* L, int arg) {
  const int tag = luaL_checkint(L, arg);
  // Each number from 8 up to the limit has a metatable, so later code can fetch it without testing
  // for nil.
  if (tag < 0 || tag >= s_nextTag) luaL_error(L, "%d is not a valid tag", tag);
  return tag;
}

const Event& CheckEvent(lua_State* L, int arg) {
  const char* name = luaL_checkstring(L, arg);
  for (const Event& event : kEvents) {
    if (std::strcmp(event.name, name) == 0) return event;
  }
  luaL_error(L, "`%s' is not a valid event name", name);
  // Not reached, as luaL_error does not return; the function still needs a return here.
  return kEvents[0];
}

int TagGlobal(lua_State* L);

// A value of the basic type whose 5.1 metatable holds the tag's methods; false for the tags
// that have no shared metatable.
bool PushTypeSample(lua_State* L, int tag) {
  // In 5.1 all values of such a type share one metatable, so any value will do to reach it, and a
  // method set through it applies to the whole type.
  switch (tag) {
    case TAG40_NIL: lua_pushnil(L); return true;
    case TAG40_NUMBER: lua_pushnumber(L, 0); return true;
    case TAG40_STRING: lua_pushliteral(L, ""); return true;
    case TAG40_FUNCTION: lua_pushcfunction(L, TagGlobal); return true;
    case TAG40_BOOLEAN: lua_pushboolean(L, 0); return true;
    default: return false;
  }
}

// ABSENT means that a place could be made but was not asked for; REFUSED means that the tag can
// have none for this event.
enum class Holder { PUSHED, ABSENT, REFUSED };

// Pushes the metatable that holds the tag's methods (made when create is set and the type
// has none yet).
Holder PushMethodTable(lua_State* L, int tag, bool create) {
  if (tag >= TAG40_FIRST_NUMBERED) {
    PushRegistryTable(L, &s_tagTablesKey);
    lua_rawgeti(L, -1, tag);
    lua_remove(L, -2);
    return Holder::PUSHED;
  }
  if (!PushTypeSample(L, tag)) return Holder::REFUSED;
  if (lua_getmetatable(L, -1)) {
    lua_remove(L, -2);
    return Holder::PUSHED;
  }
  if (!create) {
    lua_pop(L, 1);
    return Holder::ABSENT;
  }
  lua_newtable(L);
  lua_pushvalue(L, -1);
  // The sample lies below the two copies of the table, at -3. Setting the metatable on it sets it
  // for the whole type, and the sample itself is then dropped.
  lua_setmetatable(L, -3);
  lua_remove(L, -2);
  return Holder::PUSHED;
}

Holder PushGlobalsMetatable(lua_State* L, bool create) {
  if (lua_getmetatable(L, LUA_GLOBALSINDEX)) return Holder::PUSHED;
  if (!create) return Holder::ABSENT;
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_setmetatable(L, LUA_GLOBALSINDEX);
  return Holder::PUSHED;
}

Holder PushHolder(lua_State* L, int tag, const Event& event, bool create) {
  if (!IsGlobalEvent(event)) return PushMethodTable(L, tag, create);
  return tag == TAG40_NIL ? PushGlobalsMetatable(L, create) : Holder::REFUSED;
}

// Every path raises an error, so SetMethod can rely on a metatable being on the stack after its
// check.
void RefuseChange(lua_State* L, int tag, const Event& event) {
  if (IsGlobalEvent(event)) luaL_error(L, "`%s' tag methods are kept only for tag(nil)", event.name);
  if (std::strcmp(event.name, "gc") == 0) luaL_error(L, "cannot set the `gc' tag method from Lua");
  luaL_error(L, "cannot change `%s' tag method for type `%s' with default tag", event.name, TypeNameOfTag(tag));
}

// 4.0 called "unm" with the operand and nil, "getglobal" with the name and the value (nil
// here), "setglobal" with the name, the old value (nil) and the new one.
int UnmEvent(lua_State* L) {
  // 5.1 passes the operand twice to __unm; the second copy is dropped and nil takes its place. The
  // stack goes from operand to function, operand, nil.
  lua_settop(L, 1);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_pushnil(L);
  lua_call(L, 2, 1);
  return 1;
}

// 5.1 calls this with the globals table and the name, and only when the name is not in the table
// itself, which is why the value passed on is nil. The function takes the table's slot.
int GetGlobalEvent(lua_State* L) {
  lua_settop(L, 2);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_replace(L, 1);
  lua_pushnil(L);
  lua_call(L, 2, 1);
  return 1;
}

// The stack goes from globals, name, value to function, name, nil, value. 5.1 stores nothing
// itself when __newindex is a function, so the script's function has to do it.
int SetGlobalEvent(lua_State* L) {
  lua_settop(L, 3);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_replace(L, 1);
  lua_pushnil(L);
  lua_insert(L, 3);
  lua_call(L, 3, 0);
  return 0;
}

lua_CFunction WrapperOf(Wrap wrap) {
  switch (wrap) {
    case WRAP_UNM: return UnmEvent;
    case WRAP_GETGLOBAL: return GetGlobalEvent;
    case WRAP_SETGLOBAL: return SetGlobalEvent;
    case WRAP_NONE: break;
  }
  return nullptr;
}

// Replaces a wrapper on top of the stack by the script's function inside it.
void Unwrap(lua_State* L) {
  if (!lua_iscfunction(L, -1)) return;
  const lua_CFunction fn = lua_tocfunction(L, -1);
  if (fn != UnmEvent && fn != GetGlobalEvent && fn != SetGlobalEvent) return;
  lua_getupvalue(L, -1, 1);
  lua_remove(L, -2);
}

// Pushes the tag's method for the event, or nil.
void PushMethod(lua_State* L, int tag, const Event& event) {
  if (PushHolder(L, tag, event, false) != Holder::PUSHED) {
    lua_pushnil(L);
    return;
  }
  lua_pushstring(L, event.field);
  lua_rawget(L, -2);
  lua_remove(L, -2);
  // A field may hold a table, as the string type's __index does; 4.0 methods are functions, so it
  // is shown as nil.
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  Unwrap(L);
}

// Sets the event to the function (or nil) at index. Set through lua_setfield, which also
// clears the table's cache of absent events; a raw set would leave a new event unseen.
void SetMethod(lua_State* L, int tag, const Event& event, int index) {
  // Made absolute first, because pushing the holder shifts relative indexes.
  index = AbsoluteIndex(L, index);
  if (PushHolder(L, tag, event, true) != Holder::PUSHED) RefuseChange(L, tag, event);
  const lua_CFunction wrapper = WrapperOf(event.wrap);
  // Clearing the field would take away calls such as ("x"):len(), so nil brings the string
  // library's table back.
  if (lua_isnil(L, index) && tag == TAG40_STRING && std::strcmp(event.field, "__index") == 0) {
    PushRegistryTable(L, &s_stringIndexKey);
  } else if (wrapper && !lua_isnil(L, index)) {
    lua_pushvalue(L, index);
    lua_pushcclosure(L, wrapper, 1);
  } else {
    lua_pushvalue(L, index);
  }
  lua_setfield(L, -2, event.field);
  lua_pop(L, 1);
}

bool CarriesEngineTag(lua_State* L, int index) {
  if (!lua_getmetatable(L, index)) return false;
  const int tag = TagOfMetatable(L);
  return tag < s_firstScriptTag;
}

int NewTagGlobal(lua_State* L) {
  lua_newtable(L);
  const int tag = NumberMetatable(L, -1);
  lua_pop(L, 1);
  lua_pushinteger(L, tag);
  return 1;
}

int SetTagGlobal(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const int tag = CheckTag(L, 2);
  // This also refuses the type tags 0 to 7, not only the numbered ones made at startup.
  if (tag < s_firstScriptTag) luaL_error(L, "tag %d was not created by `newtag'", tag);
  if (CarriesEngineTag(L, 1)) luaL_error(L, "cannot change the tag of an engine value");
  lua_settop(L, 1);
  // The metatable is shared by all tables with the tag, so a method set later also reaches tables
  // tagged earlier.
  PushMethodTable(L, tag, true);
  lua_setmetatable(L, 1);
  return 1;
}

int TagGlobal(lua_State* L) {
  luaL_checkany(L, 1);
  lua_pushinteger(L, TagOfValue(L, 1));
  return 1;
}

int SetTagMethodGlobal(lua_State* L) {
  const int tag = CheckTag(L, 1);
  const Event& event = CheckEvent(L, 2);
  // An explicit nil clears the method; a missing third argument is an error.
  luaL_argcheck(L, lua_isfunction(L, 3) || lua_isnil(L, 3), 3, "function or nil expected");
  lua_settop(L, 3);
  // Refused here, because a numbered tag has a metatable and SetMethod would accept the change.
  if (std::strcmp(event.name, "gc") == 0) RefuseChange(L, tag, event);
  // The old method is pushed before the change and is still on top afterwards, so it becomes the
  // result.
  PushMethod(L, tag, event);
  SetMethod(L, tag, event, 3);
  return 1;
}

int GetTagMethodGlobal(lua_State* L) {
  const int tag = CheckTag(L, 1);
  const Event& event = CheckEvent(L, 2);
  PushMethod(L, tag, event);
  return 1;
}

int CopyTagMethodsGlobal(lua_State* L) {
  const int to = CheckTag(L, 1);
  const int from = CheckTag(L, 2);
  for (const Event& event : kEvents) {
    // The global events have a place only under tag(nil), so for other targets they are skipped
    // instead of raising an error.
    if (std::strcmp(event.name, "gc") == 0 || (IsGlobalEvent(event) && to != TAG40_NIL)) continue;
    PushMethod(L, from, event);
    // A method missing in the source is copied as nil and so clears the target's.
    SetMethod(L, to, event, -1);
    lua_pop(L, 1);
  }
  lua_pushinteger(L, to);
  return 1;
}

void NumberTag(lua_State* L, ScriptTag tag) {
  PushTagTable(L, tag);
  NumberMetatable(L, -1);
  lua_pop(L, 1);
}

}  // namespace

void OpenLua40Tags(lua_State* L) {
  NewRegistryTable(L, &s_tagTablesKey);
  NewRegistryTable(L, &s_tagNumbersKey);
  s_nextTag = TAG40_FIRST_NUMBERED;
  luaL_getmetatable(L, LUA_FILEHANDLE);
  // With the io library open its handles take 8 and the engine's tags start at 9; without it they
  // start at 8.
  if (lua_istable(L, -1)) NumberMetatable(L, -1);
  lua_pop(L, 1);
  for (int tag = 0; tag < TAG_COUNT; ++tag) NumberTag(L, static_cast<ScriptTag>(tag));
  // Set after the last engine tag is numbered and before scripts can call newtag, so that it
  // divides the two groups.
  s_firstScriptTag = s_nextTag;

  // Taken now, while the global still names the library's table; a script may assign to it later.
  lua_pushlightuserdata(L, &s_stringIndexKey);
  lua_getglobal(L, "string");
  lua_rawset(L, LUA_REGISTRYINDEX);

  lua_register(L, "newtag", NewTagGlobal);
  lua_register(L, "settag", SetTagGlobal);
  lua_register(L, "tag", TagGlobal);
  lua_register(L, "settagmethod", SetTagMethodGlobal);
  lua_register(L, "gettagmethod", GetTagMethodGlobal);
  lua_register(L, "copytagmethods", CopyTagMethodsGlobal);
}

// Reads the globals table now in force, so it must be called before the new one is installed. The
// metatable is shared and not copied, so a later change to a global event acts on both tables.
void CarryGlobalEvents(lua_State* L, int index) {
  index = AbsoluteIndex(L, index);
  if (!lua_istable(L, index)) return;
  if (lua_getmetatable(L, index)) {
    lua_pop(L, 1);
    return;
  }
  if (!lua_getmetatable(L, LUA_GLOBALSINDEX)) return;
  lua_setmetatable(L, index);
}

}  // namespace vok::script
