#pragma once
// The standard libraries scripts get: base (with coroutine), table, string, math and io.
// 4.0 kept the table functions in its base library, so table stands in for them. io.popen
// is removed, and every loader refuses precompiled chunks: the bytecode loader trusts its
// input, and scripts are plain text.

#include <lua.hpp>

namespace vok::script {

void OpenScriptLibraries(lua_State* L);

// True when the bytes start like a precompiled chunk.
bool IsPrecompiled(const char* text, size_t size);

// The message of a refused precompiled chunk.
extern const char* const kPrecompiledRefused;

}  // namespace vok::script
