#include "engine/script/ScriptLibraries.h"

#include <cstdio>

namespace vok::script {

const char* const kPrecompiledRefused = "precompiled chunk refused: scripts are loaded as text only";

namespace {

void OpenLibrary(lua_State* L, lua_CFunction open, const char* name) {
  lua_pushcfunction(L, open);
  lua_pushstring(L, name);
  lua_call(L, 1, 0);
}

// Leaves the chunk, or nil and a message, as the library loaders do.
int LoadText(lua_State* L, const char* text, size_t size, const char* chunkName) {
  if (IsPrecompiled(text, size)) {
    lua_pushnil(L);
    lua_pushstring(L, kPrecompiledRefused);
    return 2;
  }
  if (luaL_loadbuffer(L, text, size, chunkName) == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

int LoadString(lua_State* L) {
  size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  const char* chunkName = luaL_optstring(L, 2, text);
  return LoadText(L, text, size, chunkName);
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
  return LoadText(L, text, size, chunkName);
}

// The first byte of the chunk proper: a first line starting with '#' is skipped, as the
// library's file loader skips it.
int FirstChunkByte(std::FILE* file) {
  int c = std::fgetc(file);
  if (c != '#') return c;
  while (c != EOF && c != '\n') c = std::fgetc(file);
  return c == EOF ? EOF : std::fgetc(file);
}

int LoadFileChunk(lua_State* L, const char* name) {
  std::FILE* file = std::fopen(name, "rb");
  if (file) {
    const int first = FirstChunkByte(file);
    std::fclose(file);
    if (first == LUA_SIGNATURE[0]) {
      lua_pushnil(L);
      lua_pushstring(L, kPrecompiledRefused);
      return 2;
    }
  }
  if (luaL_loadfile(L, name) == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

int LoadFile(lua_State* L) { return LoadFileChunk(L, luaL_checkstring(L, 1)); }

int DoFile(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  lua_settop(L, 1);
  if (LoadFileChunk(L, name) != 1) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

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

}  // namespace

bool IsPrecompiled(const char* text, size_t size) { return size > 0 && text[0] == LUA_SIGNATURE[0]; }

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
  SetGlobalFunction(L, "dofile", DoFile);
}

}  // namespace vok::script
