/*
 * Holds the global kernel pointer and sends each allocation, reallocation and release through the
 * kernel's function pointers. The pointer must be set before the first allocation.
 */
#include "core/Hooks.h"

#include "core/Kernel.h"

Kernel* g_Kernel = nullptr;

namespace vok {

void* Alloc(std::size_t size, const char* file, int line) { return g_Kernel->m_fnAlloc(size, file, line); }

void* Realloc(void* ptr, std::size_t size, const char* file, int line) {
  return g_Kernel->m_fnRealloc(ptr, size, file, line);
}

void Free(void* ptr) {
  // Null stops here, so releasing it works even without a kernel.
  if (ptr) g_Kernel->m_fnFree(ptr);
}

}  // namespace vok
