#pragma once
// The key map's search for a key among held codes as it reads, without any shortcut: every
// subset, one code dropped at a time. The tests compare the bounded search with it, the
// benchmark its cost.

#include "viskor/client/KeyMap.h"

namespace client_tests {

inline const KeyMap::Entry* PlainMatch(const KeyMap& map, const KeyCombination& rest, uint32_t key,
                                       KeyCombination& out) {
  auto attempt = [&](const KeyCombination& keys) {
    const KeyMap::Entry* entry = map.FindCombination(keys);
    if (entry) out = keys;
    return entry;
  };
  const uint32_t b = rest.Size();
  if (b <= map.MaxKeys() && b <= 1) {
    if (const KeyMap::Entry* entry = attempt(rest.With(key))) return entry;
    return attempt(KeyCombination{key});
  }
  if (b <= map.MaxKeys()) {
    for (int32_t x = rest.Next(-1); x >= 0; x = rest.Next(x)) {
      if (const KeyMap::Entry* entry = attempt(rest.Without(static_cast<uint32_t>(x)).With(key))) return entry;
    }
  }
  for (int32_t x = rest.Next(-1); x >= 0; x = rest.Next(x)) {
    if (const KeyMap::Entry* entry = PlainMatch(map, rest.Without(static_cast<uint32_t>(x)), key, out)) return entry;
  }
  return nullptr;
}

}  // namespace client_tests
