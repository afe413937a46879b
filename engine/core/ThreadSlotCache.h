#pragma once
// One thread's free slots of the pools of one heap, so that most allocations and releases
// take no lock. The thread pops and pushes slots here and writes their headers; the heap's
// lock is taken only to refill a pool's list or spill a full one back to the heap.
//
// The block check walks every slot header while the owners keep writing theirs, so each
// cache has a gate: the owner marks itself busy around a header write and looks for the
// checker's freeze flag, the checker raises the flag on every cache and waits until none is
// busy. The owner's side is a store, a compiler barrier and a load; the checker pays for the
// ordering with a process-wide barrier (plat::FlushProcessWriteBuffers).

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/core/MemoryManager.h"

class alignas(64) ThreadSlotCache {
 public:
  // A block of a pool from the calling thread's cache; the heap's locked path serves it when
  // the thread has no cache, the cache is frozen or the heap has no slot left.
  static void* Alloc(MemoryManager& heap, int pool, std::size_t size, const char* file, int line);
  // Takes a released slot of a pool into the calling thread's cache, or gives it to the heap's
  // locked path when the thread has no cache or the cache is frozen.
  static void Free(MemoryManager& heap, MemoryManager::Slot* slot, int pool);

  // Heaps announce themselves, so that a thread ending later never touches a destroyed one.
  static void HeapCreated(MemoryManager& heap);
  static void HeapDestroyed(MemoryManager& heap);

  // The checker's side, under the heap's lock: after Freeze no cache of the heap writes a
  // slot header until Thaw.
  static void Freeze(ThreadSlotCache* caches);
  static void Thaw(ThreadSlotCache* caches);

  // Hands the calling thread's caches back to their heaps; called when the thread ends.
  static void DrainThread();

 private:
  bool Enter();
  void Leave() { m_busy.store(0, std::memory_order_release); }
  ThreadSlotCache();
  // Fills an empty pool of the cache from the heap; false when the heap has no slot left.
  bool Refill(MemoryManager& heap, int pool);
  void Spill(MemoryManager& heap, int pool);

  // The calling thread's cache of the heap when it is the one the thread used last, else null.
  static ThreadSlotCache* Last(const MemoryManager& heap);
  // The calling thread's cache of the heap, made on first use; null when the thread can have
  // none (it is ending, or keeps caches for too many heaps).
  static ThreadSlotCache* Of(MemoryManager& heap);
  static void* AllocSlow(MemoryManager& heap, int pool, std::size_t size, const char* file, int line);
  static void FreeSlow(MemoryManager& heap, MemoryManager::Slot* slot, int pool);
  // Hands out the head slot of a pool; the caller has entered.
  void* Pop(int pool, std::size_t size, const char* file, int line);
  // Takes a released slot in; the caller has entered. True when the pool should spill.
  bool Push(MemoryManager::Slot* slot, int pool);
  static ThreadSlotCache* Adopt(MemoryManager& heap);
  // Under the lock of the live heaps.
  static bool IsLive(uint64_t serial, const MemoryManager* heap);
  // Forgets the caches of heaps destroyed since, making room in the thread's table.
  static void ForgetDeadHeaps();
  // Hands every cached slot back to the heap and frees the cache.
  void Drain(MemoryManager& heap);

  // Owner: 1 while it writes slot headers.
  std::atomic<uint32_t> m_busy{0};
  // Checker: 1 while it walks the heap; the owner then takes the locked path.
  std::atomic<uint32_t> m_frozen{0};
  MemoryManager::Slot* m_head[MemoryManager::kPools] = {};
  int32_t m_count[MemoryManager::kPools] = {};
  // Slots a pool may hold before it spills; grows with every refill (ThreadSlotCache.cpp).
  int32_t m_limit[MemoryManager::kPools];
  // The next cache of the same heap, under the heap's lock.
  ThreadSlotCache* m_next = nullptr;
};
