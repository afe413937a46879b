#include "engine/core/ThreadSlotCache.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

#include "engine/core/SlotHeader.h"
#include "platform/sync/ProcessBarrier.h"

namespace {

using Slot = MemoryManager::Slot;

// Slots moved between a cache and its heap at a time (1 to 8 KB of user slots).
constexpr int kBatch[MemoryManager::kPools] = {64, 64, 64, 32, 16, 8, 8};

// A pool of a cache starts by holding two batches. Every refill shows the thread needs more
// slots of the pool than it keeps, so the pool may then hold one batch more, up to
// kMostCached: a thread that allocates a burst of blocks and frees them again soon keeps the
// whole burst, with no trip to the heap's lock and no slot that another thread wrote last.
// A thread thus parks at most about 1.3 MB of one heap, and only in pools it churns.
constexpr int kMostCached = 512;

// Heaps a thread keeps caches for at once; beyond that it takes the locked path.
constexpr int kHeapsPerThread = 8;

struct CacheEntry {
  uint64_t serial;
  MemoryManager* heap;
  ThreadSlotCache* cache;
};

// Plain data, so that reading it needs no initialisation check on the hot path.
struct ThreadTable {
  uint64_t lastSerial;
  ThreadSlotCache* last;
  CacheEntry entries[kHeapsPerThread];
  // Set once the thread's caches were handed back at its end: from then on it takes the
  // locked path (destructors of other thread-locals may still allocate).
  bool ended;
};

__attribute__((tls_model("initial-exec"))) thread_local ThreadTable t_table;

// The heaps alive now, so that a thread ending after a heap never touches it.
std::mutex g_liveLock;
MemoryManager* g_live = nullptr;
std::atomic<uint64_t> g_serials{0};

struct ThreadEnd {
  void Arm() {}
  ~ThreadEnd() { ThreadSlotCache::DrainThread(); }
};
thread_local ThreadEnd t_end;

CacheEntry* FreeEntry(ThreadTable& table) {
  for (CacheEntry& entry : table.entries) {
    if (!entry.serial) return &entry;
  }
  return nullptr;
}

}  // namespace

ThreadSlotCache::ThreadSlotCache() {
  for (int pool = 0; pool < MemoryManager::kPools; ++pool) m_limit[pool] = 2 * kBatch[pool];
}

bool ThreadSlotCache::IsLive(uint64_t serial, const MemoryManager* heap) {
  for (const MemoryManager* live = g_live; live; live = live->m_nextLive) {
    if (live == heap && live->m_serial == serial) return true;
  }
  return false;
}

void ThreadSlotCache::DrainThread() {
  ThreadTable& table = t_table;
  table.ended = true;
  table.last = nullptr;
  table.lastSerial = 0;
  std::lock_guard<std::mutex> hold(g_liveLock);
  for (CacheEntry& entry : table.entries) {
    if (entry.serial && IsLive(entry.serial, entry.heap)) entry.cache->Drain(*entry.heap);
    entry = CacheEntry{};
  }
}

void ThreadSlotCache::ForgetDeadHeaps() {
  std::lock_guard<std::mutex> hold(g_liveLock);
  for (CacheEntry& entry : t_table.entries) {
    if (entry.serial && !IsLive(entry.serial, entry.heap)) entry = CacheEntry{};
  }
}

void ThreadSlotCache::HeapCreated(MemoryManager& heap) {
  plat::ProcessBarrierAvailable();
  std::lock_guard<std::mutex> hold(g_liveLock);
  heap.m_serial = ++g_serials;
  heap.m_nextLive = g_live;
  g_live = &heap;
}

void ThreadSlotCache::HeapDestroyed(MemoryManager& heap) {
  {
    std::lock_guard<std::mutex> hold(g_liveLock);
    for (MemoryManager** link = &g_live; *link; link = &(*link)->m_nextLive) {
      if (*link != &heap) continue;
      *link = heap.m_nextLive;
      break;
    }
  }
  while (ThreadSlotCache* cache = heap.m_caches) {
    heap.m_caches = cache->m_next;
    cache->~ThreadSlotCache();
    std::free(cache);
  }
}

inline ThreadSlotCache* ThreadSlotCache::Last(const MemoryManager& heap) {
  const ThreadTable& table = t_table;
  return table.lastSerial == heap.m_serial ? table.last : nullptr;
}

ThreadSlotCache* ThreadSlotCache::Of(MemoryManager& heap) {
  ThreadTable& table = t_table;
  if (table.ended) return nullptr;
  for (CacheEntry& entry : table.entries) {
    if (entry.serial != heap.m_serial) continue;
    table.lastSerial = entry.serial;
    table.last = entry.cache;
    return entry.cache;
  }
  CacheEntry* entry = FreeEntry(table);
  if (!entry) {
    ForgetDeadHeaps();
    entry = FreeEntry(table);
  }
  if (!entry) return nullptr;
  ThreadSlotCache* cache = Adopt(heap);
  if (!cache) return nullptr;
  t_end.Arm();
  *entry = CacheEntry{heap.m_serial, &heap, cache};
  table.lastSerial = entry->serial;
  table.last = cache;
  return cache;
}

