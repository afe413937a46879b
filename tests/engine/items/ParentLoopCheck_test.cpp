// The skeleton's loop check: forests pass, every kind of loop is found, also after the
// parents of a few nodes change, and no check walks a node more than twice, however deep the
// skeleton (a hostile model file's chain of nodes once held the loader for minutes).
#include "engine/items/ParentLoopCheck.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

struct LoopCase {
  const char* name;
  std::vector<int32_t> parents;
  bool forest;
};

TEST(ParentLoopCheckTest, FindsLoopsAnywhereInTheTable) {
  const LoopCase cases[] = {
      {"empty", {}, true},
      {"roots only", {-1, -1, -1}, true},
      {"two trees", {-1, 0, 0, -1, 3, 4}, true},
      {"parents after children", {2, 2, -1, 1}, true},
      {"a node its own parent", {-1, 1, 0}, false},
      {"two nodes each other's parent", {1, 0, -1}, false},
      {"a loop above a branch", {-1, 2, 3, 1, 1}, false},
      {"a loop far from node 0", {-1, 0, 1, 2, 5, 6, 4}, false},
  };
  for (const LoopCase& c : cases) {
    ParentLoopCheck check(c.parents.size());
    EXPECT_EQ(check.FormsForest(c.parents), c.forest) << c.name;
  }
}

TEST(ParentLoopCheckTest, ReParentingIsCheckedFromTheChangedNodes) {
  std::vector<int32_t> parents = {-1, 0, 1, 2, 3};
  ParentLoopCheck check(parents.size());
  ASSERT_TRUE(check.FormsForest(parents));
  parents[1] = 4;  // the chain's top now hangs below its own bottom
  const int32_t changed[] = {1};
  EXPECT_FALSE(check.ReachRoots(parents, changed));
  // A failed check leaves nothing behind for the next one.
  parents[1] = -1;
  EXPECT_TRUE(check.ReachRoots(parents, changed));
  parents[3] = 0;
  const int32_t moved[] = {3};
  EXPECT_TRUE(check.ReachRoots(parents, moved));
}

TEST(ParentLoopCheckTest, NoCheckWalksANodeMoreThanTwice) {
  constexpr int32_t kNodes = 200000;
  std::vector<int32_t> chain(kNodes);
  std::iota(chain.begin(), chain.end(), -1);  // node i hangs below node i - 1
  ParentLoopCheck check(chain.size());
  ASSERT_TRUE(check.FormsForest(chain));
  EXPECT_LE(check.Steps(), 2u * kNodes);
  // Every node of the deepest end re-parented at once still walks the chain once.
  std::vector<int32_t> deepest(1000);
  std::iota(deepest.begin(), deepest.end(), kNodes - 1000);
  const uint64_t before = check.Steps();
  ASSERT_TRUE(check.ReachRoots(chain, deepest));
  EXPECT_LE(check.Steps() - before, 2u * kNodes);
  chain[0] = kNodes - 1;
  EXPECT_FALSE(check.FormsForest(chain));
}

}  // namespace
