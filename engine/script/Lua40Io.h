#pragma once
// The io and system functions of Lua 4.0 over 5.1's file handles: _INPUT, _OUTPUT, _STDIN,
// _STDOUT, _STDERR, openfile, closefile, readfrom, writeto, appendto, read (with "*n",
// "*l", "*a", "*w" and counts), write (numbers as "%.16g"), seek, flush, remove, rename,
// tmpname, date, clock, getenv and setlocale. read and write use the file handle given
// first, else the one in the global _INPUT or _OUTPUT, as 4.0 did.
//
// A script never starts a command or ends the program: execute and exit, and a file name
// starting with "|" (4.0's pipes), raise an error. setlocale honours only "C", because the
// locale belongs to the whole program (its number formatting among others). The os table
// itself is not given to scripts. Inside a ScriptSandbox the file functions reach only the
// game's folder (SandboxPaths.h).

#include <lua.hpp>

namespace vok::script {

void OpenLua40Io(lua_State* L);

}  // namespace vok::script
