/*
 * Gives a Lua 5.1 state the global functions of 4.0 in three ways: names that match a library
 * function are copied, those that behave differently get a C function here, and three wrap the
 * library function they hold as an upvalue. OpenLua40Compat installs them in that order, then adds
 * the tag and io functions. The list functions take their size from LegacyLength, and tinsert and
 * tremove write it back with SetN. dostring and dofile end in RunLoaded, which like call runs code
 * under ScriptErrorHandler.
 */
#include "engine/script/Lua40Compat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/script/Lua40Io.h"
#include "engine/script/Lua40SourceFilter.h"
#include "engine/script/Lua40Tags.h"
#include "engine/script/ScriptGlobals.h"
#include "engine/script/ScriptLibraries.h"
#include "engine/script/ScriptState.h"

namespace vok::script {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerDegree = kPi / 180.0;

// The index must count from the bottom of the stack, because two values are pushed before the
// write and would shift a negative one.
void SetN(lua_State* L, int index, int64_t n) {
  lua_pushliteral(L, "n");
  lua_pushinteger(L, static_cast<lua_Integer>(n));
  lua_rawset(L, index);
}

int GetNGlobal(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushinteger(L, LegacyLength(L, 1));
  return 1;
}

// A script can claim any n; the elements from low to high are moved one by one, so the
// span is bounded (4.0 would have run for ever) and kept within the index range.
constexpr int64_t kMaxShift = int64_t{1} << 24;

// Called before anything is moved, so a refused shift leaves the table as it was. High stays below
// the largest int, which keeps the callers' casts of i + 1 in range. A low above high passes,
// since then there is nothing to move.
void CheckShift(lua_State* L, const char* function, int64_t low, int64_t high) {
  if (high >= std::numeric_limits<int>::max() || low <= std::numeric_limits<int>::min() || high - low > kMaxShift) {
    luaL_error(L, "%s: cannot shift the elements %f to %f", function, static_cast<double>(low), static_cast<double>(high));
  }
}

int TInsert(lua_State* L) {
  const int value = lua_gettop(L);
  luaL_checktype(L, 1, LUA_TTABLE);
  const int64_t n = LegacyLength(L, 1);
  // tinsert(t, v) has two arguments and appends at n + 1; with three, the second is the position
  // and the last is the value.
  const int64_t pos = value == 2 ? n + 1 : luaL_checkint(L, 2);
  CheckShift(L, "tinsert", pos, n + 1);
  SetN(L, 1, n + 1);
  // Runs from the top down so that no element is overwritten before it is copied: with n = 3 and
  // pos = 2, slot 3 goes to 4, then 2 to 3, and slot 2 is free for the value.
  for (int64_t i = n; i >= pos; --i) {
    lua_rawgeti(L, 1, static_cast<int>(i));
    lua_rawseti(L, 1, static_cast<int>(i + 1));
  }
  lua_pushvalue(L, value);
  lua_rawseti(L, 1, static_cast<int>(pos));
  return 0;
}

int TRemove(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const int64_t n = LegacyLength(L, 1);
  const int64_t pos = luaL_optint(L, 2, static_cast<int>(n));
  // An empty list gives no result and its n is not written.
  if (n <= 0) return 0;
  CheckShift(L, "tremove", pos, n);
  lua_rawgeti(L, 1, static_cast<int>(pos));
  // The removed element stays on the stack as the result while the later ones move down from the
  // bottom: with n = 4 and pos = 2, slot 3 goes to 2, then 4 to 3, and slot 4 is cleared
  // afterwards.
  for (int64_t i = pos; i < n; ++i) {
    lua_rawgeti(L, 1, static_cast<int>(i + 1));
    lua_rawseti(L, 1, static_cast<int>(i));
  }
  SetN(L, 1, n - 1);
  lua_pushnil(L);
  lua_rawseti(L, 1, static_cast<int>(n));
  return 1;
}

int ForEachI(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  // The size is read once, so a callback that grows or shrinks the list does not change how many
  // indices are visited.
  const int n = LegacyLength(L, 1);
  for (int i = 1; i <= n; ++i) {
    lua_pushvalue(L, 2);
    lua_pushinteger(L, i);
    lua_rawgeti(L, 1, i);
    lua_call(L, 2, 1);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
  }
  return 0;
}

int ForEachVar(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_settop(L, 1);
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX)) {
    lua_pushvalue(L, 1);
    // The stack is function, key, value, function. The first -3 is the key, and since that push
    // raises the top, the second -3 is the value.
    lua_pushvalue(L, -3);
    lua_pushvalue(L, -3);
    lua_call(L, 2, 1);
    if (!lua_isnil(L, -1)) return 1;
    // Drops the nil result and the value but leaves the key, which lua_next needs to go on.
    lua_pop(L, 2);
  }
  return 0;
}

