/*
 * Turns held keys into an impulse by searching ever smaller sets of them for a stored combination.
 * FindImpulse settles which key must take part, and Match builds a fresh Search for it, whose
 * gathered candidates let Run cut hopeless branches. Add keeps a combination from belonging to two
 * impulses and maintains the size bound that Run relies on.
 */
#include "viskor/client/KeyMap.h"

#include <algorithm>

// One Match: the search over the subsets of rest, with the combinations it could find
// gathered first (the key and otherwise codes of rest) and the subsets that found nothing.
// Both only leave out work whose answer is already known, so the order in which subsets and
// combinations are tried, and with it the answer, are those of the plain search.
class KeyMap::Search {
 public:
  // Run only ever shrinks rest, so a combination that does not fit the starting set can never fit
  // later and is left out here.
  Search(const KeyMap& map, const KeyCombination& rest, uint32_t key) : m_map(map), m_key(key) {
    for (const Entry& entry : map.m_entries) {
      for (const KeyCombination& keys : entry.combinations) {
        if (!keys.Contains(key)) continue;
        const KeyCombination others = keys.Without(key);
        if (others.IsSubsetOf(rest)) m_candidates.push_back(others);
      }
    }
  }

  const Entry* Run(const KeyCombination& rest, KeyCombination& matched) {
    if (!HoldsCandidate(rest) || m_failed.count(rest) != 0) return nullptr;
    const uint32_t b = rest.Size();
    const uint32_t maxKeys = m_map.m_maxKeys;
    if (b <= maxKeys && b <= 1) {
      if (const Entry* entry = Attempt(rest.With(m_key), matched)) return entry;
      return Attempt(KeyCombination{m_key}, matched);
    }
    // Each attempt below has b codes, so above maxKeys none could equal a stored combination and
    // only the recursion goes on.
    if (b <= maxKeys) {
      // Ascending x drops the smallest code first: with rest 17 and 261 and key 30, 261 with 30 is
      // tried before 17 with 30.
      for (int32_t x = rest.Next(-1); x >= 0; x = rest.Next(x)) {
        if (const Entry* entry = Attempt(rest.Without(static_cast<uint32_t>(x)).With(m_key), matched)) return entry;
      }
    }
    for (int32_t x = rest.Next(-1); x >= 0; x = rest.Next(x)) {
      if (const Entry* entry = Run(rest.Without(static_cast<uint32_t>(x)), matched)) return entry;
    }
    // Different drop orders reach the same subset: from four codes, dropping A then B or B then A
    // leaves the same pair.
    m_failed.insert(rest);
    return nullptr;
  }

 private:
  bool HoldsCandidate(const KeyCombination& keys) const {
    return std::any_of(m_candidates.begin(), m_candidates.end(),
                       [&keys](const KeyCombination& others) { return others.IsSubsetOf(keys); });
  }

  const Entry* Attempt(const KeyCombination& keys, KeyCombination& matched) const {
    const Entry* entry = m_map.FindCombination(keys);
    if (entry) matched = keys;
    return entry;
  }

  const KeyMap& m_map;
  uint32_t m_key;
  std::vector<KeyCombination> m_candidates;
  std::unordered_set<KeyCombination, KeyCombinationHash> m_failed;
};

void KeyMap::Add(const KeyCombination& keys, int32_t impulse) {
  for (Entry& entry : m_entries) {
    if (entry.impulse != impulse) std::erase(entry.combinations, keys);
  }
  auto own = std::find_if(m_entries.begin(), m_entries.end(), [impulse](const Entry& e) { return e.impulse == impulse; });
  // Growing the vector can move the entries, so pointers from FindCombination or Match must not be
  // kept across Add.
  if (own == m_entries.end()) own = m_entries.insert(m_entries.end(), Entry{impulse, {}});
  own->combinations.push_back(keys);
  m_maxKeys = std::max(m_maxKeys, keys.Size());
}

const KeyMap::Entry* KeyMap::FindCombination(const KeyCombination& keys) const {
  for (const Entry& entry : m_entries) {
    if (std::find(entry.combinations.begin(), entry.combinations.end(), keys) != entry.combinations.end()) return &entry;
  }
  return nullptr;
}

const KeyMap::Entry* KeyMap::Match(const KeyCombination& rest, uint32_t key, KeyCombination& matched) const {
  Search search(*this, rest, key);
  return search.Run(rest, matched);
}

int32_t KeyMap::FindImpulse(const KeyCombination& held, int32_t key, KeyCombination& matched) const {
  matched.Clear();
  if (key >= 0) {
    // Match needs rest without the key, whether or not held still contains it.
    const Entry* entry = Match(held.Without(static_cast<uint32_t>(key)), static_cast<uint32_t>(key), matched);
    return entry ? entry->impulse : 0;
  }
  // Mouse and modifier codes lie above the scan codes and so go first: holding 30 and 261 tries
  // 261 as the key, then 30.
  for (int32_t k = held.Previous(-1); k >= 0; k = held.Previous(k)) {
    if (const Entry* entry = Match(held.Without(static_cast<uint32_t>(k)), static_cast<uint32_t>(k), matched)) {
      return entry->impulse;
    }
  }
  return 0;
}
