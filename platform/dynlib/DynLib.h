#pragma once
// Loading the plug-ins: shared libraries opened by path, their exports found by name, and
// the program's own file, beside which the plug-ins lie.

#include <string>

namespace plat {

// A loaded library; null for none.
using ModuleHandle = void*;

// Null when the library cannot be loaded; LastModuleError then says why.
ModuleHandle LoadModule(const std::string& path);
// Null when the library exports no such symbol.
void* ModuleSymbol(ModuleHandle module, const char* name);
// A null module is ignored.
void UnloadModule(ModuleHandle module);
// Why the last LoadModule or ModuleSymbol of this thread failed; empty when nothing failed.
std::string LastModuleError();

// The program file's full path; empty when the system cannot tell.
std::string ProgramPath();
// The folder that holds the program file, without a trailing slash; "." when unknown.
std::string ProgramFolder();

}  // namespace plat