int NextVar(lua_State* L) {
  // A missing argument becomes nil, which makes lua_next start with the first global.
  lua_settop(L, 1);
  if (lua_next(L, LUA_GLOBALSINDEX)) return 2;
  lua_pushnil(L);
  return 1;
}

// The quicksort of the 5.1 table library, over 1..getn as 4.0 sorted.
bool SortLess(lua_State* L, int a, int b) {
  // Both indices must be relative to the top. They sink as the call is built, so a is read at a -
  // 1 once the function is pushed and b at b - 2 once a is pushed as well.
  if (lua_isnil(L, 2)) return lua_lessthan(L, a, b) != 0;
  lua_pushvalue(L, 2);
  lua_pushvalue(L, a - 1);
  lua_pushvalue(L, b - 2);
  lua_call(L, 2, 1);
  const bool less = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return less;
}

// Pops two values, the top one into slot i and the one below into slot j. After pushing t[l] and
// t[u], SetTwo(L, l, u) therefore swaps them.
void SetTwo(lua_State* L, int i, int j) {
  lua_rawseti(L, 1, i);
  lua_rawseti(L, 1, j);
}

// Sorts slots l to u. The lowest, middle and highest are put in order first, so that the ends stop
// the scans; the rest is then split around the middle value. Only the smaller side is sorted by
// recursion and the loop goes on with the larger, which keeps the depth near log2 of the size.
void SortPart(lua_State* L, int l, int u) {
  while (l < u) {
    lua_rawgeti(L, 1, l);
    lua_rawgeti(L, 1, u);
    if (SortLess(L, -1, -2)) {
      SetTwo(L, l, u);
    } else {
      lua_pop(L, 2);
    }
    if (u - l == 1) break;
    // Halving the distance keeps the result within int where l + u could overflow.
    int i = l + (u - l) / 2;
    lua_rawgeti(L, 1, i);
    lua_rawgeti(L, 1, l);
    if (SortLess(L, -2, -1)) {
      SetTwo(L, i, l);
    } else {
      lua_pop(L, 1);
      lua_rawgeti(L, 1, u);
      if (SortLess(L, -1, -2)) {
        SetTwo(L, i, u);
      } else {
        lua_pop(L, 2);
      }
    }
    if (u - l == 2) break;
    // One copy of the pivot stays on the stack for the comparisons while the other is swapped into
    // slot u - 1, which leaves l + 1 to u - 2 to be split.
    lua_rawgeti(L, 1, i);
    lua_pushvalue(L, -1);
    lua_rawgeti(L, 1, u - 1);
    SetTwo(L, i, u - 1);
    i = l;
    int j = u - 1;
    for (;;) {
      // Stops at a value not below the pivot, and the next loop at one not above it; both stay on
      // the stack for the swap. A consistent order stops inside the part, so an index outside it
      // means the order function contradicts itself.
      while (lua_rawgeti(L, 1, ++i), SortLess(L, -1, -2)) {
        if (i > u) luaL_error(L, "invalid order function for sorting");
        lua_pop(L, 1);
      }
      while (lua_rawgeti(L, 1, --j), SortLess(L, -3, -1)) {
        if (j < l) luaL_error(L, "invalid order function for sorting");
        lua_pop(L, 1);
      }
      if (j < i) {
        lua_pop(L, 3);
        break;
      }
      SetTwo(L, i, j);
    }
    // Slot i now holds the first value not below the pivot, so swapping it with slot u - 1 puts
    // the pivot in its final place.
    lua_rawgeti(L, 1, u - 1);
    lua_rawgeti(L, 1, i);
    SetTwo(L, u - 1, i);
    // Slots j to i become the smaller side and l to u the other. With l = 1, u = 10 and i = 4, 3
    // is less than 6, so the call sorts 1 to 3 and the loop goes on with 5 to 10.
    if (i - l < u - i) {
      j = l;
      i = i - 1;
      l = i + 2;
    } else {
      j = i + 1;
      i = u;
      u = j - 2;
    }
    SortPart(L, j, i);
  }
}

