/*
 * Checks how a SceneGraph files nodes under grid cells, keeps its expiry and update lists, and
 * takes nodes out again. Tests hang nodes under the grid's root, place top-level ones with Add,
 * and read the cells, subtree layers and lists back; those about time also set the clock and call
 * Update. The tree owns the nodes, so a pointer is dead once Update or Clear has removed its node.
 * The fixture points the global scene context at its grid, because nodes can join and leave the
 * scene through that context rather than through the grid.
 */
#include "engine/scene/SceneGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "SceneTestSupport.h"
#include "engine/scene/GridSceneContext.h"
#include "engine/scene/NodeLoadpoint.h"

namespace {

using scene_tests::SceneTest;

// A node that schedules itself through the scene context and records its updates.
class ScheduledNode : public Node {
 public:
  // Joining happens in the constructor, so the scene context must be set before such a node is
  // created. It is then on the update list without any call to the grid's Add.
  ScheduledNode() { JoinScene(NODE_ON_UPDATE_LIST); }
  // Leaving here keeps the update list from holding a pointer to a freed node, and needs the
  // context to be set still.
  ~ScheduledNode() override { LeaveScene(); }
  int Update(int32_t dt, int32_t now) override {
    m_updates.emplace_back(dt, now);
    return 1;
  }
  std::vector<std::pair<int32_t, int32_t>> m_updates;
};

// Gives each test an empty 8 by 8 level and a context that forwards to it.
class SceneGraphTest : public SceneTest {
 protected:
  // The base fixture comes first because it registers the node classes and fills the server slots;
  // the context has to be set before a test creates a node.
  void SetUp() override {
    SceneTest::SetUp();
    SetSceneContext(&m_context);
    m_grid.SetLevelSize(8);
  }
  // Clear runs while the context is still set, because destructors such as that of ScheduledNode
  // call LeaveScene.
  void TearDown() override {
    m_grid.Clear();
    SetSceneContext(nullptr);
    SceneTest::TearDown();
  }

  // A top-level node with the box (relative to a world position of 0).
  Node* AddBoxNode(const char* name, CVector min, CVector max) {
    // Puts the node in the tree but not on the grid; a test calls m_grid.Add itself, after setting
    // the fields that Add reads, such as the expiry time.
    Node* node = Add<Node>(&m_grid.Root(), name);
    node->m_groupBox.min = min;
    node->m_groupBox.max = max;
    return node;
  }
  // Searches the layer of the node's own class, so the node must still be alive, even when the
  // expected answer is false.
  bool InCell(const Node* node, int32_t x, int32_t y) const {
    for (const Node* listed : m_grid.NodesInCell(x, y, SceneGraph::LayerOf(*node))) {
      if (listed == node) return true;
    }
    return false;
  }