// The cache lives on the platform heap, like the pages: it must not come from itself. Each
// cache has cache lines of its own, so that two threads never write the same line.
ThreadSlotCache* ThreadSlotCache::Adopt(MemoryManager& heap) {
  void* memory = std::aligned_alloc(alignof(ThreadSlotCache), sizeof(ThreadSlotCache));
  if (!memory) return nullptr;
  auto* cache = new (memory) ThreadSlotCache();
  std::lock_guard<CriticalSection> hold(heap.m_lock);
  cache->m_next = heap.m_caches;
  heap.m_caches = cache;
  return cache;
}

void ThreadSlotCache::Drain(MemoryManager& heap) {
  std::lock_guard<CriticalSection> hold(heap.m_lock);
  for (int pool = 0; pool < MemoryManager::kPools; ++pool) {
    if (!m_head[pool]) continue;
    heap.ReturnSlots(pool, m_head[pool], m_count[pool]);
    m_head[pool] = nullptr;
    m_count[pool] = 0;
  }
  for (ThreadSlotCache** link = &heap.m_caches; *link; link = &(*link)->m_next) {
    if (*link != this) continue;
    *link = m_next;
    break;
  }
  this->~ThreadSlotCache();
  std::free(this);
}

// Dekker's pattern between the owner's busy flag and the checker's freeze flag; the
// checker's process-wide barrier stands in for the owner's fence.
inline bool ThreadSlotCache::Enter() {
  m_busy.store(1, std::memory_order_relaxed);
  plat::ThreadBarrier();
  if (!m_frozen.load(std::memory_order_acquire)) return true;
  Leave();
  return false;
}

void ThreadSlotCache::Freeze(ThreadSlotCache* caches) {
  if (!caches) return;
  for (ThreadSlotCache* cache = caches; cache; cache = cache->m_next) cache->m_frozen.store(1, std::memory_order_relaxed);
  plat::FlushProcessWriteBuffers();
  for (ThreadSlotCache* cache = caches; cache; cache = cache->m_next) {
    // An owner is busy for a few dozen instructions, unless the scheduler took it away.
    while (cache->m_busy.load(std::memory_order_acquire)) std::this_thread::yield();
  }
}

void ThreadSlotCache::Thaw(ThreadSlotCache* caches) {
  for (ThreadSlotCache* cache = caches; cache; cache = cache->m_next) cache->m_frozen.store(0, std::memory_order_release);
}

// Only an empty pool of the cache is refilled: the chain from the heap becomes the list.
bool ThreadSlotCache::Refill(MemoryManager& heap, int pool) {
  int taken = 0;
  m_head[pool] = heap.TakeSlots(pool, kBatch[pool], taken);
  m_count[pool] = m_head[pool] ? taken : 0;
  if (m_limit[pool] < kMostCached) m_limit[pool] = std::min(m_limit[pool] + kBatch[pool], kMostCached);
  return m_head[pool] != nullptr;
}

// Keeps the most recently freed slots, which are likely still in the processor's cache, and
// gives the rest back as one chain, which the next refill of any cache takes whole.
void ThreadSlotCache::Spill(MemoryManager& heap, int pool) {
  Slot* keptLast = m_head[pool];
  for (int i = 1; i < kBatch[pool]; ++i) keptLast = keptLast->link.next;
  Slot* first = keptLast->link.next;
  keptLast->link.next = nullptr;
  const int spilled = m_count[pool] - kBatch[pool];
  m_count[pool] = kBatch[pool];
  heap.ReturnSlots(pool, first, spilled);
}

inline void* ThreadSlotCache::Pop(int pool, std::size_t size, const char* file, int line) {
  Slot* slot = m_head[pool];
  m_head[pool] = slot->link.next;
  --m_count[pool];
  memslot::HandOut(slot, pool, size, file, line);
  Leave();
  return memslot::UserOf(slot);
}

inline bool ThreadSlotCache::Push(Slot* slot, int pool) {
  memslot::Retire(slot, MemoryManager::SlotStride(static_cast<std::size_t>(16) << pool) - MemoryManager::kSlotHeader);
  slot->link.next = m_head[pool];
  m_head[pool] = slot;
  Leave();
  return ++m_count[pool] > m_limit[pool];
}

// The hot paths call nothing but the rare ways out, as tail calls, so that they need no
// stack frame of their own.
void* ThreadSlotCache::Alloc(MemoryManager& heap, int pool, std::size_t size, const char* file, int line) {
  ThreadSlotCache* cache = Last(heap);
  if (!cache || !cache->m_head[pool] || !cache->Enter()) return AllocSlow(heap, pool, size, file, line);
  return cache->Pop(pool, size, file, line);
}

void* ThreadSlotCache::AllocSlow(MemoryManager& heap, int pool, std::size_t size, const char* file, int line) {
  ThreadSlotCache* cache = Of(heap);
  if (!cache || (!cache->m_head[pool] && !cache->Refill(heap, pool)) || !cache->Enter()) {
    return heap.AllocShared(size, file, line);
  }
  return cache->Pop(pool, size, file, line);
}

void ThreadSlotCache::Free(MemoryManager& heap, Slot* slot, int pool) {
  ThreadSlotCache* cache = Last(heap);
  if (!cache || !cache->Enter()) return FreeSlow(heap, slot, pool);
  if (cache->Push(slot, pool)) cache->Spill(heap, pool);
}

void ThreadSlotCache::FreeSlow(MemoryManager& heap, Slot* slot, int pool) {
  ThreadSlotCache* cache = Of(heap);
  if (!cache || !cache->Enter()) return heap.FreeShared(slot);
  if (cache->Push(slot, pool)) cache->Spill(heap, pool);
}