int Sort(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const int n = LegacyLength(L, 1);
  luaL_checkstack(L, 40, "");
  if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  // A missing order function becomes nil at index 2, which is what SortLess tests.
  lua_settop(L, 2);
  SortPart(L, 1, n);
  return 0;
}

const char* StatusName(int status) {
  switch (status) {
    case LUA_ERRRUN: return "run-time error";
    case LUA_ERRFILE: return "file error";
    case LUA_ERRSYNTAX: return "syntax error";
    case LUA_ERRMEM: return "memory error";
    default: return "error in error handling";
  }
}

// Runs the chunk that loading left on top (status 0), or reports why it did not load. The
// chunk's results, or a non-nil value when it gave none; nil and the kind of error otherwise.
int RunLoaded(lua_State* L, int status) {
  // The stack height below the chunk or the message. The handler is slipped in at base + 1, so
  // results start at base + 2: with a base of 2 and a top of 6 there are three.
  const int base = lua_gettop(L) - 1;
  if (status == 0) {
    PushSharedFunction(L, ScriptErrorHandler);
    lua_insert(L, -2);
    status = lua_pcall(L, 0, LUA_MULTRET, base + 1);
    if (status == 0) {
      const int results = lua_gettop(L) - base - 1;
      if (results > 0) return results;
      // A null light userdata is still not nil, so a script that tests the result sees success.
      lua_pushlightuserdata(L, nullptr);
      return 1;
    }
  } else if (status == LUA_ERRSYNTAX) {
    // A chunk that does not compile never runs under the handler, so its message is reported here.
    // A file that cannot be read is not reported, only returned as "file error".
    ReportScriptError(L, lua_tostring(L, -1));
  }
  lua_settop(L, base);
  lua_pushnil(L);
  lua_pushstring(L, StatusName(status));
  return 2;
}

int DoString(lua_State* L) {
  size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  const char* chunkName = luaL_optstring(L, 2, text);
  // The text and the name stay on the stack, which keeps their pointers valid while the chunk is
  // loaded.
  lua_settop(L, 2);
  return RunLoaded(L, LoadScriptChunk(L, text, size, chunkName));
}

int DoFile(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  lua_settop(L, 1);
  return RunLoaded(L, LoadScriptFile(L, name));
}

