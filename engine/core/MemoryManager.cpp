/*
 * Serves small requests from pools of fixed-size slots and larger ones from a page each. Pool
 * requests go through the calling thread's cache, which exchanges chains of free slots with the
 * shared lists here under m_lock. A slot's link field holds the next pointer while it is free and
 * the pool index while it is in use, so the order of reads and writes around it matters. Releases
 * check the header before using it to choose a list or page. Failures found under the lock are
 * raised after it is dropped.
 */
#include "engine/core/MemoryManager.h"

#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/core/SlotHeader.h"
#include "engine/core/ThreadSlotCache.h"
#include "platform/debug/Debug.h"

// Headers are reached by adding and subtracting these constants, so a struct that grew without
// them would shift every user address away from its header.
static_assert(sizeof(MemoryManager::Slot) == MemoryManager::kSlotHeader, "slot header layout");
static_assert(sizeof(MemoryManager::Page) == MemoryManager::kPageHeader, "page header layout");

using memslot::SlotOf;
using memslot::UserOf;

namespace {

uint8_t* FirstSlotOf(MemoryManager::Page* page) { return reinterpret_cast<uint8_t*>(page) + MemoryManager::kPageHeader; }

// Gives the same byte count that NewPage requested, so m_pageBytes falls by what it rose. A
// 5000-byte block has a stride of 5056 and a page of 5088 bytes.
std::size_t PageBytes(const MemoryManager::Page* page) {
  return MemoryManager::kPageHeader + static_cast<std::size_t>(page->slots) * page->stride;
}

// Runs with no lock held: the breakpoint's handler (the crash reporter) may allocate.
[[noreturn]] void ReportCorruption(const char* which, const MemoryManager::Slot* slot) {
  // The source is read to its field's end: a damaged header may have lost its terminator.
  std::printf("Free(): %s OF MEM BLOCK CORRUPTED: src=%.*s, line=%d\n", which, static_cast<int>(sizeof(slot->source)),
              slot->source, slot->line);
  plat::DebugBreak();
}

}  // namespace

namespace {

// The sizes a pool's blocks are made with: kLeast[pool] to kLeast[pool] + kRange[pool].
constexpr uint32_t kLeast[MemoryManager::kPools] = {1, 16, 32, 64, 128, 256, 512};
// The last range is one wider than doubling would give: 512 to 1024 inclusive, since PoolFor caps
// 1024 to the last pool.
constexpr uint32_t kRange[MemoryManager::kPools] = {14, 15, 31, 63, 127, 255, 512};

constexpr bool RangesMatchPoolFor() {
  for (uint32_t size = 1; size <= MemoryManager::kLargestPoolSlot + 1; ++size) {
    const int pool = MemoryManager::PoolFor(size);
    for (int p = 0; p < MemoryManager::kPools; ++p) {
      // The subtraction is unsigned, so one comparison tests both bounds: 20 - 32 wraps to a huge
      // number and falls outside pool 2. The loop also covers 1025, which must match no pool.
      if ((size - kLeast[p] <= kRange[p]) != (p == pool)) return false;
    }
  }
  return true;
}
static_assert(RangesMatchPoolFor(), "every size lies in the range of the pool it is made in");

}  // namespace

// The fields in front of the start guard are the first a stray write past the previous slot
// reaches. A damaged pool index or size would steer the release into another pool's list or
// past the page, so they must agree with each other (and a page of its own with its stride);
// a freed slot's size is 0, which agrees with nothing.
inline bool MemoryManager::InPool(intptr_t pool, uint32_t size) {
  // The cast turns a negative index into a huge one, and the index test runs before the tables are
  // read. A size of 0 wraps in the same way and fails for every pool.
  return static_cast<uintptr_t>(pool) < kPools && size - kLeast[pool] <= kRange[pool];
}

