#pragma once
// KeyMap: which key combinations raise which impulse, for one game mode. Entries keep the
// order of their creation and each its combinations in the order added; a combination
// belongs to one impulse at most, an impulse may own several or none.
//
// FindImpulse answers which impulse the held keys raise for a key just pressed or released:
// among the combinations that hold the key and otherwise only held codes, the first that
// the search below meets (see Match). The search drops subsets by one code at a time, which
// would visit every subset of the held keys; it skips, with the same answer, every subset
// that holds no candidate combination and every subset already searched in vain, so a key
// with many held codes that nothing binds costs one pass over the map.

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "viskor/client/KeyCombination.h"

class KeyMap {
 public:
  struct Entry {
    int32_t impulse = 0;
    std::vector<KeyCombination> combinations;
  };

  // The combination leaves the entry of another impulse that had it (that entry stays, maybe
  // empty) and joins the impulse's entry, appended when new.
  void Add(const KeyCombination& keys, int32_t impulse);
  // Removes every entry; maxKeys stays.
  void Clear() { m_entries.clear(); }
  // The entry owning exactly these codes; null when none does.
  const Entry* FindCombination(const KeyCombination& keys) const;
  // The impulse of the combination that matches the held keys for key (-1: for any held key,
  // the largest first), and that combination in matched; 0 and matched empty when none does.
  int32_t FindImpulse(const KeyCombination& held, int32_t key, KeyCombination& matched) const;
  // The entry of the first combination the search meets for key with the other codes from
  // rest (key is not in rest); its codes in matched.
  const Entry* Match(const KeyCombination& rest, uint32_t key, KeyCombination& matched) const;

  const std::vector<Entry>& Entries() const { return m_entries; }
  // The most codes of any combination ever added.
  uint32_t MaxKeys() const { return m_maxKeys; }

 private:
  class Search;

  std::vector<Entry> m_entries;
  uint32_t m_maxKeys = 0;
};