// call(f, args [, mode [, handler]]): always protected; "x" in mode returns nil on an error,
// otherwise the error goes on without a second report. A handler given (even nil) is
// _ERRORMESSAGE while f runs.
int Call(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  const bool quiet = std::strchr(luaL_optstring(L, 3, ""), 'x') != nullptr;
  const bool hasHandler = !lua_isnone(L, 4);
  const int n = std::max(LegacyLength(L, 2), 0);
  lua_settop(L, 4);
  if (hasHandler) {
    lua_getglobal(L, "_ERRORMESSAGE");
    lua_pushvalue(L, 4);
    lua_setglobal(L, "_ERRORMESSAGE");
  }
  // It is 5 with a handler, as the old _ERRORMESSAGE is kept in slot 5, and 4 without one. The
  // error handler sits at base + 1 and the results above it.
  const int base = lua_gettop(L);
  PushSharedFunction(L, ScriptErrorHandler);
  lua_pushvalue(L, 1);
  luaL_checkstack(L, n, "too many arguments");
  for (int i = 1; i <= n; ++i) lua_rawgeti(L, 2, i);
  const int status = lua_pcall(L, n, LUA_MULTRET, base + 1);
  // Put back before the status is looked at, so the old handler returns after success and failure
  // alike.
  if (hasHandler) {
    lua_pushvalue(L, 5);
    lua_setglobal(L, "_ERRORMESSAGE");
  }
  if (status == 0) return lua_gettop(L) - base - 1;
  // This nil is the quiet result or, without "x", the value of the error raised next, so the
  // message itself is not passed up.
  lua_pushnil(L);
  if (quiet) return 1;
  return lua_error(L);
}

// error(message) raises the message as it stands; with a level it is 5.1's error.
int Error(lua_State* L) {
  if (lua_gettop(L) >= 2) {
    const int level = luaL_optint(L, 2, 1);
    lua_settop(L, 1);
    // Only strings and numbers can take a position in front; other values are raised unchanged.
    if (lua_isstring(L, 1) && level > 0) {
      luaL_where(L, level);
      lua_pushvalue(L, 1);
      lua_concat(L, 2);
    }
    return lua_error(L);
  }
  lua_settop(L, 1);
  return lua_error(L);
}

int Assert(lua_State* L) {
  luaL_checkany(L, 1);
  // Returns every argument, so assert can be wrapped around a call without losing its results.
  if (lua_toboolean(L, 1)) return lua_gettop(L);
  lua_pushfstring(L, "assertion failed!  %s", luaL_optstring(L, 2, ""));
  return lua_error(L);
}

// collectgarbage(limit) collects when more than limit Kbytes are in use; 5.1's options pass on.
int CollectGarbage(lua_State* L) {
  if (lua_type(L, 1) == LUA_TSTRING) {
    const int count = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, count, LUA_MULTRET);
    return lua_gettop(L);
  }
  const lua_Number limit = luaL_optnumber(L, 1, 0);
  // The default limit of 0 is never above the use, so a call without arguments always collects.
  if (limit <= lua_gc(L, LUA_GCCOUNT, 0)) lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}

// Kbytes in use, and the use at which the next cycle starts (the collector's pause).
int GcInfo(lua_State* L) {
  const int count = lua_gc(L, LUA_GCCOUNT, 0);
  // The pause can be read only by setting it, so 200 goes in for a moment and the old value is put
  // back. With 1000 Kbytes in use and a pause of 200, the second result is 1000 * 200 / 100 =
  // 2000.
  const int pause = lua_gc(L, LUA_GCSETPAUSE, 200);
  lua_gc(L, LUA_GCSETPAUSE, pause);
  lua_pushinteger(L, count);
  lua_pushinteger(L, static_cast<lua_Integer>(count) * pause / 100);
  return 2;
}

// Raw access passes by a metatable on the globals table, whereas GetGlobal and SetGlobal go
// through it.
int RawGetGlobal(lua_State* L) {
  luaL_checkstring(L, 1);
  lua_settop(L, 1);
  lua_rawget(L, LUA_GLOBALSINDEX);
  return 1;
}

int RawSetGlobal(lua_State* L) {
  luaL_checkstring(L, 1);
  // A missing value becomes nil, so naming only the global clears it.
  lua_settop(L, 2);
  lua_rawset(L, LUA_GLOBALSINDEX);
  return 0;
}

int GetGlobal(lua_State* L) {
  luaL_checkstring(L, 1);
  lua_settop(L, 1);
  lua_gettable(L, LUA_GLOBALSINDEX);
  return 1;
}

