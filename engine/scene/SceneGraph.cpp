/*
 * Records which grid cells each placed node covers, and runs the scheduled updates and the expiry
 * of nodes. Add hangs a heap-allocated entry on the node that remembers its cells and its subtree
 * sorted by class index; Remove undoes the placement from that entry and frees it. Cells are
 * worked out only at placement, so a node whose box or position has changed must go through Move
 * to be found in the right cells. RemoveNode takes a node out of the visible lists, the expiry
 * list, its ancestor's layers and the grid before deleting it.
 */
#include "engine/scene/SceneGraph.h"

#include <algorithm>
#include <array>
#include <set>

#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Timer.h"
#include "core/rtClass.h"
#include "engine/scene/NodeWalk.h"

struct SceneCell {
  std::array<std::vector<Node*>, SceneGraph::LAYER_COUNT> layers;
  std::vector<Node*> shadowCasters;
};

// What one placed node has recorded in the grid. The keys are kept because the node may have moved
// since, and its current box would then name the wrong cells to clear.
struct SceneEntry {
  std::vector<int32_t> cellKeys;
  std::vector<int32_t> shadowKeys;
  std::array<std::vector<Node*>, SceneGraph::LAYER_COUNT> subtreeLayers;
};

namespace {

const std::vector<Node*> kNoNodes;
const std::vector<int32_t> kNoKeys;

// A node never updated has this as its last update time; its first update covers 100 ms.
constexpr int32_t NEVER_UPDATED = 1;
constexpr int32_t FIRST_UPDATE_MS = 100;

SceneEntry* EntryOf(const Node* node) { return node ? static_cast<SceneEntry*>(node->m_sceneEntry) : nullptr; }

bool EraseOne(std::vector<Node*>& list, const Node* node) {
  auto found = std::find(list.begin(), list.end(), node);
  if (found == list.end()) return false;
  list.erase(found);
  return true;
}

void EraseAll(std::vector<Node*>& list, const Node* node) { std::erase(list, node); }

void WarnNotFound(const Node& node) { VOK_LOG(LOG_INFO, CStr("Warning, object not found: ") + node.m_name); }

// Clamped before the conversion: a far or non-finite coordinate has no integer cell.
int32_t CellOfCoordinate(float value, int32_t levelSize) {
  const float cell = value / SceneGraph::CELL_UNITS;
  // Negated so that NaN lands here too, together with negative values. With a level of 64 cells,
  // 700 gives 2.19 and so cell 2, while 20480 gives 64 and is held to 63.
  if (!(cell >= 0.0f)) return 0;
  if (cell >= static_cast<float>(levelSize)) return levelSize - 1;
  return static_cast<int32_t>(cell);
}

bool HasAncestorAmong(const Node* node, const std::set<const Node*>& nodes) {
  for (const Node* parent = node->ParentNode(); parent; parent = parent->ParentNode()) {
    if (nodes.count(parent)) return true;
  }
  return false;
}

int32_t Now() {
  Timer* timer = g_Kernel->GetTimer();
  return timer ? static_cast<int32_t>(timer->m_time) : 0;
}

}  // namespace

// The class index given at registration serves directly as the layer number. Callers must check
// for -1 before indexing with it.
int32_t SceneGraph::LayerOf(const Node& node) {
  const rtClass* cls = node.GetClass();
  const int32_t index = cls ? cls->m_index : -1;
  return index >= 0 && index < LAYER_COUNT ? index : -1;
}

SceneGraph::SceneGraph()
    : m_cells(CELL_COUNT),
      m_visible(static_cast<size_t>(LAYER_COUNT) * VISIBLE_LIST_SIZE),
      m_viewBits(VIEW_BITS_SIDE * VIEW_BITS_SIDE),
      m_ringColumns(RING_TABLE_SIZE, -1),
      m_ringRows(RING_TABLE_SIZE, 0) {
  // The upward walks stop at this flag, so the root itself is never taken for a top-level node.
  m_root.m_sceneRoot = 1;
  m_root.UpdateTransform(false, true);
}

SceneGraph::~SceneGraph() {
  Clear();
  ReleaseShadowTexture();
}

void SceneGraph::SetLevelSize(int32_t cells) {
  const int32_t clamped = std::clamp(cells, 1, GRID_SIZE);
  if (clamped != cells) {
    VOK_LOGF(LOG_INFO, "Scene grid: level size %d is outside 1 to %d cells: %d is used", cells, GRID_SIZE, clamped);
  }
  m_levelSize = clamped;
}

