/*
 * Builds the file and system functions of 4.0 on the 5.1 io library and C streams. Reading and
 * writing use a handle given as the first argument, or else the one in _INPUT or _OUTPUT, which
 * readfrom, writeto and appendto switch. Files are opened through the io.open kept in the
 * registry, so OpenLua40Io has to guard the file functions before it saves them. PushResult turns
 * success or errno into the results a script sees.
 */
#include "engine/script/Lua40Io.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/script/SandboxPaths.h"
#include "engine/script/ScriptState.h"

namespace vok::script {

namespace {

// Registry table with the library values the functions use, so that a script replacing the
// io table does not change them: "open", "stdin", "stdout".
char s_ioKey;

// The address of s_ioKey is the registry key, so no string key can clash with it.
void PushIo(lua_State* L, const char* field) {
  lua_pushlightuserdata(L, &s_ioKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_getfield(L, -1, field);
  lua_remove(L, -2);
}

bool IsFileHandle(lua_State* L, int index) {
  index = AbsoluteIndex(L, index);
  // lua_getmetatable pushes nothing when it fails, so this early return leaves the stack as it
  // was. A closed handle still passes the test.
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return false;
  luaL_getmetatable(L, LUA_FILEHANDLE);
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

// The io library sets the pointer to null when it closes a handle, so the userdata outlives its
// file and has to be checked before use.
FILE* CheckOpenFile(lua_State* L, int index) {
  auto** file = static_cast<FILE**>(luaL_checkudata(L, index, LUA_FILEHANDLE));
  if (!*file) luaL_error(L, "attempt to use a closed file");
  return *file;
}

FILE* DefaultFile(lua_State* L, const char* global) {
  lua_getglobal(L, global);
  if (!IsFileHandle(L, -1)) luaL_error(L, "global `%s' is not a valid file handle", global);
  FILE* file = CheckOpenFile(L, -1);
  // The global still holds the handle, which keeps the file from being collected after the pop.
  lua_pop(L, 1);
  return file;
}

// The file given as argument 1 (then *first is 2), or the default one.
FILE* ChosenFile(lua_State* L, const char* global, int* first) {
  if (IsFileHandle(L, 1)) {
    *first = 2;
    return CheckOpenFile(L, 1);
  }
  *first = 1;
  return DefaultFile(L, global);
}

// 4.0's result of an operation: a non-nil value, or nil, the system's message and number.
int PushResult(lua_State* L, bool ok) {
  if (ok) {
    lua_pushlightuserdata(L, nullptr);
    return 1;
  }
  // Copied first, because later calls may change errno.
  const int error = errno;
  lua_pushnil(L);
  lua_pushstring(L, std::strerror(error));
  lua_pushinteger(L, error);
  return 3;
}

void RefuseCommand(lua_State* L, const char* function, const char* name) {
  // In 4.0 a leading | in a file name meant a command to pipe to or from.
  if (name[0] == '|') luaL_error(L, "%s: scripts may not start commands (\"%s\")", function, name);
}

bool IsStandard(FILE* file) { return file == stdin || file == stdout || file == stderr; }

// Closes the handle at index through its own close method, unless it is a standard one.
int CloseHandle(lua_State* L, int index) {
  index = AbsoluteIndex(L, index);
  // A standard stream stays open, yet the script is told that closing worked.
  if (IsStandard(CheckOpenFile(L, index))) return PushResult(L, true);
  lua_getfield(L, index, "close");
  lua_pushvalue(L, index);
  // The results are cut to two, so a failed close gives nil and the message without the error
  // number.
  lua_call(L, 1, 2);
  if (lua_toboolean(L, -2)) {
    lua_pop(L, 2);
    return PushResult(L, true);
  }
  return 2;
}

bool ReadLine(lua_State* L, FILE* file) {
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  for (;;) {
    char* part = luaL_prepbuffer(&buffer);
    if (!std::fgets(part, LUAL_BUFFERSIZE, file)) {
      // At the end of the file the text gathered so far counts if there is any, so a last line
      // without a newline is still returned.
      luaL_pushresult(&buffer);
      return lua_objlen(L, -1) > 0;
    }
    const size_t length = std::strlen(part);
    // No newline at the end means the line was longer than the buffer, or the file ended; the part
    // is kept and reading goes on.
    if (length == 0 || part[length - 1] != '\n') {
      luaL_addsize(&buffer, length);
      continue;
    }
    luaL_addsize(&buffer, length - 1);
    luaL_pushresult(&buffer);
    return true;
  }
}

bool ReadChars(lua_State* L, FILE* file, size_t count) {
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  size_t total = 0;
  while (total < count) {
    char* part = luaL_prepbuffer(&buffer);
    // The count can be the largest size_t, for "*a", so each step asks for one buffer at most and
    // a short read ends the loop.
    const size_t wanted = count - total < LUAL_BUFFERSIZE ? count - total : LUAL_BUFFERSIZE;
    const size_t got = std::fread(part, 1, wanted, file);
    luaL_addsize(&buffer, got);
    total += got;
    if (got < wanted) break;
  }
  luaL_pushresult(&buffer);
  // A count of 0 succeeds with an empty string even at the end of the file; any other count fails
  // when nothing was read.
  return total > 0 || count == 0;
}

bool ReadNumber(lua_State* L, FILE* file) {
  lua_Number value = 0;
  if (std::fscanf(file, LUA_NUMBER_SCAN, &value) == 1) {
    lua_pushnumber(L, value);
    return true;
  }
  // Read pops one value for a failed format, so a failure has to push one too.
  lua_pushnil(L);
  return false;
}

// A word: the characters up to the next white space, after skipping white space.
bool ReadWord(lua_State* L, FILE* file) {
  int c = std::fgetc(file);
  while (c != EOF && std::isspace(c)) c = std::fgetc(file);
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  size_t length = 0;
  while (c != EOF && !std::isspace(c)) {
    luaL_addchar(&buffer, static_cast<char>(c));
    ++length;
    c = std::fgetc(file);
  }
  // The white space that ended the word goes back, so a "*l" after it still reads up to the
  // newline of the same line.
  if (c != EOF) std::ungetc(c, file);
  luaL_pushresult(&buffer);
  return length > 0;
}

bool ReadFormat(lua_State* L, FILE* file, int arg) {
  if (lua_type(L, arg) == LUA_TNUMBER) {
    const lua_Number count = lua_tonumber(L, arg);
    // A negative count reads as 0, since casting it to size_t would not give a usable size.
    return ReadChars(L, file, count > 0 ? static_cast<size_t>(count) : 0);
  }
  const char* format = luaL_checkstring(L, arg);
  if (format[0] != '*') luaL_error(L, "read patterns are deprecated");
  // Only the character after the star is looked at, so "*line" reads as "*l".
  switch (format[1]) {
    case 'n': return ReadNumber(L, file);
    case 'l': return ReadLine(L, file);
    // Succeeds even with nothing left, and the value is then an empty string.
    case 'a': ReadChars(L, file, static_cast<size_t>(-1)); return true;
    case 'w': return ReadWord(L, file);
    default: luaL_argerror(L, arg, "invalid format"); return false;
  }
}

// read([file,] formats...): one value for each format read, stopping at the first that fails.
int Read(lua_State* L) {
  int first = 1;
  FILE* file = ChosenFile(L, "_INPUT", &first);
  if (first > lua_gettop(L)) lua_pushliteral(L, "*l");
  const int last = lua_gettop(L);
  luaL_checkstack(L, last - first + 1 + LUA_MINSTACK, "too many arguments");
  int results = 0;
  for (int arg = first; arg <= last; ++arg) {
    if (!ReadFormat(L, file, arg)) {
      // Drops the value of the failed format, so only the earlier ones are returned.
      lua_pop(L, 1);
      break;
    }
    ++results;
  }
  return results;
}

int Write(lua_State* L) {
  int arg = 1;
  FILE* file = ChosenFile(L, "_OUTPUT", &arg);
  bool ok = true;
  for (const int last = lua_gettop(L); arg <= last; ++arg) {
    if (lua_type(L, arg) == LUA_TNUMBER) {
      // The write stands to the left of &&, so later arguments are still written after a failure
      // while ok stays false.
      ok = std::fputs(NumberText(lua_tonumber(L, arg)).c_str(), file) >= 0 && ok;
      continue;
    }
    size_t length = 0;
    const char* text = luaL_checklstring(L, arg, &length);
    ok = std::fwrite(text, 1, length, file) == length && ok;
  }
  return PushResult(L, ok);
}

int OpenFile(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  // The mode is required here, though io.open would take "r" by default.
  luaL_checkstring(L, 2);
  RefuseCommand(L, "openfile", name);
  lua_settop(L, 2);
  PushIo(L, "open");
  lua_insert(L, 1);
  lua_call(L, 2, LUA_MULTRET);
  return lua_gettop(L);
}

int CloseFile(lua_State* L) { return CloseHandle(L, 1); }

// readfrom, writeto, appendto: no name goes back to the standard file (closing the current
// one), a handle becomes the default, a name is opened and becomes the default.
int Redirect(lua_State* L, const char* function, const char* global, const char* standard, const char* mode) {
  // appendto has no standard file, so without an argument it ends at luaL_checkstring below, which
  // raises an error.
  if (lua_isnoneornil(L, 1) && standard) {
    lua_getglobal(L, global);
    // A default that is already closed holds a null pointer and is skipped, because CloseHandle
    // would raise an error on it.
    if (IsFileHandle(L, -1) && *static_cast<FILE**>(lua_touserdata(L, -1))) CloseHandle(L, -1);
    PushIo(L, standard);
  } else if (IsFileHandle(L, 1)) {
    lua_pushvalue(L, 1);
  } else {
    const char* name = luaL_checkstring(L, 1);
    RefuseCommand(L, function, name);
    const int top = lua_gettop(L);
    PushIo(L, "open");
    lua_pushvalue(L, 1);
    lua_pushstring(L, mode);
    lua_call(L, 2, LUA_MULTRET);
    // A nil first result means the file did not open: the results of io.open are passed on and the
    // default stays as it was.
    if (lua_isnil(L, top + 1)) return lua_gettop(L) - top;
    lua_settop(L, top + 1);
  }
  // lua_setglobal takes the copy, and the handle below it is the result.
  lua_pushvalue(L, -1);
  lua_setglobal(L, global);
  return 1;
}

int ReadFrom(lua_State* L) { return Redirect(L, "readfrom", "_INPUT", "stdin", "r"); }
int WriteTo(lua_State* L) { return Redirect(L, "writeto", "_OUTPUT", "stdout", "w"); }
int AppendTo(lua_State* L) { return Redirect(L, "appendto", "_OUTPUT", nullptr, "a"); }

int Seek(lua_State* L) {
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  static const char* const kNames[] = {"set", "cur", "end", nullptr};
  FILE* file = CheckOpenFile(L, 1);
  // The option's position in kNames picks the entry of kWhence, so both must keep the same order.
  // With the defaults "cur" and 0, seek(f) only reports the position.
  const int whence = luaL_checkoption(L, 2, "cur", kNames);
  const long offset = luaL_optlong(L, 3, 0);
  if (std::fseek(file, offset, kWhence[whence]) != 0) return PushResult(L, false);
  lua_pushnumber(L, static_cast<lua_Number>(std::ftell(file)));
  return 1;
}

int Flush(lua_State* L) {
  FILE* file = lua_isnoneornil(L, 1) ? DefaultFile(L, "_OUTPUT") : CheckOpenFile(L, 1);
  return PushResult(L, std::fflush(file) == 0);
}

int SetLocale(lua_State* L) {
  static const char* const kCategories[] = {"all", "collate", "ctype", "monetary", "numeric", "time", nullptr};
  const char* locale = luaL_checkstring(L, 1);
  luaL_checkoption(L, 2, "all", kCategories);
  // The program's locale is never changed: "C" is answered as if set and other names with nil,
  // while the category is only checked for a known name.
  if (std::strcmp(locale, "C") == 0) {
    lua_pushliteral(L, "C");
  } else {
    lua_pushnil(L);
  }
  return 1;
}

int Execute(lua_State* L) { return luaL_error(L, "execute: scripts may not start commands"); }
int Exit(lua_State* L) { return luaL_error(L, "exit: scripts may not end the program"); }

constexpr luaL_Reg kFunctions[] = {
    {"openfile", OpenFile}, {"closefile", CloseFile}, {"readfrom", ReadFrom}, {"writeto", WriteTo},
    {"appendto", AppendTo}, {"read", Read},           {"write", Write},       {"seek", Seek},
    {"flush", Flush},       {"setlocale", SetLocale}, {"execute", Execute},   {"exit", Exit},
};

constexpr const char* kSystemFunctions[] = {"date", "clock", "getenv", "remove", "rename", "tmpname"};

void SaveIoValues(lua_State* L) {
  lua_pushlightuserdata(L, &s_ioKey);
  lua_newtable(L);
  lua_getglobal(L, "io");
  for (const char* field : {"open", "stdin", "stdout"}) {
    lua_getfield(L, -1, field);
    // The stack is new table, io, value, so -3 is the new table.
    lua_setfield(L, -3, field);
  }
  lua_pop(L, 1);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

// _INPUT and _OUTPUT start as the same handles as _STDIN and _STDOUT; Redirect later changes only
// the first two.
void SetStandardGlobals(lua_State* L) {
  const struct {
    const char* global;
    const char* field;
  } kStandard[] = {{"_STDIN", "stdin"}, {"_STDOUT", "stdout"}, {"_STDERR", "stderr"}, {"_INPUT", "stdin"}, {"_OUTPUT", "stdout"}};
  lua_getglobal(L, "io");
  for (const auto& standard : kStandard) {
    lua_getfield(L, -1, standard.field);
    lua_setglobal(L, standard.global);
  }
  lua_pop(L, 1);
}

// The os library is opened only to take its harmless functions; its table is dropped.
void TakeSystemFunctions(lua_State* L) {
  lua_pushcfunction(L, luaopen_os);
  lua_pushstring(L, LUA_OSLIBNAME);
  lua_call(L, 1, 1);
  for (const char* name : kSystemFunctions) {
    lua_getfield(L, -1, name);
    lua_setglobal(L, name);
  }
  lua_pop(L, 1);
  // Opening the library also sets its global, which is cleared once the functions have been
  // copied.
  lua_pushnil(L);
  lua_setglobal(L, LUA_OSLIBNAME);
}

}  // namespace

// The file functions are guarded first, so that the 4.0 ones open their files through the
// guarded io.open.
void OpenLua40Io(lua_State* L) {
  TakeSystemFunctions(L);
  GuardFileFunctions(L);
  SaveIoValues(L);
  SetStandardGlobals(L);
  for (const luaL_Reg& fn : kFunctions) lua_register(L, fn.name, fn.func);
}

}  // namespace vok::script
