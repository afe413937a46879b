#pragma once
// Allocation through the Kernel's hooks. Every block of the program and of both plug-ins
// comes from here so that memory may be released on either side of a plug-in boundary.

#include <cstddef>

class Kernel;
extern Kernel* g_Kernel;

using AllocHook = void* (*)(std::size_t size, const char* file, int line);
using ReallocHook = void* (*)(void* ptr, std::size_t size, const char* file, int line);
using FreeHook = void (*)(void* ptr);

namespace vok {
void* Alloc(std::size_t size, const char* file, int line);
void* Realloc(void* ptr, std::size_t size, const char* file, int line);
void Free(void* ptr);
}  // namespace vok

#define VOK_ALLOC(size) ::vok::Alloc((size), __FILE__, __LINE__)
#define VOK_REALLOC(ptr, size) ::vok::Realloc((ptr), (size), __FILE__, __LINE__)
#define VOK_FREE(ptr) ::vok::Free(ptr)
