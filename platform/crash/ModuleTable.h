#pragma once
// ModuleTable: the process's loaded modules (the program, its shared libraries and the
// plug-ins), each with its exported symbol table, read from the loader with dl_iterate_phdr.
// The table is filled outside any signal handler; a handler only reads it: Find and Name
// neither allocate nor take a lock. Two tables take turns, so that a refresh on the main
// thread never changes the one a crashing thread may be reading.

#include <cstddef>
#include <cstdint>

namespace plat {

struct CrashModule {
  char path[512];          // the image's full path
  const char* name;        // its file name, inside path
  uintptr_t base;          // lowest mapped address
  uintptr_t size;          // bytes from base to the end of the highest load segment
  uintptr_t bias;          // added to symbol values
  const void* symbols;     // the dynamic symbol table; null without one
  const char* strings;     // its names
  size_t stringBytes;
  uint32_t symbolCount;
};

// What a symbol lookup found: the function's name and where it starts.
struct CrashSymbol {
  const char* name;
  uintptr_t address;
};

class ModuleTable {
 public:
  static constexpr size_t kMaxModules = 256;

  // Reads the modules loaded now. Not for signal handlers.
  static void Refresh();
  static size_t Count();
  static const CrashModule& At(size_t index);
  // The module that maps address; null for none.
  static const CrashModule* Find(uintptr_t address);
  // The exported function of module that holds address; false when none does.
  static bool Name(const CrashModule& module, uintptr_t address, CrashSymbol& symbol);
};

}  // namespace plat
