#pragma once
// The lowest id from 0 on that a sorted sequence of ids does not hold: where a counter that
// reached the largest int32 hands out ids again.

#include <cstdint>

template <class SortedIds, class IdOf>
int32_t LowestFreeId(const SortedIds& ids, IdOf idOf) {
  int32_t free = 0;
  for (const auto& entry : ids) {
    const int32_t id = idOf(entry);
    if (id > free) break;
    if (id == free) ++free;
  }
  return free;
}
