#pragma once
// The pooled heap behind the Kernel's allocator hooks. Small requests come from seven pools
// of fixed-size slots (16 to 1024 bytes) carved from pages of 16 KB of user slots; a larger
// request gets a page of its own. Every block carries a header with the requested size, the
// source file and line of the request and two guard words, checked when it is freed.
//
// Slot layout (64-bit, every user address 16-byte aligned):
//   link/pool (8) | size (4) | line (4) | source (16) | padding (12) | start guard (4) | user bytes | end guard (4)
// The end guard follows the requested size, not the slot size, so a one-byte overrun is seen.

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "engine/core/SpinLock.h"

class MemoryManager {
 public:
  static constexpr int kPools = 7;
  static constexpr int kPageUserBytes = 16384;
  static constexpr uint32_t kStartGuard = 0xDEADBEEF;
  static constexpr uint32_t kEndGuard = 0xFEEBDAED;
  static constexpr std::size_t kSlotHeader = 48;
  static constexpr std::size_t kPageHeader = 32;
  static constexpr std::size_t kMaxBlock = 0x7FFFFFFF;

  struct Slot {
    union {
      Slot* next;    // while free: next free slot of the pool
      intptr_t pool; // while in use: pool index, -1 for a block with a page of its own
    } link;
    uint32_t size;   // requested size while in use, 0 while free
    int32_t line;
    char source[16];
    uint8_t padding[12];
    uint32_t startGuard;
  };

  struct Page {
    Page* next;
    Page* prev;
    int32_t slots;
    int32_t stride;
    uint8_t padding[8];
  };

  MemoryManager();
  ~MemoryManager();
  MemoryManager(const MemoryManager&) = delete;
  MemoryManager& operator=(const MemoryManager&) = delete;

  void* Alloc(std::size_t size, const char* file, int line);
  void* Realloc(void* ptr, std::size_t size, const char* file, int line);
  void Free(void* ptr);
  // Walks every block in use; a damaged guard raises the breakpoint exception.
  void CheckBlocks(const char* name);

  // Bytes one slot of a block of this size takes in its page (header and end guard included).
  static std::size_t SlotStride(std::size_t slotSize);
  // The pool a request of this size lands in, -1 for a page of its own.
  static int PoolFor(std::size_t size);
  // The header of a block handed out by Alloc.
  static const Slot* HeaderOf(const void* ptr);

  Page* m_firstPage = nullptr;
  Page* m_lastPage = nullptr;
  Slot* m_freeList[kPools] = {};
  int32_t m_slotSize[kPools] = {};
  int32_t m_slotsPerPage[kPools] = {};
  SpinLock m_lock;
  int64_t m_pageBytes = 0;
  int64_t m_bytesInUse = 0;
  int32_t m_blockCount = 0;
  int32_t m_pageCount = 0;

 private:
  void* AllocLocked(std::size_t size, const char* file, int line);
  void FreeLocked(void* ptr);
  Slot* NewPage(std::size_t slotSize, int count);
  void UnlinkPage(Page* page);
};