int SetGlobal(lua_State* L) {
  luaL_checkstring(L, 1);
  lua_settop(L, 2);
  lua_settable(L, LUA_GLOBALSINDEX);
  return 0;
}

// The rewritten generic for calls the helper as a global: a new globals table gets it too.
void CarryTableForHelper(lua_State* L, int index) {
  lua_pushstring(L, kTableForHelper);
  lua_rawget(L, index);
  const bool present = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (present) return;
  lua_pushstring(L, kTableForHelper);
  // The lookup uses up the copy of the name; the first one stays below as the key for the write.
  lua_pushvalue(L, -1);
  lua_rawget(L, LUA_GLOBALSINDEX);
  lua_rawset(L, index);
}

// globals([t]): the globals table; with t, t becomes the globals of the thread and of the
// calling function, and the old table is returned. Functions made before keep theirs.
int Globals(lua_State* L) {
  if (lua_isnone(L, 1)) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    return 1;
  }
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  // The old table waits in slot 2 as the result. CarryTableForHelper reads the helper from the
  // current globals, so it too has to run before they are replaced.
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  CarryGlobalEvents(L, 1);
  CarryTableForHelper(L, 1);
  lua_pushvalue(L, 1);
  lua_replace(L, LUA_GLOBALSINDEX);
  lua_Debug ar;
  // Level 1 is the function that called globals. Its environment is changed only if it is a Lua
  // function.
  if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "f", &ar) && !lua_iscfunction(L, -1)) {
    lua_pushvalue(L, 1);
    lua_setfenv(L, -2);
  }
  lua_settop(L, 2);
  return 1;
}

int Alert(lua_State* L) {
  VOK_LOG(LOG_WARN, CStr(luaL_checkstring(L, 1)));
  return 0;
}

// The generic for's helper (Lua40SourceFilter): a lone table without __call iterates as
// 4.0's "for k, v in t"; anything else passes on unchanged.
int TableFor(lua_State* L) {
  const int count = lua_gettop(L);
  if (count != 1 || lua_type(L, 1) != LUA_TTABLE) return count;
  if (luaL_getmetafield(L, 1, "__call")) {
    lua_pop(L, 1);
    return 1;
  }
  // Returns next, the table and nil, the three values with which a 5.1 generic for walks a table.
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_pushnil(L);
  return 3;
}

// A replacement function's result counts when it is a string (or number); else nothing.
int GsubReplacement(lua_State* L) {
  const int count = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, count, 1);
  // The 5.1 gsub would keep the matched text on nil or false and raise an error on a table; the
  // empty string replaces with nothing in these cases.
  if (!lua_isstring(L, -1)) lua_pushliteral(L, "");
  return 1;
}

int Gsub(lua_State* L) {
  // Only a function is wrapped; a replacement string or table reaches the library as given.
  if (lua_isfunction(L, 3)) {
    lua_pushvalue(L, 3);
    lua_pushcclosure(L, GsubReplacement, 1);
    lua_replace(L, 3);
  }
  const int count = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, count, LUA_MULTRET);
  return lua_gettop(L);
}

// With the function as a template argument each instance is a plain lua_CFunction that fits the
// table below. sin(90) becomes Sine(90 * pi / 180), which is 1.
template <double (*F)(double)>
int DegreesIn(lua_State* L) {
  lua_pushnumber(L, F(luaL_checknumber(L, 1) * kRadiansPerDegree));
  return 1;
}

// The way back: asin(1) is pi / 2 in radians, and divided by pi / 180 it gives 90.
template <double (*F)(double)>
int DegreesOut(lua_State* L) {
  lua_pushnumber(L, F(luaL_checknumber(L, 1)) / kRadiansPerDegree);
  return 1;
}

double Sine(double x) { return std::sin(x); }
double Cosine(double x) { return std::cos(x); }
double Tangent(double x) { return std::tan(x); }
double ArcSine(double x) { return std::asin(x); }
double ArcCosine(double x) { return std::acos(x); }
double ArcTangent(double x) { return std::atan(x); }

