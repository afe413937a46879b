#include "engine/core/MemoryManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/debug/Debug.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VOK_POISON(addr, size) ASAN_POISON_MEMORY_REGION((addr), (size))
#define VOK_UNPOISON(addr, size) ASAN_UNPOISON_MEMORY_REGION((addr), (size))
#else
#define VOK_POISON(addr, size) ((void)(addr), (void)(size))
#define VOK_UNPOISON(addr, size) ((void)(addr), (void)(size))
#endif

static_assert(sizeof(MemoryManager::Slot) == MemoryManager::kSlotHeader, "slot header layout");
static_assert(sizeof(MemoryManager::Page) == MemoryManager::kPageHeader, "page header layout");

namespace {

constexpr std::size_t kEndGuardBytes = 4;

std::size_t RoundUp16(std::size_t n) { return (n + 15) & ~static_cast<std::size_t>(15); }

uint8_t* UserOf(MemoryManager::Slot* slot) { return reinterpret_cast<uint8_t*>(slot) + MemoryManager::kSlotHeader; }

MemoryManager::Slot* SlotOf(void* ptr) {
  return reinterpret_cast<MemoryManager::Slot*>(static_cast<uint8_t*>(ptr) - MemoryManager::kSlotHeader);
}

uint8_t* FirstSlotOf(MemoryManager::Page* page) { return reinterpret_cast<uint8_t*>(page) + MemoryManager::kPageHeader; }

void SetSource(MemoryManager::Slot* slot, const char* text) {
  std::memset(slot->source, 0, sizeof(slot->source));
  if (!text) return;
  std::size_t len = std::strlen(text);
  const std::size_t keep = sizeof(slot->source) - 1;
  if (len > keep) text += len - keep;
  std::strncpy(slot->source, text, keep);
}

uint32_t ReadEndGuard(MemoryManager::Slot* slot) {
  uint32_t guard = 0;
  std::memcpy(&guard, UserOf(slot) + slot->size, sizeof(guard));
  return guard;
}

void WriteEndGuard(MemoryManager::Slot* slot) {
  const uint32_t guard = MemoryManager::kEndGuard;
  std::memcpy(UserOf(slot) + slot->size, &guard, sizeof(guard));
}

[[noreturn]] void ReportCorruption(const char* which, const MemoryManager::Slot* slot) {
  std::printf("Free(): %s OF MEM BLOCK CORRUPTED: src=%s, line=%d\n", which, slot->source, slot->line);
  plat::DebugBreak();
}

}  // namespace

MemoryManager::MemoryManager() {
  for (int i = 0; i < kPools; ++i) {
    m_slotSize[i] = 16 << i;
    m_slotsPerPage[i] = kPageUserBytes / m_slotSize[i];
    m_freeList[i] = NewPage(static_cast<std::size_t>(m_slotSize[i]), m_slotsPerPage[i]);
  }
}

MemoryManager::~MemoryManager() {
  while (m_firstPage) {
    Page* page = m_firstPage;
    m_pageBytes -= static_cast<int64_t>(kPageHeader + static_cast<std::size_t>(page->slots) * page->stride);
    UnlinkPage(page);
    VOK_UNPOISON(page, kPageHeader + static_cast<std::size_t>(page->slots) * page->stride);
    std::free(page);
  }
}

std::size_t MemoryManager::SlotStride(std::size_t slotSize) { return RoundUp16(slotSize + kSlotHeader + kEndGuardBytes); }

int MemoryManager::PoolFor(std::size_t size) {
  if (size == 0) size = 1;
  if (size > 1024) return -1;
  for (int i = 0; i < kPools - 1; ++i) {
    if (static_cast<std::size_t>(16 << i) > size) return i;
  }
  return kPools - 1;
}

const MemoryManager::Slot* MemoryManager::HeaderOf(const void* ptr) {
  return reinterpret_cast<const Slot*>(static_cast<const uint8_t*>(ptr) - kSlotHeader);
}