  SceneGraph m_grid;
  // Holds a reference to m_grid and is therefore declared after it, which also means it is
  // destroyed first.
  GridSceneContext m_context{m_grid};
};

// The keys are compared as a whole vector, so their order counts: by column, then by row within a
// column.
struct PlacementCase {
  const char* name;
  CVector min;
  CVector max;
  std::vector<int32_t> keys;
};

TEST_F(SceneGraphTest, NodeIsRecordedInEveryCellItsBoxCoversClampedIntoTheLevel) {
  // A key holds the column in its low 16 bits and the row above them. With cells of 320 units, x
  // from 300 to 700 covers columns 0 to 2, and y from 400 to 500 lies in row 1. The 1e12 rows
  // exceed what an int32_t can hold, so clamping has to come before the conversion to a cell
  // number. Not a number ends in cell 0, while an infinite box covers all eight columns.
  const PlacementCase cases[] = {
      {"spanning three columns", {300, 10, 0}, {700, 20, 0}, {0, 1, 2}},
      {"two rows", {10, 300, 0}, {20, 330, 0}, {SceneGraph::CellKey(0, 0), SceneGraph::CellKey(0, 1)}},
      {"negative coordinates", {-500, -20, 0}, {-400, -10, 0}, {0}},
      {"beyond the level", {5000, 400, 0}, {6000, 500, 0}, {SceneGraph::CellKey(7, 1)}},
      {"far beyond the level", {1e12f, 400, 0}, {2e12f, 500, 0}, {SceneGraph::CellKey(7, 1)}},
      {"far before the level", {-1e12f, -1e12f, 0}, {-1e11f, 10, 0}, {0}},
      {"not a number", {std::nanf(""), 10, 0}, {std::nanf(""), 20, 0}, {0}},
      {"infinite", {-INFINITY, 10, 0}, {INFINITY, 20, 0}, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const PlacementCase& c : cases) {
    Node* node = AddBoxNode(c.name, c.min, c.max);
    m_grid.Add(node);
    EXPECT_EQ(m_grid.CellKeys(node), c.keys) << c.name;
    for (int32_t key : c.keys) EXPECT_TRUE(InCell(node, key & 0xFFFF, key >> 16)) << c.name << " key " << key;
    EXPECT_TRUE(m_grid.IsPlaced(node)) << c.name;
    // Remove takes the node off the grid without freeing it: the checks below still read its
    // class.
    m_grid.Remove(node);
    EXPECT_FALSE(m_grid.IsPlaced(node)) << c.name;
    for (int32_t key : c.keys) EXPECT_FALSE(InCell(node, key & 0xFFFF, key >> 16)) << c.name << " key " << key;
  }
  EXPECT_EQ(m_grid.GetNodeCount(), 0);
}

TEST_F(SceneGraphTest, ShadowOfANodeOneHundredTallReachesOneHundredThirtyFarther) {
  // The box lies in cell (1, 1) alone. Reaching 130 units farther gives 270, which is in cell 0,
  // on the low side, and 630, still short of cell 2 at 640, on the high side. That makes four
  // shadow cells.
  Node* node = AddBoxNode("tower", {400, 400, 0}, {500, 500, 100});
  m_grid.Add(node);
  EXPECT_EQ(m_grid.CellKeys(node), std::vector<int32_t>{SceneGraph::CellKey(1, 1)});
  const std::vector<int32_t> shadow = {SceneGraph::CellKey(0, 0), SceneGraph::CellKey(0, 1), SceneGraph::CellKey(1, 0),
                                       SceneGraph::CellKey(1, 1)};
  EXPECT_EQ(m_grid.ShadowKeys(node), shadow);
  EXPECT_EQ(m_grid.ShadowCastersInCell(0, 0), std::vector<Node*>{node});
  m_grid.Remove(node);
  EXPECT_TRUE(m_grid.ShadowCastersInCell(0, 0).empty());
}

TEST_F(SceneGraphTest, MovedNodeLeavesItsOldCells) {
  Node* node = AddBoxNode("walker", {10, 10, 0}, {20, 20, 0});
  m_grid.Add(node);
  // The world position is written directly, so Move works from it as it stands: the box becomes
  // 650 to 660, which is column 2. A count of 1 afterwards shows that Move does not count the node
  // a second time.
  node->m_worldPos = CVector(640, 0, 0);
  m_grid.Move(node);
  EXPECT_FALSE(InCell(node, 0, 0));
  EXPECT_TRUE(InCell(node, 2, 0));
  EXPECT_EQ(m_grid.GetNodeCount(), 1);
}

TEST_F(SceneGraphTest, SubtreeLayersListTheNodeAndItsDescendantsByClass) {
  Node* top = AddBoxNode("top", {0, 0, 0}, {10, 10, 0});
  Node* group = Add<Node>(top, "group");
  NodeLoadpoint* point = Add<NodeLoadpoint>(group, "point");
  // One Add of the top-level node files its whole subtree by class. The cells themselves list just
  // the node that was added, so the load point is found through the subtree layers of top and not
  // through NodesInCell.
  m_grid.Add(top);
  EXPECT_EQ(m_grid.SubtreeLayer(top, SceneGraph::LayerOf(*top)), (std::vector<Node*>{top, group}));
  EXPECT_EQ(m_grid.SubtreeLayer(top, SceneGraph::LayerOf(*point)), std::vector<Node*>{point});
  EXPECT_TRUE(m_grid.NodesInCell(0, 0, SceneGraph::LayerOf(*point)).empty());
}

TEST_F(SceneGraphTest, OnlyNodesWithAPositiveExpiryTimeEnterTheExpiryList) {
  Node* lasting = AddBoxNode("lasting", {}, {});
  Node* expiring = AddBoxNode("expiring", {}, {});
  // Must be set before Add, which decides at that moment whether the node goes on the expiry list.
  expiring->m_expiry = 5000;
  m_grid.Add(lasting);
  m_grid.Add(expiring);
  EXPECT_EQ(m_grid.ExpiryList(), std::list<Node*>{expiring});
  m_grid.Remove(expiring);
  EXPECT_TRUE(m_grid.ExpiryList().empty());
}

TEST_F(SceneGraphTest, ExpiredNodeLeavesTheSceneUnlessItKeepsAfterExpiry) {
  Node* gone = AddBoxNode("gone", {}, {});
  Node* kept = AddBoxNode("kept", {}, {});
  Node* later = AddBoxNode("later", {}, {});
  gone->m_expiry = 500;
  kept->m_expiry = 500;
  kept->m_keepAfterExpiry = 1;
  later->m_expiry = 5000;
  for (Node* node : {gone, kept, later}) m_grid.Add(node);
  // Add has already listed this node, so it is now on the list twice, and the update must drop
  // both entries.
  m_grid.AddToExpiryList(kept);
  SetTime(1000);
  m_grid.Update();
  EXPECT_EQ(m_grid.Root().m_childCount, 2);
  EXPECT_EQ(m_grid.Root().m_firstChild, kept);
  // Keeping works once: the expiry becomes -1, which is not a positive time, and the keep flag is
  // cleared.
  EXPECT_EQ(kept->m_expiry, -1);
  EXPECT_EQ(kept->m_keepAfterExpiry, 0);
  EXPECT_TRUE(m_grid.IsPlaced(kept));
  EXPECT_EQ(m_grid.ExpiryList(), std::list<Node*>{later});
  EXPECT_EQ(m_grid.GetNodeCount(), 2);
}

// Removing an expired parent deletes its child, which is on the expiry list too; whichever of
// them the list names first, both leave once and nothing freed is touched again.
TEST_F(SceneGraphTest, ParentAndChildExpiringTogetherAreRemovedOnce) {
  for (bool parentFirst : {true, false}) {
    Node* parent = AddBoxNode("parent", {0, 0, 0}, {10, 10, 0});
    Node* child = Add<Node>(parent, "child");
    Node* stays = AddBoxNode("stays", {}, {});
    parent->m_expiry = 500;
    child->m_expiry = 500;
    m_grid.Add(parent);
    m_grid.Add(stays);
    if (parentFirst) {
      m_grid.AddToExpiryList(child);
    } else {
      // Add listed the parent at once because its expiry is positive. To get the child in front,
      // the parent is taken off and listed again after it.
      m_grid.RemoveFromExpiryList(parent);
      m_grid.AddToExpiryList(child);
      m_grid.AddToExpiryList(parent);
    }
    SetTime(1000);
    m_grid.Update();
    EXPECT_EQ(m_grid.Root().m_childCount, 1) << parentFirst;
    EXPECT_EQ(m_grid.Root().m_firstChild, stays) << parentFirst;
    EXPECT_TRUE(m_grid.ExpiryList().empty()) << parentFirst;
    // The count covers nodes given to Add; the child never was, so one node remains.
    EXPECT_EQ(m_grid.GetNodeCount(), 1) << parentFirst;
    m_grid.Clear();
  }
}

// The first three flags set the case up and the last two are the outcome. A child that keeps still
// goes when its parent does, because deleting the parent deletes its children.
struct KeepCase {
  const char* name;
  bool parentKeeps;
  bool childKeeps;
  bool parentFirst;
  bool parentStays;
  bool childStays;
};

// Parent and child expire in the same update, one of them or both keeping after expiry, in
// either order on the list: what stays has expiry -1 and is off the list; what goes is
// removed once (AddressSanitizer catches a node or list cell used after it was freed).
TEST_F(SceneGraphTest, ParentAndChildExpiringTogetherWithKeepAfterExpiry) {
  const KeepCase cases[] = {
      {"parent keeps, parent first", true, false, true, true, false},
      {"parent keeps, child first", true, false, false, true, false},
      {"child keeps, parent first", false, true, true, false, false},
      {"child keeps, child first", false, true, false, false, false},
      {"both keep", true, true, true, true, true},
  };
  for (const KeepCase& c : cases) {
    Node* parent = AddBoxNode("parent", {0, 0, 0}, {10, 10, 0});
    Node* child = Add<Node>(parent, "child");
    parent->m_expiry = 500;
    child->m_expiry = 500;
    parent->m_keepAfterExpiry = c.parentKeeps;
    child->m_keepAfterExpiry = c.childKeeps;
    // Add lists the parent, so listing the child before or after that call sets the order.
    if (!c.parentFirst) m_grid.AddToExpiryList(child);
    m_grid.Add(parent);
    if (c.parentFirst) m_grid.AddToExpiryList(child);
    // Named twice: every occurrence goes with it.
    m_grid.AddToExpiryList(child);
    SetTime(1000);
    m_grid.Update();
    EXPECT_TRUE(m_grid.ExpiryList().empty()) << c.name;
    // An ASSERT, because the checks below read the parent, which would be freed memory had it been
    // removed.
    ASSERT_EQ(m_grid.Root().m_firstChild != nullptr, c.parentStays) << c.name;
    if (c.parentStays) {
      EXPECT_EQ(parent->m_expiry, -1) << c.name;
      EXPECT_TRUE(m_grid.IsPlaced(parent)) << c.name;
      EXPECT_EQ(parent->m_firstChild != nullptr, c.childStays) << c.name;
      if (c.childStays) {
        EXPECT_EQ(child->m_expiry, -1) << c.name;
      }
    }
    m_grid.Clear();
    // Puts the clock back before the expiry time of 500, so that the next case starts with nodes
    // that have not expired.
    SetTime(0);
  }
}

TEST_F(SceneGraphTest, ExpiredChildLeavesItsTopLevelNodesSubtreeLayers) {
  Node* top = AddBoxNode("top", {0, 0, 0}, {10, 10, 0});
  Node* child = Add<Node>(top, "child");
  child->m_expiry = 500;
  m_grid.Add(top);
  // Add does not list descendants for expiry, so the child is listed by hand. When it is deleted,
  // the layer kept for top must lose it too, or it would hold a freed pointer.
  m_grid.AddToExpiryList(child);
  SetTime(1000);
  m_grid.Update();
  EXPECT_EQ(top->m_childCount, 0);
  EXPECT_EQ(m_grid.SubtreeLayer(top, SceneGraph::LayerOf(*top)), std::vector<Node*>{top});
}

TEST_F(SceneGraphTest, ExpiredNodesGoThroughTheRemoverPutInPlace) {
  Node* node = AddBoxNode("replicated", {}, {});
  node->m_expiry = 500;
  m_grid.Add(node);
  std::vector<Node*> removed;
  // The function takes over the removal of expired nodes, so it has to remove the node itself.
  // RemoveNode, unlike Remove, also takes it out of the tree.
  m_grid.SetExpiredNodeRemover([&](Node* expired) {
    removed.push_back(expired);
    m_grid.RemoveNode(expired);
  });
  SetTime(1000);
  m_grid.Update();
  EXPECT_EQ(removed, std::vector<Node*>{node});
  EXPECT_EQ(m_grid.Root().m_childCount, 0);
}

TEST_F(SceneGraphTest, DeleteExpiryNodesDeletesParentAndChildOnce) {
  Node* parent = AddBoxNode("parent", {}, {});
  Node* child = Add<Node>(parent, "child");
  Node* stays = AddBoxNode("stays", {}, {});
  parent->m_expiry = 9000;
  child->m_expiry = 9000;
  m_grid.Add(parent);
  m_grid.Add(stays);
  m_grid.AddToExpiryList(child);
  // The clock still stands at 0 and the expiry is 9000: being on the list is enough to be deleted
  // here, whatever the time. The child is listed as well but goes with its parent.
  m_grid.DeleteExpiryNodes();
  EXPECT_EQ(m_grid.Root().m_firstChild, stays);
  EXPECT_EQ(m_grid.Root().m_childCount, 1);
  EXPECT_TRUE(m_grid.ExpiryList().empty());
  EXPECT_EQ(m_grid.GetNodeCount(), 1);
}

TEST_F(SceneGraphTest, ScheduledNodeIsUpdatedThroughTheGridFirstWithOneHundredMilliseconds) {
  auto* node = Add<ScheduledNode>(&m_grid.Root(), "ticker");
  EXPECT_EQ(m_grid.UpdateList(), std::vector<Node*>{node});
  SetTime(1000);
  m_grid.Update();
  SetTime(1300);
  m_grid.Update();
  // Zero stops the updates, so the call at 1600 leaves no record. The first update gets 100 ms
  // although the clock reads 1000, and the second gets the real difference, 1300 - 1000 = 300.
  node->m_nextUpdate = 0;
  SetTime(1600);
  m_grid.Update();
  const std::vector<std::pair<int32_t, int32_t>> expected = {{100, 1000}, {300, 1300}};
  EXPECT_EQ(node->m_updates, expected);
  m_grid.Clear();
  EXPECT_TRUE(m_grid.UpdateList().empty());
}

TEST_F(SceneGraphTest, ClearOnAnEmptySceneLeavesTheListsEmpty) {
  // TearDown clears once more, so clearing an empty scene has to be repeatable.
  m_grid.Clear();
  EXPECT_EQ(m_grid.Root().m_childCount, 0);
  EXPECT_TRUE(m_grid.ExpiryList().empty());
  EXPECT_TRUE(m_grid.UpdateList().empty());
  EXPECT_EQ(m_grid.GetNodeCount(), 0);
}

TEST_F(SceneGraphTest, VisibleFrameForAllReachesNodesBelowTheTopLevel) {
  Node* top = AddBoxNode("top", {}, {});
  Node* child = Add<Node>(top, "child");
  SetFrame(250);
  // The argument is an offset from the current frame: 250 - 1 = 249. Neither node was given to
  // Add, so the walk follows the tree and not the cells.
  m_grid.SetVisibleFrameForAll(-1);
  EXPECT_EQ(top->m_lastVisibleFrame, 249);
  EXPECT_EQ(child->m_lastVisibleFrame, 249);
}

TEST_F(SceneGraphTest, LevelSizeOutsideTheGridIsClamped) {
  // The size is held between 1 and GRID_SIZE; at least one cell must remain for positions to be
  // clamped into.
  m_grid.SetLevelSize(100);
  EXPECT_EQ(m_grid.GetLevelSize(), SceneGraph::GRID_SIZE);
  m_grid.SetLevelSize(0);
  EXPECT_EQ(m_grid.GetLevelSize(), 1);
}

}  // namespace
