#pragma once
// ParentLoopCheck: finds loops in a skeleton's parent table (a parent index per node, -1 for
// a root; every index inside the table). Each check walks a node at most twice, whatever the
// depth of the skeleton, so that a hostile model file cannot hold the loader: a check of all
// nodes is linear in the node count, and a check from a few nodes (those an animation
// re-parents) costs only the nodes above them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class ParentLoopCheck {
 public:
  explicit ParentLoopCheck(size_t nodeCount) : m_marks(nodeCount, 0) {}

  // True when walking up from every node reaches a root.
  bool FormsForest(const std::vector<int32_t>& parents);
  // True when walking up from each of the start nodes reaches a root; enough after changing
  // the parents of the start nodes of a table that formed a forest before.
  bool ReachRoots(const std::vector<int32_t>& parents, std::span<const int32_t> starts);

  // The node steps the checks have taken so far.
  uint64_t Steps() const { return m_steps; }

 private:
  void Begin();
  bool ReachesRoot(const std::vector<int32_t>& parents, int32_t start);

  // Per node: the walk of the current check it was met on, or that it is known to reach a
  // root in the current check. Older values belong to earlier checks.
  std::vector<uint32_t> m_marks;
  uint32_t m_onWalk = 0;
  uint32_t m_rooted = 0;
  uint64_t m_steps = 0;
};