MemoryManager::Slot* MemoryManager::NewPage(std::size_t slotSize, int count) {
  const std::size_t stride = SlotStride(slotSize);
  const std::size_t bytes = kPageHeader + static_cast<std::size_t>(count) * stride;
  auto* page = static_cast<Page*>(std::aligned_alloc(16, RoundUp16(bytes)));
  if (!page) return nullptr;
  m_pageBytes += static_cast<int64_t>(bytes);
  ++m_pageCount;
  page->next = nullptr;
  page->prev = m_lastPage;
  page->slots = count;
  page->stride = static_cast<int32_t>(stride);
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
    SetSource(slot, "<new>");
    std::memset(slot->padding, 0, sizeof(slot->padding));
    slot->startGuard = kStartGuard;
    VOK_POISON(UserOf(slot), stride - kSlotHeader);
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
  std::lock_guard<SpinLock> hold(m_lock);
  return AllocLocked(size, file, line);
}

void* MemoryManager::AllocLocked(std::size_t size, const char* file, int line) {
  if (size == 0) size = 1;
  if (size > kMaxBlock) return nullptr;
  Slot* slot = nullptr;
  const int pool = PoolFor(size);
  if (pool < 0) {
    slot = NewPage(size, 1);
    if (!slot) return nullptr;
    slot->link.pool = -1;
  } else {
    slot = m_freeList[pool];
    if (!slot) return nullptr;
    m_freeList[pool] = slot->link.next;
    // Refill as soon as the last slot goes, so the next request of the pool finds one.
    if (!m_freeList[pool]) {
      m_freeList[pool] = NewPage(static_cast<std::size_t>(m_slotSize[pool]), m_slotsPerPage[pool]);
      if (!m_freeList[pool]) plat::DebugBreak();
    }
    slot->link.pool = pool;
  }
  slot->size = static_cast<uint32_t>(size);
  SetSource(slot, file);
  slot->line = line;
  slot->startGuard = kStartGuard;
  VOK_UNPOISON(UserOf(slot), size + kEndGuardBytes);
  WriteEndGuard(slot);
  m_bytesInUse += static_cast<int64_t>(size);
  ++m_blockCount;
  return UserOf(slot);
}

void* MemoryManager::Realloc(void* ptr, std::size_t size, const char* file, int line) {
  std::lock_guard<SpinLock> hold(m_lock);
  if (!ptr) return size == 0 ? nullptr : AllocLocked(size, file, line);
  if (size == 0) {
    FreeLocked(ptr);
    return nullptr;
  }
  void* moved = AllocLocked(size, file, line);
  if (!moved) return nullptr;
  const std::size_t old = SlotOf(ptr)->size;
  std::memcpy(moved, ptr, old < size ? old : size);
  FreeLocked(ptr);
  return moved;
}

void MemoryManager::Free(void* ptr) {
  std::lock_guard<SpinLock> hold(m_lock);
  FreeLocked(ptr);
}

void MemoryManager::FreeLocked(void* ptr) {
  Slot* slot = SlotOf(ptr);
  if (slot->startGuard != kStartGuard) ReportCorruption("START", slot);
  if (ReadEndGuard(slot) != kEndGuard) ReportCorruption("END", slot);
  m_bytesInUse -= slot->size;
  --m_blockCount;
  SetSource(slot, "<freed>");
  slot->line = 0;
  slot->size = 0;
  if (slot->link.pool < 0) {
    auto* page = reinterpret_cast<Page*>(reinterpret_cast<uint8_t*>(slot) - kPageHeader);
    const std::size_t bytes = kPageHeader + static_cast<std::size_t>(page->stride);
    m_pageBytes -= static_cast<int64_t>(bytes);
    UnlinkPage(page);
    std::free(page);
    return;
  }
  const int pool = static_cast<int>(slot->link.pool);
  VOK_POISON(UserOf(slot), static_cast<std::size_t>(SlotStride(m_slotSize[pool])) - kSlotHeader);
  slot->link.next = m_freeList[pool];
  m_freeList[pool] = slot;
}

void MemoryManager::CheckBlocks(const char* /*name*/) {
  for (Page* page = m_firstPage; page; page = page->next) {
    uint8_t* base = FirstSlotOf(page);
    for (int i = 0; i < page->slots; ++i) {
      auto* slot = reinterpret_cast<Slot*>(base + static_cast<std::size_t>(i) * page->stride);
      if (slot->size == 0) continue;
      if (slot->startGuard != kStartGuard || ReadEndGuard(slot) != kEndGuard) plat::DebugBreak();
    }
  }
}