inline bool MemoryManager::HeaderIntact(const Slot* slot) {
  if (slot->startGuard != kStartGuard) return false;
  return slot->link.pool == -1 ? OwnPageIntact(slot) : InPool(slot->link.pool, slot->size);
}

bool MemoryManager::OwnPageIntact(const Slot* slot) {
  // The size is tested first because a slot of a pool page generally has no page header directly
  // in front of it.
  return PoolFor(slot->size) == -1 && PageOf(slot)->stride == SlotStride(slot->size);
}

// Pool i has slots of 16 << i bytes, from 1024 slots of 16 bytes down to 16 slots of 1024 bytes
// per page. The cache layer hears of the heap once the free lists are filled.
MemoryManager::MemoryManager() {
  for (int i = 0; i < kPools; ++i) {
    m_slotSize[i] = 16 << i;
    m_slotsPerPage[i] = kPageUserBytes / m_slotSize[i];
    m_freeList[i] = NewPage(static_cast<std::size_t>(m_slotSize[i]), m_slotsPerPage[i]);
  }
  ThreadSlotCache::HeapCreated(*this);
}

MemoryManager::~MemoryManager() {
  // The caches are told first, while the pages that their slots lie in still exist.
  ThreadSlotCache::HeapDestroyed(*this);
  while (m_firstPage) {
    Page* page = m_firstPage;
    m_pageBytes -= static_cast<int64_t>(PageBytes(page));
    UnlinkPage(page);
    // Free slots may still be poisoned here, so the whole page is unpoisoned before it goes back
    // to the C library.
    VOK_UNPOISON(page, PageBytes(page));
    std::free(page);
  }
}

// Holds only for the first slot of a page, hence for blocks with a page of their own.
MemoryManager::Page* MemoryManager::PageOf(const Slot* slot) {
  return reinterpret_cast<Page*>(reinterpret_cast<uintptr_t>(slot) - kPageHeader);
}

const MemoryManager::Slot* MemoryManager::HeaderOf(const void* ptr) {
  return reinterpret_cast<const Slot*>(static_cast<const uint8_t*>(ptr) - kSlotHeader);
}

// Returns the page's slots as a null-terminated chain in address order, or null with the heap's
// state unchanged. Outside the constructor the callers hold m_lock, as the page list and counters
// change here.
MemoryManager::Slot* MemoryManager::NewPage(std::size_t slotSize, int count) {
  const std::size_t stride = SlotStride(slotSize);
  const std::size_t bytes = kPageHeader + static_cast<std::size_t>(count) * stride;
  // The byte count is a multiple of the alignment, as aligned_alloc expects: the header takes 32
  // bytes and every stride is rounded to 16.
  auto* page = static_cast<Page*>(std::aligned_alloc(16, bytes));
  if (!page) return nullptr;
  m_pageBytes += static_cast<int64_t>(bytes);
  ++m_pageCount;
  page->next = nullptr;
  page->prev = m_lastPage;
  page->slots = count;
  page->padding = 0;
  page->stride = stride;
  if (m_lastPage) {
    m_lastPage->next = page;
  } else {
    m_firstPage = page;
  }
  m_lastPage = page;

  uint8_t* base = FirstSlotOf(page);
  for (int i = 0; i < count; ++i) {
    auto* slot = reinterpret_cast<Slot*>(base + static_cast<std::size_t>(i) * stride);
    slot->link.next = (i + 1 < count) ? reinterpret_cast<Slot*>(base + static_cast<std::size_t>(i + 1) * stride) : nullptr;
    slot->size = 0;
    slot->line = 0;
    memslot::SetLabel(slot, "<new>");
    std::memset(slot->padding, 0, sizeof(slot->padding));
    slot->startGuard = kStartGuard;
    // A page of its own is handed out at once; poisoning it would only cost time.
    if (count > 1) VOK_POISON(UserOf(slot), stride - kSlotHeader);
  }
  return reinterpret_cast<Slot*>(base);
}