SceneGraph::CellRange SceneGraph::RangeOf(const CVector& min, const CVector& max) const {
  return {CellOfCoordinate(min.x, m_levelSize), CellOfCoordinate(min.y, m_levelSize),
          CellOfCoordinate(max.x, m_levelSize), CellOfCoordinate(max.y, m_levelSize)};
}

SceneCell& SceneGraph::CellOf(int32_t key) { return m_cells[CellIndex(key)]; }

void SceneGraph::ListSubtree(SceneEntry& entry, Node* node) {
  if (int32_t layer = LayerOf(*node); layer >= 0) entry.subtreeLayers[layer].push_back(node);
  WalkBelow(node, [&entry](Node* child) {
    if (int32_t layer = LayerOf(*child); layer >= 0) entry.subtreeLayers[layer].push_back(child);
  });
}

// The node must not have an entry yet, since the pointer is overwritten here; Move therefore
// removes before it adds. Linking the node below the root is left to the caller.
void SceneGraph::Add(Node* node) {
  ++m_nodeCount;
  auto* entry = new SceneEntry();
  node->m_sceneEntry = entry;
  ListSubtree(*entry, node);
  PlaceCells(node, *entry);
  if (node->m_expiry >= 1) m_expiryList.push_back(node);
}

// Works from the box around the node's group, shifted to its world position. A box from x 600 to
// 800 covers columns 1 to 2; with a height of 200 the shadow reaches 260 further on both sides,
// 340 to 1060, and covers columns 1 to 3.
void SceneGraph::PlaceCells(Node* node, SceneEntry& entry) {
  CVector min = node->m_groupBox.min + node->m_worldPos;
  CVector max = node->m_groupBox.max + node->m_worldPos;
  const int32_t layer = LayerOf(*node);
  const CellRange cells = RangeOf(min, max);
  for (int32_t x = cells.x0; x <= cells.x1; ++x) {
    for (int32_t y = cells.y0; y <= cells.y1; ++y) {
      if (layer >= 0) m_cells[x + GRID_SIZE * y].layers[layer].push_back(node);
      // Recorded even for a node without a layer, because IsPlaced takes a non-empty key list as
      // its sign.
      entry.cellKeys.push_back(CellKey(x, y));
    }
  }

  // Starts at 1, so the node counts as a shadow caster unless the property call writes 0 here.
  int32_t castsShadow = 1;
  node->GetItemProperty(ITEM_PROP_SHADOW, &castsShadow);
  if (!castsShadow) return;
  const float reach = (max.z - min.z) * SHADOW_REACH;
  min.x -= reach;
  min.y -= reach;
  max.x += reach;
  max.y += reach;
  const CellRange shadow = RangeOf(min, max);
  for (int32_t x = shadow.x0; x <= shadow.x1; ++x) {
    for (int32_t y = shadow.y0; y <= shadow.y1; ++y) {
      m_cells[x + GRID_SIZE * y].shadowCasters.push_back(node);
      entry.shadowKeys.push_back(CellKey(x, y));
    }
  }
}

// Leaves subtreeLayers alone, which lets AddLinked place a node again without walking its whole
// subtree.
void SceneGraph::UnplaceCells(Node* node, SceneEntry& entry) {
  const int32_t layer = LayerOf(*node);
  for (int32_t key : entry.cellKeys) {
    if (layer < 0) continue;
    if (!EraseOne(CellOf(key).layers[layer], node)) WarnNotFound(*node);
  }
  for (int32_t key : entry.shadowKeys) EraseAll(CellOf(key).shadowCasters, node);
  entry.cellKeys.clear();
  entry.shadowKeys.clear();
}

void SceneGraph::Remove(Node* node) {
  // The smart pointer takes the entry over from the node and frees it on return. The node stays
  // linked to its parent and is not deleted.
  std::unique_ptr<SceneEntry> entry(EntryOf(node));
  if (!entry) return;
  node->m_sceneEntry = nullptr;
  UnplaceCells(node, *entry);
  if (node->m_expiry > 0) RemoveFromExpiryList(node);
  --m_nodeCount;
}

