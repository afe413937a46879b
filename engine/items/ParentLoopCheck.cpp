#include "engine/items/ParentLoopCheck.h"

void ParentLoopCheck::Begin() {
  m_onWalk = m_rooted + 1;
  m_rooted += 2;
}

bool ParentLoopCheck::FormsForest(const std::vector<int32_t>& parents) {
  Begin();
  const auto count = static_cast<int32_t>(parents.size());
  for (int32_t node = 0; node < count; ++node) {
    if (!ReachesRoot(parents, node)) return false;
  }
  return true;
}

bool ParentLoopCheck::ReachRoots(const std::vector<int32_t>& parents, std::span<const int32_t> starts) {
  Begin();
  for (const int32_t start : starts) {
    if (!ReachesRoot(parents, start)) return false;
  }
  return true;
}

// The walk stops at a root or at a node an earlier walk of this check reached a root from;
// meeting a node of its own walk again is a loop. The nodes walked then reach a root too.
bool ParentLoopCheck::ReachesRoot(const std::vector<int32_t>& parents, int32_t start) {
  const auto count = static_cast<int32_t>(parents.size());
  if (static_cast<size_t>(count) > m_marks.size()) m_marks.resize(parents.size(), 0);
  int32_t node = start;
  while (node >= 0 && node < count && m_marks[static_cast<size_t>(node)] != m_rooted) {
    uint32_t& mark = m_marks[static_cast<size_t>(node)];
    if (mark == m_onWalk) return false;
    mark = m_onWalk;
    ++m_steps;
    node = parents[static_cast<size_t>(node)];
  }
  for (node = start; node >= 0 && node < count && m_marks[static_cast<size_t>(node)] == m_onWalk;
       node = parents[static_cast<size_t>(node)]) {
    m_marks[static_cast<size_t>(node)] = m_rooted;
    ++m_steps;
  }
  return true;
}
