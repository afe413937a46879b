#pragma once
// Reading and writing the header of a heap slot, shared by the heap's locked path and the
// threads' caches of free slots. Under AddressSanitizer the user bytes of a free slot are
// poisoned, so a use after release is reported where it happens.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/MemoryManager.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VOK_POISON(addr, size) ASAN_POISON_MEMORY_REGION((addr), (size))
#define VOK_UNPOISON(addr, size) ASAN_UNPOISON_MEMORY_REGION((addr), (size))
#else
#define VOK_POISON(addr, size) ((void)(addr), (void)(size))
#define VOK_UNPOISON(addr, size) ((void)(addr), (void)(size))
#endif

namespace memslot {

using Slot = MemoryManager::Slot;

inline uint8_t* UserOf(Slot* slot) { return reinterpret_cast<uint8_t*>(slot) + MemoryManager::kSlotHeader; }

inline Slot* SlotOf(void* ptr) { return reinterpret_cast<Slot*>(static_cast<uint8_t*>(ptr) - MemoryManager::kSlotHeader); }

// Keeps the last 15 characters of the text, zero-terminated; empty for no text.
inline void SetSource(Slot* slot, const char* text) {
  constexpr std::size_t keep = sizeof(slot->source) - 1;
  const std::size_t length = text ? std::strlen(text) : 0;
  if (length >= keep) {
    std::memcpy(slot->source, text + length - keep, keep + 1);
    return;
  }
  std::memset(slot->source, 0, sizeof(slot->source));
  if (length) std::memcpy(slot->source, text, length);
}

inline uint32_t ReadEndGuard(Slot* slot) {
  uint32_t guard = 0;
  std::memcpy(&guard, UserOf(slot) + slot->size, sizeof(guard));
  return guard;
}

inline bool GuardsIntact(Slot* slot) {
  return slot->startGuard == MemoryManager::kStartGuard && ReadEndGuard(slot) == MemoryManager::kEndGuard;
}

// Fills the header of a slot that is handed out as a block of size bytes.
inline void HandOut(Slot* slot, intptr_t pool, std::size_t size, const char* file, int line) {
  slot->link.pool = pool;
  slot->size = static_cast<uint32_t>(size);
  SetSource(slot, file);
  slot->line = line;
  slot->startGuard = MemoryManager::kStartGuard;
  VOK_UNPOISON(UserOf(slot), size + MemoryManager::kEndGuardBytes);
  const uint32_t guard = MemoryManager::kEndGuard;
  std::memcpy(UserOf(slot) + size, &guard, sizeof(guard));
}

// Marks a released slot of a pool free and poisons its user bytes.
inline void Retire(Slot* slot, std::size_t userBytes) {
  static constexpr char kFreed[sizeof(slot->source)] = "<freed>";
  std::memcpy(slot->source, kFreed, sizeof(kFreed));
  slot->line = 0;
  slot->size = 0;
  VOK_POISON(UserOf(slot), userBytes);
}

}  // namespace memslot
