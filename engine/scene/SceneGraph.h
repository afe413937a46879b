#pragma once
// SceneGraph: the scene of a world. The root node under which every scene node hangs; a square
// grid of 64 x 64 cells of 320 x 320 world units recording, per node class, which cells each
// top-level node covers (and which cells its ground shadow covers); the nodes that want a
// per-frame update; and the nodes that expire at a given time.
//
// Only top-level nodes (children of the root) are placed. A node inside a placed subtree is
// listed in its top-level ancestor's subtree layers; when a subtree changes, its top-level
// node is moved. The root owns the nodes; the grid owns only its cells, entries and lists.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "engine/scene/Node.h"

struct SceneCell;
struct SceneEntry;

class SceneGraph {
 public:
  static constexpr int32_t GRID_SIZE = 64;
  static constexpr int32_t CELL_COUNT = GRID_SIZE * GRID_SIZE;
  static constexpr int32_t LAYER_COUNT = 32;
  static constexpr float CELL_UNITS = 320.0f;
  // A shadow reaches this many times its caster's height beyond the caster's box.
  static constexpr float SHADOW_REACH = 1.3f;

  // The cell key: column in the low 16 bits, row in the high 16 bits.
  static constexpr int32_t CellKey(int32_t x, int32_t y) { return x + 65536 * y; }
  static constexpr int32_t CellIndex(int32_t key) { return (key & 0xFFFF) + GRID_SIZE * (key >> 16); }
  // The layer of a node's class, -1 for a class index outside the layers.
  static int32_t LayerOf(const Node& node);

  // Removes the expired node from the scene and from whatever else refers to it.
  using ExpiredNodeRemover = std::function<void(Node*)>;

  SceneGraph();
  ~SceneGraph();
  SceneGraph(const SceneGraph&) = delete;
  SceneGraph& operator=(const SceneGraph&) = delete;

  Node& Root() { return m_root; }
  // The level's size in cells; the grid records only columns and rows below it. Sizes outside
  // 1 to 64 are clamped into that range with a log line.
  void SetLevelSize(int32_t cells);
  int32_t GetLevelSize() const { return m_levelSize; }

  void Add(Node* node);
  // A node without a scene entry is left alone.
  void Remove(Node* node);
  void Move(Node* node);
  bool IsPlaced(const Node* node) const;
  void Clear();

  // Appends the node when its expiry time is greater than 0.
  void AddToExpiryList(Node* node);
  // Erases every occurrence of the node.
  void RemoveFromExpiryList(Node* node);
  // Removes and deletes every node on the expiry list.
  void DeleteExpiryNodes();
  // Put in place by the game client, which also drops the node from its id maps; without one
  // the grid takes the node out of the scene and deletes it itself.
  void SetExpiredNodeRemover(ExpiredNodeRemover remover) { m_expiredNodeRemover = std::move(remover); }
  // Takes the node and its subtree off the expiry list, out of the grid and out of its parent,
  // and deletes it.
  void RemoveNode(Node* node);

  // The scene's list of nodes whose Update it calls each frame.
  void JoinUpdateList(Node* node);
  void LeaveUpdateList(Node* node);

  // Once per frame: the scheduled updates, then expiry, then the transforms of the tree.
  void Update();
  // Every node's last visible frame = the frame counter + offset.
  void SetVisibleFrameForAll(int32_t offset);

  // The top-level nodes of the layer standing in cell (x, y), once per recording.
  const std::vector<Node*>& NodesInCell(int32_t x, int32_t y, int32_t layer) const;
  const std::vector<Node*>& ShadowCastersInCell(int32_t x, int32_t y) const;
  // The nodes of the subtree of a placed top-level node with the layer; empty when not placed.
  const std::vector<Node*>& SubtreeLayer(const Node* node, int32_t layer) const;
  const std::vector<int32_t>& CellKeys(const Node* node) const;
  const std::vector<int32_t>& ShadowKeys(const Node* node) const;
  int32_t GetNodeCount() const { return m_nodeCount; }
  const std::vector<Node*>& UpdateList() const { return m_updateList; }
  const std::list<Node*>& ExpiryList() const { return m_expiryList; }

 private:
  // The cell range covered by the box, clamped into the level.
  struct CellRange {
    int32_t x0, y0, x1, y1;
  };
  CellRange RangeOf(const CVector& min, const CVector& max) const;
  SceneCell& CellOf(int32_t key);
  void ListSubtree(SceneEntry& entry, Node* node);
  void EraseFromAncestorLayers(Node* node);
  void EraseSubtreeFromExpiryList(Node* node);
  void RunScheduledUpdates(int32_t now);
  void ExpireNodes(int32_t now);
  // Removes the nodes together: a node whose ancestor is among them goes with that ancestor.
  void RemoveTogether(const std::vector<Node*>& nodes, const ExpiredNodeRemover& remover);

  std::vector<Node*> m_updateList;
  // A list: the client erases cells of it while nodes expire.
  std::list<Node*> m_expiryList;
  std::vector<SceneCell> m_cells;
  int32_t m_nodeCount = 0;
  Node m_root;
  int32_t m_levelSize = GRID_SIZE;
  ExpiredNodeRemover m_expiredNodeRemover;
};