int ArcTangent2(lua_State* L) {
  lua_pushnumber(L, std::atan2(luaL_checknumber(L, 1), luaL_checknumber(L, 2)) / kRadiansPerDegree);
  return 1;
}

struct Alias {
  const char* global;
  const char* library;
  const char* field;
};

constexpr Alias kAliases[] = {
    {"foreach", "table", "foreach"},   {"rawgettable", "_G", "rawget"},  {"rawsettable", "_G", "rawset"},
    {"strlen", "string", "len"},       {"strsub", "string", "sub"},      {"strlower", "string", "lower"},
    {"strupper", "string", "upper"},   {"strrep", "string", "rep"},      {"strbyte", "string", "byte"},
    {"strchar", "string", "char"},     {"format", "string", "format"},   {"strfind", "string", "find"},
    {"abs", "math", "abs"},            {"ceil", "math", "ceil"},         {"floor", "math", "floor"},
    {"sqrt", "math", "sqrt"},          {"exp", "math", "exp"},           {"log", "math", "log"},
    {"log10", "math", "log10"},        {"min", "math", "min"},           {"max", "math", "max"},
    {"frexp", "math", "frexp"},        {"ldexp", "math", "ldexp"},       {"deg", "math", "deg"},
    {"rad", "math", "rad"},            {"mod", "math", "fmod"},          {"random", "math", "random"},
    {"randomseed", "math", "randomseed"},
};

constexpr luaL_Reg kFunctions[] = {
    {"getn", GetNGlobal},
    {"tinsert", TInsert},
    {"tremove", TRemove},
    {"sort", Sort},
    {"foreachi", ForEachI},
    {"foreachvar", ForEachVar},
    {"nextvar", NextVar},
    {"call", Call},
    {"dostring", DoString},
    {"dofile", DoFile},
    {"error", Error},
    {"assert", Assert},
    {"gcinfo", GcInfo},
    {"rawgetglobal", RawGetGlobal},
    {"rawsetglobal", RawSetGlobal},
    {"getglobal", GetGlobal},
    {"setglobal", SetGlobal},
    {"globals", Globals},
    {"_ALERT", Alert},
    {"sin", DegreesIn<Sine>},
    {"cos", DegreesIn<Cosine>},
    {"tan", DegreesIn<Tangent>},
    {"asin", DegreesOut<ArcSine>},
    {"acos", DegreesOut<ArcCosine>},
    {"atan", DegreesOut<ArcTangent>},
    {"atan2", ArcTangent2},
};

// The global set to fn with the library function as its one upvalue.
void SetWrapper(lua_State* L, const char* global, const char* library, const char* field, lua_CFunction fn) {
  // The library function is read before the global is set, so collectgarbage can wrap the function
  // of its own name.
  lua_getglobal(L, library);
  lua_getfield(L, -1, field);
  lua_pushcclosure(L, fn, 1);
  lua_setglobal(L, global);
  lua_pop(L, 1);
}

}  // namespace

void OpenLua40Compat(lua_State* L) {
  for (const Alias& alias : kAliases) {
    lua_getglobal(L, alias.library);
    lua_getfield(L, -1, alias.field);
    lua_setglobal(L, alias.global);
    lua_pop(L, 1);
  }
  // error, assert and dofile are also names of the 5.1 base library, and these versions take their
  // place.
  for (const luaL_Reg& fn : kFunctions) lua_register(L, fn.name, fn.func);
  SetWrapper(L, "collectgarbage", "_G", "collectgarbage", CollectGarbage);
  SetWrapper(L, "gsub", "string", "gsub", Gsub);
  SetWrapper(L, kTableForHelper, "_G", "next", TableFor);
  lua_pushnumber(L, kPi);
  lua_setglobal(L, "PI");
  OpenLua40Tags(L);
  OpenLua40Io(L);
}

}  // namespace vok::script
