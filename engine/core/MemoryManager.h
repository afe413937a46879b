#pragma once
// The pooled heap behind the Kernel's allocator hooks. Small requests come from seven pools
// of fixed-size slots (16 to 1024 bytes) carved from pages of 16 KB of user slots; a larger
// request gets a page of its own. Every block carries a header with the requested size, the
// source file and line of the request and two guard words, checked when it is freed.
//
// Slot layout (64-bit, every user address 16-byte aligned):
//   link/pool (8) | size (4) | line (4) | source (16) | padding (12) | start guard (4) | user bytes | end guard (4)
// The end guard follows the requested size, not the slot size, so a one-byte overrun is seen.
//
// Each thread keeps a few free slots of every pool in a cache of its own (ThreadSlotCache), so
// most requests take no lock; the pages, the pools' shared free lists and the page list stay
// under m_lock. A block may be freed on any thread: its slot joins that thread's cache.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "engine/core/CriticalSection.h"

class ThreadSlotCache;

class MemoryManager {
 public:
  static constexpr int kPools = 7;
  static constexpr int kPageUserBytes = 16384;
  static constexpr uint32_t kStartGuard = 0xDEADBEEF;
  static constexpr uint32_t kEndGuard = 0xFEEBDAED;
  static constexpr std::size_t kSlotHeader = 48;
  static constexpr std::size_t kPageHeader = 32;
  static constexpr std::size_t kEndGuardBytes = 4;
  static constexpr std::size_t kLargestPoolSlot = 1024;
  // The recorded size is a signed 32-bit number; larger requests are refused.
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
    uint32_t padding;
    // 64-bit: the slot of a block near kMaxBlock is wider than 31 bits.
    uint64_t stride;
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

  // Blocks in use and the sum of their requested sizes, counted over the pages: the threads'
  // caches keep no counts of their own, so the hot path stays short.
  int64_t BlockCount();
  int64_t BytesInUse();

  // Bytes one slot of a block of this size takes in its page (header and end guard included),
  // rounded up so that every user address stays 16-byte aligned.
  static constexpr std::size_t SlotStride(std::size_t slotSize) {
    return (slotSize + kSlotHeader + kEndGuardBytes + 15) & ~static_cast<std::size_t>(15);
  }
  // The pool a request of this size lands in, -1 for a page of its own: the first pool whose
  // slot is strictly larger (16..31 bytes go to the 32-byte pool), the last one for the rest.
  static constexpr int PoolFor(std::size_t size) {
    if (size > kLargestPoolSlot) return -1;
    if (size < 16) return 0;
    const int pool = static_cast<int>(std::bit_width(size)) - 4;
    return pool < kPools ? pool : kPools - 1;
  }
  // The header of a block handed out by Alloc.
  static const Slot* HeaderOf(const void* ptr);

  Page* m_firstPage = nullptr;
  Page* m_lastPage = nullptr;
  Slot* m_freeList[kPools] = {};
  int32_t m_slotSize[kPools] = {};
  int32_t m_slotsPerPage[kPools] = {};
  CriticalSection m_lock;
  int64_t m_pageBytes = 0;
  int32_t m_pageCount = 0;

 private:
  friend class ThreadSlotCache;

  void* AllocShared(std::size_t size, const char* file, int line);
  void FreeShared(Slot* slot);
  // The release of a block with a page of its own, or of a block whose header is damaged.
  [[gnu::noinline]] void FreeOther(Slot* slot);
  // The start guard, and the pool index and size that lead the release, as Alloc wrote them.
  static bool HeaderIntact(const Slot* slot);
  // A pool's index, with a size a block of the pool has.
  static bool InPool(intptr_t pool, uint32_t size);
  // The size and page of a block that claims a page of its own.
  static bool OwnPageIntact(const Slot* slot);
  // The page of a block that has a page of its own.
  static Page* PageOf(const Slot* slot);
  Slot* NewPage(std::size_t slotSize, int count);
  void UnlinkPage(Page* page);
  // Hands a chain of free slots of the pool to a thread's cache: a parked chain when there is
  // one, else up to count slots of the free list, which keeps its last slot unless it is the
  // only one (then handed over, and the pool refilled).
  Slot* TakeSlots(int pool, int count, int& taken);
  // Takes a chain of count free slots back from a thread's cache.
  void ReturnSlots(int pool, Slot* first, int count);
  // Calls visit with every block in use, page by page, while no thread writes a header;
  // stops when visit returns false.
  template <typename Visit>
  void VisitBlocks(Visit&& visit);

  // Chains the threads' caches gave back, handed out again whole, so that moving slots between
  // a cache and the heap holds m_lock for a few stores only. Beyond kParkedChains a chain
  // joins the pool's free list.
  struct SlotChain {
    Slot* first;
    int32_t count;
  };
  static constexpr int kParkedChains = 16;
  SlotChain m_parked[kPools][kParkedChains] = {};
  int32_t m_parkedCount[kPools] = {};
  // The threads' caches of this heap, under m_lock.
  ThreadSlotCache* m_caches = nullptr;
  // Never reused: a thread's table of caches tells this heap from an earlier one that lived
  // at the same address.
  uint64_t m_serial = 0;
  MemoryManager* m_nextLive = nullptr;
};
