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

class Frustum;
class IRenderer;
class Landscape;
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
  // A node just linked below a placed top-level node: it and its subtree join the top's
  // lists and the top is placed again by its box, without listing the rest of its subtree.
  void AddLinked(Node* node);
  bool IsPlaced(const Node* node) const;
  // How deep a node tree may grow below the root: deeper links are refused, so no walk over
  // a tree runs out of stack.
  static constexpr int32_t MAX_TREE_DEPTH = 64;
  // The node's depth (1 for a top-level node), counted up to MAX_TREE_DEPTH + 1 at most.
  static int32_t DepthBelowRoot(const Node* node);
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

  // ---- Visibility (SceneVisibility.cpp) ----
  // Once per frame the cells the view frustum sees get a view bit, the flagged cells are
  // walked ring by ring from the camera outward, and the nodes that pass a sphere and size
  // test are collected into one visible list per class, drawn pass by pass.
  static constexpr int32_t VISIBLE_LIST_SIZE = 1000;
  // At most this many nodes of one class are listed in a frame.
  static constexpr int32_t VISIBLE_LIST_LIMIT = 999;
  static constexpr uint8_t VIEW_BIT_NORMAL = 1;
  static constexpr uint8_t VIEW_BIT_REFLECTION = 2;
  static constexpr int32_t VIEW_BITS_SIDE = 256;
  // Ring r of the ring table starts at entry 6 r^2 + 2 r and has room for 12 r + 8 cells.
  static constexpr int32_t RING_TABLE_SIZE = 240000;
  static constexpr int32_t RING_TABLE_RINGS = 199;
  static constexpr int32_t RingBase(int32_t ring) { return 6 * ring * ring + 2 * ring; }
  static constexpr int32_t RingRoom(int32_t ring) { return 12 * ring + 8; }
  // The radius below which a node counts as too small on screen to draw.
  static constexpr float MIN_SCREEN_RADIUS = 5.0f;

  // The camera the ring table and the sound distances are measured from (its MatGetOrgInv).
  // Also makes the square texture of the ground shadows (lgtShadowTexSz on a side, clamped).
  void SetRenderer(IRenderer* renderer);
  // -1 while there is no renderer.
  int32_t GetShadowTexture() const { return m_shadowTexture; }
  // The terrain whose heights bound the cells vertically; without one the ground is flat at 0.
  void SetLandscape(const Landscape* landscape) { m_landscape = landscape; }
  // The on-screen radius of a sphere; by default the application's projection.
  using ScreenRadius = std::function<float(const CVector& centre, float radius)>;
  void SetScreenRadius(ScreenRadius screenRadius) { m_screenRadius = std::move(screenRadius); }

  // rebuild: the ring table is rebuilt around the camera and every view bit cleared; else the
  // visible lists are filled from the cells flagged with the pass marker.
  void CollectVisible(bool rebuild, Frustum* frustum);
  // Sets the bit on the cells the frustum sees and clears it on the others.
  void MarkVisibleCells(Frustum* frustum, uint8_t bit);
  // The view bit the visible-cell walk tests.
  void SetPassMarker(uint8_t marker) { m_passMarker = marker; }
  uint8_t GetPassMarker() const { return m_passMarker; }
  // Starts the visible-cell walk at the camera's ring, up to the configured view distance.
  void ResetRingCursor();
  // The same walk up to ringLimit rings.
  void ResetRingCursor(int32_t ringLimit);
  // The next cell of the walk, nearest ring first; flagged when the cell has the pass
  // marker's view bit; ring is the ring current when the call began. False when the walk is
  // over.
  bool NextVisibleCell(int32_t& x, int32_t& y, bool& flagged, int32_t& ring);
  // The ring the walk stops before: 8 x lsViewDistanceDivider + 5, held to 5 ... 13.
  static int32_t RingLimit();
  // Draws the visible lists of the pass in its class order (passes 0, 1 and 3).
  void RenderPass(int32_t pass);
  // The node's opacity 0 ... 1 from its expiry, its size on screen and the camera's nearness.
  float GetFade(const Node* node) const;
  // Lists the node when it passes the tests (from the camera as the collection took it);
  // false when it is not listed.
  bool TryAddVisible(Node* node, Frustum* frustum, int32_t frame);
  // The node and, when it is listed or always drawn (client property 8), its subtree.
  int32_t AddVisibleTree(Node* node, Frustum* frustum, int32_t frame);
  void BuildRingTable();

  int32_t GetVisibleCount(int32_t layer) const;
  // The visible list of the layer, GetVisibleCount entries.
  Node* const* GetVisibleList(int32_t layer) const;
  uint8_t GetViewBits(int32_t x, int32_t y) const;

 private:
  // The cell range covered by the box, clamped into the level.
  struct CellRange {
    int32_t x0, y0, x1, y1;
  };
  CellRange RangeOf(const CVector& min, const CVector& max) const;
  SceneCell& CellOf(int32_t key);
  void ListSubtree(SceneEntry& entry, Node* node);
  void PlaceCells(Node* node, SceneEntry& entry);
  void UnplaceCells(Node* node, SceneEntry& entry);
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

  // Visibility.
  struct RingCursor {
    int32_t ring = 0;
    int32_t limit = 0;
    int32_t position = 0;
  };
  CVector CameraPosition() const;
  float ScreenRadiusOf(const CVector& centre, float radius) const;
  void BoxHeightRange(float box[6]) const;
  void ClassifyCellRect(Frustum* frustum, const float box[6], uint8_t bit);
  void MarkCellRect(const float box[6], uint8_t orBits, uint8_t andBits);
  void RenderClass(int32_t layer);
  // The node and its subtree leave this frame's visible lists: they are about to be deleted.
  void ForgetVisible(Node* node);
  void ReleaseShadowTexture();

  std::vector<Node*> m_visible;
  int32_t m_visibleCounts[LAYER_COUNT] = {};
  std::vector<uint8_t> m_viewBits;
  uint8_t m_passMarker = VIEW_BIT_NORMAL;
  std::vector<int8_t> m_ringColumns;
  std::vector<int8_t> m_ringRows;
  RingCursor m_cursor;
  IRenderer* m_renderer = nullptr;
  // The camera position, taken once per collection.
  CVector m_collectionEye;
  int32_t m_shadowTexture = -1;
  const Landscape* m_landscape = nullptr;
  ScreenRadius m_screenRadius;
};
