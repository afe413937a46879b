#include "engine/script/ScriptLibraries.h"

#include <string>

#include "engine/script/Lua40SourceFilter.h"
#include "engine/script/Scriptlet.h"

namespace vok::script {

const char* const kPrecompiledRefused = "precompiled chunk refused: scripts are loaded as text only";

namespace {

void OpenLibrary(lua_State* L, lua_CFunction open, const char* name) {
  lua_pushcfunction(L, open);
  lua_pushstring(L, name);
  lua_call(L, 1, 0);
}

// The chunk, or nil and the message, as the library loaders return them.
int LoaderResults(lua_State* L, int status) {
  if (status == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

int LoadString(lua_State* L) {
  size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  const char* chunkName = luaL_optstring(L, 2, text);
  return LoaderResults(L, LoadScriptChunk(L, text, size, chunkName));
}

// The reader function's strings are joined first, so the whole text is checked at once.
int LoadFromReader(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  const char* chunkName = luaL_optstring(L, 2, "=(load)");
  lua_settop(L, 2);
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  for (;;) {
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      break;
    }
    if (!lua_isstring(L, -1)) return luaL_error(L, "reader function must return a string");
    if (lua_objlen(L, -1) == 0) {
      lua_pop(L, 1);
      break;
    }
    luaL_addvalue(&buffer);
  }
  luaL_pushresult(&buffer);
  size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  return LoaderResults(L, LoadScriptChunk(L, text, size, chunkName));
}

int LoadFile(lua_State* L) { return LoaderResults(L, LoadScriptFile(L, luaL_checkstring(L, 1))); }

void SetGlobalFunction(lua_State* L, const char* name, lua_CFunction fn) {
  lua_pushcfunction(L, fn);
  lua_setglobal(L, name);
}

void RemovePopen(lua_State* L) {
  lua_getglobal(L, "io");
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    lua_setfield(L, -2, "popen");
  }
  lua_pop(L, 1);
}

// A first line starting with '#' is dropped, its line break kept, as the library's file
// loader does.
const char* SkipHashLine(const char* text, size_t* size) {
  if (*size == 0 || text[0] != '#') return text;
  size_t skipped = 0;
  while (skipped < *size && text[skipped] != '\n') ++skipped;
  *size -= skipped;
  return text + skipped;
}

}  // namespace

bool IsPrecompiled(const char* text, size_t size) { return size > 0 && text[0] == LUA_SIGNATURE[0]; }

// A chunk that compiles as it stands runs as it stands; one that does not and holds a %name
// read as modulo is tried once more with every %name read as a 4.0 upvalue.
int LoadScriptChunk(lua_State* L, const char* text, size_t size, const char* chunkName) {
  if (!text) size = 0;
  if (IsPrecompiled(text, size)) {
    lua_pushstring(L, kPrecompiledRefused);
    return LUA_ERRSYNTAX;
  }
  std::string filtered;
  const FilterResult result = FilterLua40Source(text, size, UpvalueMode::DETECT, filtered);
  const int status = result.changed ? luaL_loadbuffer(L, filtered.data(), filtered.size(), chunkName)
                                    : luaL_loadbuffer(L, size ? text : "", size, chunkName);
  if (status != LUA_ERRSYNTAX || !result.ambiguousPercent) return status;
  std::string upvalues;
  if (!FilterLua40Source(text, size, UpvalueMode::ALWAYS, upvalues).changed) return status;
  if (luaL_loadbuffer(L, upvalues.data(), upvalues.size(), chunkName) != 0) {
    lua_pop(L, 1);
    return status;
  }
  lua_remove(L, -2);
  return 0;
}

int LoadScriptFile(lua_State* L, const char* name) {
  Scriptlet script;
  if (script.Load(name) != 0) {
    lua_pushfstring(L, "cannot read %s", name);
    return LUA_ERRFILE;
  }
  size_t size = static_cast<size_t>(script.Size());
  const char* text = SkipHashLine(script.Text(), &size);
  lua_pushfstring(L, "@%s", name);
  const int status = LoadScriptChunk(L, text, size, lua_tostring(L, -1));
  lua_remove(L, -2);
  return status;
}

void OpenScriptLibraries(lua_State* L) {
  OpenLibrary(L, luaopen_base, "");
  OpenLibrary(L, luaopen_table, LUA_TABLIBNAME);
  OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
  OpenLibrary(L, luaopen_math, LUA_MATHLIBNAME);
  OpenLibrary(L, luaopen_io, LUA_IOLIBNAME);
  RemovePopen(L);
  SetGlobalFunction(L, "loadstring", LoadString);
  SetGlobalFunction(L, "load", LoadFromReader);
  SetGlobalFunction(L, "loadfile", LoadFile);
}

}  // namespace vok::script
