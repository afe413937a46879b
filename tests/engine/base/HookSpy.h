#pragma once
// Watches the Kernel's allocation and release hooks while it is active and passes every call
// on to the real ones. The records live in fixed arrays: anything the spy itself allocated
// would come back through the hook it is watching.

#include <cstddef>

#include "core/Kernel.h"

class HookSpy {
 public:
  struct Call {
    std::size_t size;
    const char* file;
    int line;
    void* block;
  };
  static constexpr int kMaxRecords = 64;

  HookSpy() : m_alloc(g_Kernel->m_fnAlloc), m_free(g_Kernel->m_fnFree) {
    s_active = this;
    g_Kernel->m_fnAlloc = &OnAlloc;
    g_Kernel->m_fnFree = &OnFree;
  }
  ~HookSpy() { Stop(); }
  HookSpy(const HookSpy&) = delete;
  HookSpy& operator=(const HookSpy&) = delete;

  void Stop() {
    if (s_active != this) return;
    g_Kernel->m_fnAlloc = m_alloc;
    g_Kernel->m_fnFree = m_free;
    s_active = nullptr;
  }

  int AllocCount() const { return m_allocCount; }
  const Call& Alloc(int i) const { return m_allocs[i]; }
  int FreeCount() const { return m_freeCount; }
  const void* Freed(int i) const { return m_frees[i]; }

 private:
  static void* OnAlloc(std::size_t size, const char* file, int line) {
    HookSpy* spy = s_active;
    void* block = spy->m_alloc(size, file, line);
    if (spy->m_allocCount < kMaxRecords) spy->m_allocs[spy->m_allocCount++] = {size, file, line, block};
    return block;
  }

  static void OnFree(void* ptr) {
    HookSpy* spy = s_active;
    if (spy->m_freeCount < kMaxRecords) spy->m_frees[spy->m_freeCount++] = ptr;
    spy->m_free(ptr);
  }

  static inline HookSpy* s_active = nullptr;

  AllocHook m_alloc;
  FreeHook m_free;
  Call m_allocs[kMaxRecords] = {};
  int m_allocCount = 0;
  const void* m_frees[kMaxRecords] = {};
  int m_freeCount = 0;
};
