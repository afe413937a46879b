#pragma once
// Process-wide state of the script engine: the Lua state, the server that opened it and the
// tags. A tag is a metatable kept in the registry; a value carries the tag when its
// metatable is that table. Every tag metatable is protected (__metatable), so scripts can
// neither read nor forge one.

#include <lua.hpp>

#include "core/stringvok.h"

class Object;
class vokScriptServer;
struct rtClass;

namespace vok::script {

enum ScriptTag {
  TAG_SCRIPT_INSTANCE,  // the table of an engine object
  TAG_OBJECT_HANDLE,    // userdata at [0] of an object table: the object's address
  TAG_CLASS_HANDLE,     // userdata at [0] of a class table: the class record's address
  TAG_EXPORT_TABLE,     // the table of a class
  TAG_METHOD,           // method handle of an export row of kind 0
  TAG_NATIVE_METHOD,    // method handle of an export row of kind 1
  TAG_NATIVE_GLOBAL,    // a registered global native
  TAG_LUA_VECTOR,       // a CVector value
  TAG_GAIPARAM,         // a GAIParam value
  TAG_COUNT,
  TAG_NONE = -1,
};

lua_State* State();
vokScriptServer* CurrentServer();
// Called by init after the state is open, and with nulls by Shutdown.
void SetState(lua_State* L, vokScriptServer* server);
// Changes whenever a state is opened or closed: a cache of registry references compares it
// before use (a new state may even have the old one's address).
uint32_t StateSerial();

// Makes the tag's metatable (protected, no events yet).
void NewTag(lua_State* L, ScriptTag tag);
void SetTagMethod(lua_State* L, ScriptTag tag, const char* event, lua_CFunction fn);
// Pushes the tag's metatable.
void PushTagTable(lua_State* L, ScriptTag tag);
// Gives the value at index the tag.
void SetTag(lua_State* L, int index, ScriptTag tag);
ScriptTag TagOf(lua_State* L, int index);
bool HasTag(lua_State* L, int index, ScriptTag tag);

// A userdata holding one address, carrying the tag.
void PushUserTag(lua_State* L, void* value, ScriptTag tag);
// The address held by a userdata of that tag, or null for any other value.
void* ToUserTag(lua_State* L, int index, ScriptTag tag);
// ToUserTag for the handles that scripts call (method handles and global natives): a handle
// that passed the test lately is known by its address, without asking for its metatable.
void* ToCallHandle(lua_State* L, int index, ScriptTag tag);

// The object's table (built on first use), or nil for null.
void PushObject(lua_State* L, Object* obj);
// For a value tagged TAG_SCRIPT_INSTANCE: true, with the object's address in obj (null when
// the object has been destroyed). False for any other value.
bool ToObject(lua_State* L, int index, Object** obj);

// Pushes the C function, made once per state and kept in the registry: pushing a new one
// every time would allocate a closure per call.
void PushSharedFunction(lua_State* L, lua_CFunction fn);

// The index as counted from the bottom of the stack (pseudo-indices stay as they are).
int AbsoluteIndex(lua_State* L, int index);

// The script-server code of a Lua status.
int32_t StatusToCode(int status);

// Numbers as 4.0 wrote them ("%.16g").
CStr NumberText(lua_Number value);
// Truncated toward zero and clamped to the int32 range; NaN gives 0.
int32_t TruncToInt32(lua_Number value);
// The length 4.0 gave a table: its field n when that is a number, else its largest numeric key.
int32_t LegacyLength(lua_State* L, int index);

}  // namespace vok::script