void SceneGraph::AddLinked(Node* node) {
  Node* top = node;
  while (top->ParentNode() && !top->ParentNode()->m_sceneRoot) top = top->ParentNode();
  // When top is the node itself it hangs directly below the root or has no parent, so there is no
  // ancestor entry to extend.
  if (top == node || !IsPlaced(top)) return;
  SceneEntry& entry = *EntryOf(top);
  ListSubtree(entry, node);
  UnplaceCells(top, entry);
  PlaceCells(top, entry);
}

int32_t SceneGraph::DepthBelowRoot(const Node* node) {
  int32_t depth = 0;
  for (const Node* up = node; up && !up->m_sceneRoot && depth <= MAX_TREE_DEPTH; up = up->ParentNode()) ++depth;
  return depth;
}

void SceneGraph::Move(Node* node) {
  Remove(node);
  Add(node);
}

bool SceneGraph::IsPlaced(const Node* node) const {
  const SceneEntry* entry = EntryOf(node);
  return entry && !entry->cellKeys.empty();
}

void SceneGraph::Clear() {
  std::fill(std::begin(m_visibleCounts), std::end(m_visibleCounts), 0);
  // Remove does not unlink the child, so m_next is still good for the next step. The entries go
  // while all nodes are alive; the deletion follows in a second loop.
  for (Object* child = m_root.m_firstChild; child; child = child->m_next) Remove(static_cast<Node*>(child));
  m_expiryList.clear();
  while (Object* child = m_root.m_firstChild) {
    m_root.RemoveChild(child);
    delete child;
  }
}

void SceneGraph::AddToExpiryList(Node* node) {
  if (node->m_expiry > 0) m_expiryList.push_back(node);
}

void SceneGraph::RemoveFromExpiryList(Node* node) { m_expiryList.remove(node); }

void SceneGraph::EraseSubtreeFromExpiryList(Node* node) {
  RemoveFromExpiryList(node);
  WalkBelow(node, [this](Node* child) { RemoveFromExpiryList(child); });
}

// A node inside a placed subtree is listed in its top-level ancestor's subtree layers; it and
// its own subtree leave them before it is deleted.
void SceneGraph::EraseFromAncestorLayers(Node* node) {
  Node* top = node->ParentNode();
  // A top-level node is listed in its own entry, which Remove frees, so there is nothing to erase
  // from an ancestor.
  if (!top || top->m_sceneRoot) return;
  while (top->ParentNode() && !top->ParentNode()->m_sceneRoot) top = top->ParentNode();
  SceneEntry* entry = EntryOf(top);
  if (!entry) return;
  if (int32_t layer = LayerOf(*node); layer >= 0 && !EraseOne(entry->subtreeLayers[layer], node)) {
    WarnNotFound(*node);
  }
  WalkBelow(node, [entry](Node* child) {
    if (int32_t layer = LayerOf(*child); layer >= 0) EraseOne(entry->subtreeLayers[layer], child);
  });
}

// The order matters: finding the top-level ancestor needs the parent link, so the layers are
// cleaned before RemoveChild, and everything that reads the node or its subtree comes before the
// delete.
void SceneGraph::RemoveNode(Node* node) {
  ForgetVisible(node);
  EraseSubtreeFromExpiryList(node);
  EraseFromAncestorLayers(node);
  if (EntryOf(node)) Remove(node);
  if (Object* parent = node->m_parent) parent->RemoveChild(node);
  delete node;
}

// Ancestors are checked for all nodes before the first removal, because afterwards a child's
// pointer may already be dangling. A list of parent, child, parent leaves just one parent in tops,
// so the child goes with it and nothing is removed twice.
void SceneGraph::RemoveTogether(const std::vector<Node*>& nodes, const ExpiredNodeRemover& remover) {
  const std::set<const Node*> members(nodes.begin(), nodes.end());
  std::vector<Node*> tops;
  for (Node* node : nodes) {
    if (!HasAncestorAmong(node, members) && std::find(tops.begin(), tops.end(), node) == tops.end()) {
      tops.push_back(node);
    }
  }
  for (Node* node : tops) {
    ForgetVisible(node);
    remover(node);
  }
}

void SceneGraph::DeleteExpiryNodes() {
  // Works on a copy, since RemoveNode erases cells from the expiry list along the way. The grid's
  // own removal is used here even when a client remover is set.
  const std::vector<Node*> nodes(m_expiryList.begin(), m_expiryList.end());
  RemoveTogether(nodes, [this](Node* node) { RemoveNode(node); });
  m_expiryList.clear();
}

void SceneGraph::JoinUpdateList(Node* node) { m_updateList.push_back(node); }

