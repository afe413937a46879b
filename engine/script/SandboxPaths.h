#pragma once
// The file functions of scripts inside a ScriptSandbox: every path they are given must lie
// under the game's folder (the working directory). io.open, io.lines, io.input, io.output,
// remove and rename check their path arguments and refuse the rest with a script error;
// tmpname and io.tmpfile, which make files in the system's folder, are refused. Outside a sandbox they
// work as the libraries made them. The 4.0 functions open their files through io.open.

#include <lua.hpp>

namespace vok::script {

// Why a script may not reach the path from inside a sandbox; null when it may.
const char* SandboxPathRefusal(const char* path);

// Replaces the functions named above, in the io table and among the globals, by checking
// ones.
void GuardFileFunctions(lua_State* L);

}  // namespace vok::script