void MemoryManager::UnlinkPage(Page* page) {
  if (page->prev) {
    page->prev->next = page->next;
  } else {
    m_firstPage = page->next;
  }
  if (page->next) {
    page->next->prev = page->prev;
  } else {
    m_lastPage = page->prev;
  }
}

void* MemoryManager::Alloc(std::size_t size, const char* file, int line) {
  // An empty request still gets a block with an address of its own.
  if (size == 0) size = 1;
  if (size > kMaxBlock) return nullptr;
  const int pool = PoolFor(size);
  if (pool < 0) return AllocShared(size, file, line);
  return ThreadSlotCache::Alloc(*this, pool, size, file, line);
}

void* MemoryManager::AllocShared(std::size_t size, const char* file, int line) {
  bool refillFailed = false;
  Slot* slot = nullptr;
  const int pool = PoolFor(size);
  {
    std::lock_guard<CriticalSection> hold(m_lock);
    if (pool < 0) {
      slot = NewPage(size, 1);
    } else if ((slot = m_freeList[pool])) {
      // The next pointer must be read before HandOut, which stores the pool index in the same
      // bytes.
      m_freeList[pool] = slot->link.next;
      // Refill as soon as the last slot goes, so the next request of the pool finds one.
      if (!m_freeList[pool]) {
        m_freeList[pool] = NewPage(static_cast<std::size_t>(m_slotSize[pool]), m_slotsPerPage[pool]);
        refillFailed = !m_freeList[pool];
      }
    }
    if (slot) memslot::HandOut(slot, pool, size, file, line);
  }
  // Raised without the lock, since the breakpoint's handler may allocate. The block already taken
  // is still returned.
  if (refillFailed) plat::DebugBreak();
  return slot ? UserOf(slot) : nullptr;
}

// Sets taken only when it returns a chain. A parked chain goes out with the length it came with,
// whatever count asks for.
MemoryManager::Slot* MemoryManager::TakeSlots(int pool, int count, int& taken) {
  bool refillFailed = false;
  Slot* first = nullptr;
  {
    std::lock_guard<CriticalSection> hold(m_lock);
    if (m_parkedCount[pool] > 0) {
      const SlotChain& chain = m_parked[pool][--m_parkedCount[pool]];
      taken = chain.count;
      return chain.first;
    }
    first = m_freeList[pool];
    if (!first) return nullptr;
    Slot* last = first;
    taken = 1;
    // Looking two slots ahead leaves one behind: with five free slots and a count of 8, four are
    // taken and the fifth stays.
    while (taken < count && last->link.next && last->link.next->link.next) {
      last = last->link.next;
      ++taken;
    }
    m_freeList[pool] = last->link.next;
    last->link.next = nullptr;
    // The pool's last slot leaves only when it is the one handed out next.
    if (!m_freeList[pool]) {
      m_freeList[pool] = NewPage(static_cast<std::size_t>(m_slotSize[pool]), m_slotsPerPage[pool]);
      refillFailed = !m_freeList[pool];
    }
  }
  if (refillFailed) plat::DebugBreak();
  return first;
}

// The chain must end in null, because once the parking places are full its last slot is found by
// walking it.
void MemoryManager::ReturnSlots(int pool, Slot* first, int count) {
  std::lock_guard<CriticalSection> hold(m_lock);
  if (m_parkedCount[pool] < kParkedChains) {
    m_parked[pool][m_parkedCount[pool]++] = SlotChain{first, count};
    return;
  }
  Slot* last = first;
  while (last->link.next) last = last->link.next;
  last->link.next = m_freeList[pool];
  m_freeList[pool] = first;
}