void SceneGraph::LeaveUpdateList(Node* node) { EraseAll(m_updateList, node); }

void SceneGraph::RunScheduledUpdates(int32_t now) {
  // By index: an update may make nodes leave the list.
  for (size_t i = 0; i < m_updateList.size(); ++i) {
    Node* node = m_updateList[i];
    // A time of 0 or less means no update is due, and the comparison is strict: a node due at 500
    // runs at 501, not at 500.
    if (node->m_nextUpdate <= 0 || node->m_nextUpdate >= now) continue;
    // A last update at 480 gives 21 ms at time 501. For a first update the subtraction would yield
    // almost the whole running time, so the fixed step is used instead.
    const int32_t dt = node->m_lastUpdate == NEVER_UPDATED ? FIRST_UPDATE_MS : now - node->m_lastUpdate;
    node->Update(dt, now);
    node->m_lastUpdate = now;
  }
}

// Nodes that expire together, such as a parent and its child, are collected during the walk and
// removed after it: removing the parent deletes the child and its cell of the list, which the
// walk would otherwise reach next.
void SceneGraph::ExpireNodes(int32_t now) {
  std::vector<Node*> expired;
  for (auto cell = m_expiryList.begin(); cell != m_expiryList.end();) {
    Node* node = *cell;
    ++cell;
    if (node->m_expiry <= 0 || node->m_expiry >= now) continue;
    // Such a node survives: it only leaves the list and its expiry is switched off with -1.
    // RemoveFromExpiryList erases all its cells, so the iterator first steps past any that follow
    // directly and stays valid.
    if (node->m_keepAfterExpiry) {
      while (cell != m_expiryList.end() && *cell == node) ++cell;
      RemoveFromExpiryList(node);
      node->m_expiry = -1;
      node->m_keepAfterExpiry = 0;
      continue;
    }
    expired.push_back(node);
  }
  if (expired.empty()) return;
  // A remover set from outside replaces RemoveNode entirely, so it must take the node out of the
  // grid as well.
  if (m_expiredNodeRemover) {
    RemoveTogether(expired, m_expiredNodeRemover);
  } else {
    RemoveTogether(expired, [this](Node* node) { RemoveNode(node); });
  }
}

void SceneGraph::Update() {
  const int32_t now = Now();
  RunScheduledUpdates(now);
  ExpireNodes(now);
  // Runs last, so the walk over the tree no longer meets nodes that expired in this frame.
  m_root.UpdateTransform(true, false);
}

void SceneGraph::SetVisibleFrameForAll(int32_t offset) {
  Timer* timer = g_Kernel->GetTimer();
  // Without a timer the frame counter is taken as 0, so the offset alone is written.
  const int32_t frame = (timer ? static_cast<int32_t>(timer->m_frameCount) : 0) + offset;
  WalkBelow(&m_root, [frame](Node* node) { node->m_lastVisibleFrame = frame; });
}

// Checked against the full grid, not the level size; cells beyond the level are simply empty. The
// reference shows the live list, so adding or removing nodes while iterating over it can
// invalidate the iteration.
const std::vector<Node*>& SceneGraph::NodesInCell(int32_t x, int32_t y, int32_t layer) const {
  if (x < 0 || x >= GRID_SIZE || y < 0 || y >= GRID_SIZE || layer < 0 || layer >= LAYER_COUNT) return kNoNodes;
  return m_cells[x + GRID_SIZE * y].layers[layer];
}

const std::vector<Node*>& SceneGraph::ShadowCastersInCell(int32_t x, int32_t y) const {
  if (x < 0 || x >= GRID_SIZE || y < 0 || y >= GRID_SIZE) return kNoNodes;
  return m_cells[x + GRID_SIZE * y].shadowCasters;
}

const std::vector<Node*>& SceneGraph::SubtreeLayer(const Node* node, int32_t layer) const {
  const SceneEntry* entry = EntryOf(node);
  if (!entry || layer < 0 || layer >= LAYER_COUNT) return kNoNodes;
  return entry->subtreeLayers[layer];
}

const std::vector<int32_t>& SceneGraph::CellKeys(const Node* node) const {
  const SceneEntry* entry = EntryOf(node);
  return entry ? entry->cellKeys : kNoKeys;
}

const std::vector<int32_t>& SceneGraph::ShadowKeys(const Node* node) const {
  const SceneEntry* entry = EntryOf(node);
  return entry ? entry->shadowKeys : kNoKeys;
}
