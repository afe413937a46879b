#pragma once
// The standard libraries scripts get: base (with coroutine), table, string, math and io
// (4.0's globals over them are Lua40Compat's). io.popen is removed. Every chunk is loaded
// through LoadScriptChunk: precompiled chunks are refused (the bytecode loader trusts its
// input, and scripts are plain text), and 4.0 text is rewritten for the 5.1 compiler.

#include <lua.hpp>

namespace vok::script {

void OpenScriptLibraries(lua_State* L);

// True when the bytes start like a precompiled chunk.
bool IsPrecompiled(const char* text, size_t size);

// The message of a refused precompiled chunk.
extern const char* const kPrecompiledRefused;

// Compiles script text. Returns the Lua status and leaves the chunk, or the message, on
// the stack.
int LoadScriptChunk(lua_State* L, const char* text, size_t size, const char* chunkName);

// Compiles a script file read through the engine's file system, under the chunk name
// "@" + the name. A file that cannot be read is LUA_ERRFILE with a message.
int LoadScriptFile(lua_State* L, const char* name);

}  // namespace vok::script
