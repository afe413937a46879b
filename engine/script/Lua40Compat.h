#pragma once
// The library globals of Lua 4.0 for scripts written for it, over the 5.1 libraries.
//
// Base: getn, tinsert, tremove, sort, foreach, foreachi, foreachvar, nextvar, call, dostring,
// dofile, error, assert, collectgarbage, gcinfo, rawgetglobal, rawsetglobal, rawgettable,
// rawsettable, getglobal, setglobal, globals and _ALERT, with 4.0's behaviour: the list
// functions take the size from the field n or the largest numeric key and keep n up to
// date; dostring and dofile report errors through _ERRORMESSAGE and return nil and the
// kind of error; error(message) adds no position. String: strlen, strsub, strlower,
// strupper, strrep, strbyte, strchar, format, strfind, gsub (a replacement function that
// gives no string replaces with nothing). Math: 4.0's names, with sin, cos, tan, asin,
// acos, atan and atan2 in degrees, mod and PI. The tag functions are Lua40Tags', the io and
// system functions Lua40Io's.

#include <lua.hpp>

namespace vok::script {

// Runs after the engine's globals and tags exist.
void OpenLua40Compat(lua_State* L);

}  // namespace vok::script
