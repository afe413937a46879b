#pragma once
// Reading and writing the header of a heap slot, shared by the heap's locked path and the
// threads' caches of free slots. Under AddressSanitizer the user bytes of a free slot are
// poisoned, so a use after release is reported where it happens.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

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

#if defined(__SANITIZE_ADDRESS__)
inline std::size_t TextLength(const char* text) { return std::strlen(text); }
#else
// The length of a zero-terminated text, read in aligned 16-byte blocks as the C library
// does: an aligned block never crosses a page, so the bytes read around the text are always
// mapped. Inline, so that the allocation path calls nothing. (AddressSanitizer would flag
// those bytes; its builds use strlen.)
inline std::size_t TextLength(const char* text) {
  const auto address = reinterpret_cast<uintptr_t>(text);
  const auto* block = reinterpret_cast<const __m128i*>(address & ~static_cast<uintptr_t>(15));
  const __m128i zero = _mm_setzero_si128();
  auto zeros = [&zero](const __m128i* at) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(at), zero)));
  };
  unsigned mask = zeros(block) >> (address & 15);
  if (mask) return static_cast<std::size_t>(__builtin_ctz(mask));
  do {
    ++block;
    mask = zeros(block);
  } while (!mask);
  return static_cast<std::size_t>(reinterpret_cast<const char*>(block) - text) + static_cast<std::size_t>(__builtin_ctz(mask));
}
#endif

using Slot = MemoryManager::Slot;

inline uint8_t* UserOf(Slot* slot) { return reinterpret_cast<uint8_t*>(slot) + MemoryManager::kSlotHeader; }

inline Slot* SlotOf(void* ptr) { return reinterpret_cast<Slot*>(static_cast<uint8_t*>(ptr) - MemoryManager::kSlotHeader); }

// Keeps the last 15 characters of the text, zero-terminated; empty for no text.
inline void SetSource(Slot* slot, const char* text) {
  constexpr std::size_t keep = sizeof(slot->source) - 1;
  const std::size_t length = text ? TextLength(text) : 0;
  if (length >= keep) {
    std::memcpy(slot->source, text + length - keep, keep + 1);
    return;
  }
  // Short texts are rare (source paths are long); a loop keeps the path free of calls.
  for (std::size_t i = 0; i < sizeof(slot->source); ++i) slot->source[i] = i < length ? text[i] : '\0';
}

// The source text of a slot nobody asked for: "<new>" or "<freed>".
template <std::size_t N>
inline void SetLabel(Slot* slot, const char (&label)[N]) {
  static_assert(N <= sizeof(Slot::source), "a label fits the source field");
  std::memset(slot->source, 0, sizeof(slot->source));
  std::memcpy(slot->source, label, N);
}

inline uint32_t ReadEndGuard(Slot* slot) {
  uint32_t guard = 0;
  std::memcpy(&guard, UserOf(slot) + slot->size, sizeof(guard));
  return guard;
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
  SetLabel(slot, "<freed>");
  slot->line = 0;
  slot->size = 0;
  VOK_POISON(UserOf(slot), userBytes);
}

}  // namespace memslot
