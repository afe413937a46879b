#pragma once
// The tag functions of Lua 4.0 over 5.1 metatables: newtag, settag, tag, settagmethod,
// gettagmethod and copytagmethods.
//
// A tag is a number. 0 to 5 are 4.0's types (userdata, nil, number, string, table,
// function), 6 and 7 the 5.1 types boolean and thread. Every metatable a table or userdata
// can carry has a number from 8 up: the io library's file handles first, then the engine's
// tags in ScriptTag order, then those made by newtag (and any metatable a script set itself,
// numbered when tag first meets it).
//
// Events map onto metatable fields: "gettable" and "index" to __index, "settable" to
// __newindex, "function" to __call, "gc" to __gc (read only: 4.0 did not let scripts set
// it either), and "add", "sub", "mul", "div", "pow", "unm", "lt", "concat" to their
// arithmetic fields. The methods of nil, numbers, strings, functions and booleans live in
// 5.1's per-type metatables; "getglobal" and "setglobal" of tag(nil) live in the globals
// table's metatable. Tables and userdata without a tag of their own share no metatable in
// 5.1, so their default tags (and the thread tag) take no methods.

#include <lua.hpp>

namespace vok::script {

// Numbers the file-handle and engine tags and registers the globals. Runs after the
// engine's tags exist.
void OpenLua40Tags(lua_State* L);

// Keeps the globals' event methods when a script installs another globals table: the new
// table at index takes the current one's metatable unless it has its own.
void CarryGlobalEvents(lua_State* L, int index);

}  // namespace vok::script