// A resize always moves the block, even when it shrinks. If the new block can't be had, the old
// one stays valid and still belongs to the caller.
void* MemoryManager::Realloc(void* ptr, std::size_t size, const char* file, int line) {
  if (!ptr) return size == 0 ? nullptr : Alloc(size, file, line);
  if (size == 0) {
    Free(ptr);
    return nullptr;
  }
  void* moved = Alloc(size, file, line);
  if (!moved) return nullptr;
  const std::size_t old = SlotOf(ptr)->size;
  // Copies the smaller of the two sizes: going from 100 to 40 bytes copies 40.
  std::memcpy(moved, ptr, old < size ? old : size);
  Free(ptr);
  return moved;
}

// The pool blocks' checks come first, so that their path stays short.
void MemoryManager::Free(void* ptr) {
  Slot* slot = SlotOf(ptr);
  const intptr_t pool = slot->link.pool;
  // The header is checked before the end guard, because the guard's position is computed from the
  // recorded size.
  if (slot->startGuard != kStartGuard || !InPool(pool, slot->size)) return FreeOther(slot);
  if (memslot::ReadEndGuard(slot) != kEndGuard) ReportCorruption("END", slot);
  ThreadSlotCache::Free(*this, slot, static_cast<int>(pool));
}

// ReportCorruption does not return, so only a block with an intact header and end guard reaches
// FreeShared.
void MemoryManager::FreeOther(Slot* slot) {
  if (!HeaderIntact(slot)) ReportCorruption("START", slot);
  if (memslot::ReadEndGuard(slot) != kEndGuard) ReportCorruption("END", slot);
  FreeShared(slot);
}

void MemoryManager::FreeShared(Slot* slot) {
  std::lock_guard<CriticalSection> hold(m_lock);
  const intptr_t pool = slot->link.pool;
  if (pool < 0) {
    // Nothing is poisoned, as the whole page is freed a few lines below.
    memslot::Retire(slot, 0);
    Page* page = PageOf(slot);
    m_pageBytes -= static_cast<int64_t>(PageBytes(page));
    UnlinkPage(page);
    std::free(page);
    return;
  }
  // Covers the slot's whole user area, not just the requested bytes: a 32-byte slot has a stride
  // of 96, less 48 for the header.
  memslot::Retire(slot, SlotStride(static_cast<std::size_t>(m_slotSize[pool])) - kSlotHeader);
  slot->link.next = m_freeList[pool];
  m_freeList[pool] = slot;
}

template <typename Visit>
void MemoryManager::VisitBlocks(Visit&& visit) {
  std::lock_guard<CriticalSection> hold(m_lock);
  ThreadSlotCache::Freeze(m_caches);
  for (Page* page = m_firstPage; page; page = page->next) {
    uint8_t* base = FirstSlotOf(page);
    for (int i = 0; i < page->slots; ++i) {
      auto* slot = reinterpret_cast<Slot*>(base + static_cast<std::size_t>(i) * page->stride);
      // Free slots carry size 0, written by NewPage and Retire, so the walk needs no list to tell
      // them apart.
      if (slot->size != 0 && !visit(slot)) break;
    }
  }
  ThreadSlotCache::Thaw(m_caches);
}

void MemoryManager::CheckBlocks(const char* /*name*/) {
  bool damaged = false;
  VisitBlocks([&damaged](Slot* slot) {
    damaged = !HeaderIntact(slot) || memslot::ReadEndGuard(slot) != kEndGuard;
    return !damaged;
  });
  // Outside the lock: the breakpoint's handler may allocate.
  if (damaged) plat::DebugBreak();
}

// Walks all pages with the lock held and the caches frozen, so the cost grows with the heap's
// slots and not only with the blocks in use.
int64_t MemoryManager::BlockCount() {
  int64_t blocks = 0;
  VisitBlocks([&blocks](Slot*) {
    ++blocks;
    return true;
  });
  return blocks;
}

int64_t MemoryManager::BytesInUse() {
  int64_t bytes = 0;
  VisitBlocks([&bytes](Slot* slot) {
    // Adds requested sizes, without headers or rounding: 20 bytes in a 32-byte slot count as 20.
    bytes += slot->size;
    return true;
  });
  return bytes;
}
