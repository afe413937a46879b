// The visibility half of the scene grid: the cells' view bits, the ring walk from the camera
// outward, the per-class visible lists and their drawing pass by pass, and the fade factor.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/EngineCfg.h"
#include "core/IRenderer.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "core/rtClass.h"
#include "engine/app/DataServer.h"
#include "engine/app/vokApplication.h"
#include "engine/scene/Frustum.h"
#include "engine/scene/Landscape.h"
#include "engine/scene/NodeLines.h"
#include "engine/scene/NodeParticles.h"
#include "engine/scene/NodePointLightSource.h"
#include "engine/scene/NodeSoundSource.h"
#include "engine/scene/NodeSprite.h"
#include "engine/scene/NodeStaticModel.h"
#include "engine/scene/NodeWalk.h"
#include "engine/scene/SceneContext.h"
#include "engine/scene/SceneGraph.h"

namespace {

constexpr int32_t MIN_RINGS = 5;
constexpr int32_t MAX_RINGS = 13;
// Client property 4 of a sound's parent: how far the sound is heard; 750 when 0.
constexpr int32_t CLIENT_SOUND_RANGE = 4;
constexpr int32_t DEFAULT_SOUND_RANGE = 750;
// Client property 8: the subtree is drawn even when its top node is not.
constexpr int32_t CLIENT_ALWAYS_DRAWN = 8;
// The game unit's highlight property; non-zero switches its batch to the highlight state.
constexpr int32_t UNIT_HIGHLIGHT_PROPERTY = 0x2303;
// Item word 2: the item is drawn see-through and fades out near the camera.
constexpr int32_t ITEM_PROP_TRANS = 2;
constexpr float EXPIRY_FADE_MS = 1500.0f;
constexpr float SMALL_SCREEN_RADIUS = 20.0f;
// Used twice in GetFade: as the gap before the node's sphere and as the length of the ramp beyond
// that gap.
constexpr float NEAR_FADE_UNITS = 64.0f;
// D3D texture-address mode "clamp".
constexpr unsigned CLAMP_ADDRESS = 3;
// The camera cell is held this far around the level so that its ring arithmetic stays in range.
constexpr float CAMERA_CELL_LIMIT = 100000.0f;

// Every visible-list collection has its own number; a node listed in it carries the number.
uint32_t s_collection = 0;

int32_t FrameCounter() {
  Timer* timer = g_Kernel->GetTimer();
  return timer ? static_cast<int32_t>(timer->m_frameCount) : 0;
}

int32_t GameTime() {
  Timer* timer = g_Kernel->GetTimer();
  return timer ? static_cast<int32_t>(timer->m_time) : 0;
}

// The node's sphere centre: its position raised to the middle of its group box.
CVector SphereCentre(const Node& node) {
  return node.m_worldPos + CVector(0.0f, 0.0f, (node.m_groupBox.min.z + node.m_groupBox.max.z) * 0.5f);
}

float SquaredDistance(const CVector& a, const CVector& b) {
  const CVector d = a - b;
  return dot(d, d);
}

int32_t ClassLayer(rtClass* record) {
  const int32_t index = record ? record->m_index : -1;
  return index >= 0 && index < SceneGraph::LAYER_COUNT ? index : -1;
}

// One class of a pass, drawn while its configuration switch is on.
struct PassClass {
  rtClass* record;
  CVar EngineCfg::*enabled;
};

}  // namespace

// Turns the view distance divider into a number of rings: 0 gives 5, 0.5 gives 9 and 1 gives 13,
// and settings beyond these are held at 5 or 13.
int32_t SceneGraph::RingLimit() {
  const float divider = g_Kernel->GetEngineCfg().m_lsViewDistanceDivider.GetFloat();
  const float rings = 8.0f * divider + 5.0f;
  // A "nan" setting sees as little as the least.
  if (std::isnan(rings)) return MIN_RINGS;
  // The clamp in float comes first because converting a float that does not fit an int32_t is
  // undefined.
  return std::clamp(static_cast<int32_t>(std::clamp(rings, 0.0f, 100.0f)), MIN_RINGS, MAX_RINGS);
}

// The old shadow texture must go back through the renderer that made it, so the release comes
// before m_renderer changes. Setting the same renderer again keeps the texture.
void SceneGraph::SetRenderer(IRenderer* renderer) {
  if (renderer == m_renderer) return;
  ReleaseShadowTexture();
  m_renderer = renderer;
  if (!m_renderer) return;
  const int32_t side = g_Kernel->GetEngineCfg().m_lgtShadowTexSz.GetInt();
  m_shadowTexture = m_renderer->AddDynamicTexture(side, side, 0);
  if (m_shadowTexture < 0) return;
  m_renderer->SetTextureParameter(m_shadowTexture, rend::TP_ADDRESS_U, CLAMP_ADDRESS);
  m_renderer->SetTextureParameter(m_shadowTexture, rend::TP_ADDRESS_V, CLAMP_ADDRESS);
}

void SceneGraph::ReleaseShadowTexture() {
  if (m_renderer && m_shadowTexture >= 0) m_renderer->ReleaseTexture(m_shadowTexture);
  m_shadowTexture = -1;
}

// Takes the node and its subtree out of the visible lists; needed before a node is destroyed, as
// the lists hold bare pointers. std::remove closes the gap and keeps the order of the rest, and
// entries past the new count are stale.
void SceneGraph::ForgetVisible(Node* node) {
  const auto forget = [this](Node* gone) {
    const int32_t layer = LayerOf(*gone);
    if (layer < 0) return;
    Node** list = &m_visible[static_cast<size_t>(layer) * VISIBLE_LIST_SIZE];
    int32_t& count = m_visibleCounts[layer];
    count = static_cast<int32_t>(std::remove(list, list + count, gone) - list);
  };
  forget(node);
  WalkBelow(node, forget);
}

float SceneGraph::ScreenRadiusOf(const CVector& centre, float radius) const {
  if (m_screenRadius) return m_screenRadius(centre, radius);
  vokApplication* application = GetApplication();
  return application ? application->WorldToScreen(centre, radius) : SCENE_UNKNOWN_SCREEN_RADIUS;
}

CVector SceneGraph::CameraPosition() const { return m_renderer ? m_renderer->MatGetOrgInv() : CVector(); }

// Sorts the level's cells into rings by their whole distance from the camera's cell. With the
// camera in cell (10, 10), cell (12, 12) is 2.83 cells away and goes into ring 2, cell (13, 14)
// into ring 5. A column of -1 ends a ring, so only the columns need clearing.
void SceneGraph::BuildRingTable() {
  std::fill(m_ringColumns.begin(), m_ringColumns.end(), int8_t{-1});
  const CVector camera = CameraPosition();
  const auto cameraCell = [](float v) {
    // A NaN would pass through the clamp and make the conversion undefined, so a coordinate that
    // is not finite counts as cell 0.
    const float cell = std::isfinite(v) ? v / CELL_UNITS : 0.0f;
    return static_cast<int32_t>(std::clamp(cell, -CAMERA_CELL_LIMIT, CAMERA_CELL_LIMIT));
  };
  const int32_t cx = cameraCell(camera.x);
  const int32_t cy = cameraCell(camera.y);
  int32_t counts[RING_TABLE_RINGS] = {};
  for (int32_t x = 0; x < m_levelSize; ++x) {
    for (int32_t y = 0; y < m_levelSize; ++y) {
      const double dx = cx - x;
      const double dy = cy - y;
      const double distance = std::floor(std::sqrt(dx * dx + dy * dy));
      // A camera far outside the level puts cells beyond the table's last ring: they are
      // never walked. A ring always keeps one entry free to end it.
      if (distance >= RING_TABLE_RINGS) continue;
      const int32_t ring = static_cast<int32_t>(distance);
      if (counts[ring] >= RingRoom(ring) - 1) continue;
      const int32_t entry = RingBase(ring) + counts[ring]++;
      m_ringColumns[entry] = static_cast<int8_t>(x);
      m_ringRows[entry] = static_cast<int8_t>(y);
    }
  }
}

void SceneGraph::ResetRingCursor() { ResetRingCursor(RingLimit()); }

void SceneGraph::ResetRingCursor(int32_t ringLimit) {
  m_cursor.ring = 0;
  m_cursor.position = 0;
  m_cursor.limit = std::clamp(ringLimit, 0, RING_TABLE_RINGS);
}

// Hands out one cell per call, nearest ring first, until it returns false. Cells without the
// current pass marker are handed out too, with flagged false, so the caller has to test it.
bool SceneGraph::NextVisibleCell(int32_t& x, int32_t& y, bool& flagged, int32_t& ring) {
  ring = m_cursor.ring;
  if (m_cursor.ring >= m_cursor.limit) return false;
  // The -1 entry ends this ring. Empty rings are stepped over; the nearest ones are empty when the
  // camera is far outside the level.
  if (m_ringColumns[RingBase(m_cursor.ring) + m_cursor.position] < 0) {
    m_cursor.position = 0;
    do {
      if (++m_cursor.ring >= m_cursor.limit) return false;
    } while (m_ringColumns[RingBase(m_cursor.ring)] < 0);
  }
  const int32_t entry = RingBase(m_cursor.ring) + m_cursor.position;
  x = m_ringColumns[entry];
  y = m_ringRows[entry];
  flagged = (m_viewBits[x + VIEW_BITS_SIDE * y] & m_passMarker) != 0;
  ++m_cursor.position;
  return true;
}

// The terrain's height range over the box; flat ground at 0 without a terrain or before its
// cell bounds are built.
void SceneGraph::BoxHeightRange(float box[6]) const {
  box[2] = 0.0f;
  box[5] = 0.0f;
  if (!m_landscape) return;
  float range[6] = {box[0], box[1], 0.0f, box[3], box[4], 0.0f};
  m_landscape->GetBoxHeightRange(range, 0.0f);
  if (range[2] > range[5]) return;
  box[2] = range[2];
  box[5] = range[5];
}

// Tests the whole level first and splits it only where the frustum's edge crosses it. The plane
// mask is reset here because ClassifyCellRect narrows it on the way down.
void SceneGraph::MarkVisibleCells(Frustum* frustum, uint8_t bit) {
  const float side = static_cast<float>(m_levelSize) * CELL_UNITS;
  float box[6] = {0.0f, 0.0f, 0.0f, side, side, 0.0f};
  BoxHeightRange(box);
  frustum->ResetPlaneMask();
  ClassifyCellRect(frustum, box, bit);
}

// A rectangle wholly inside or outside the frustum settles all its cells with one test. One that
// straddles an edge is quartered, and once it is a single cell wide or deep it is marked visible
// whole, so the result errs towards visible.
void SceneGraph::ClassifyCellRect(Frustum* frustum, const float box[6], uint8_t bit) {
  const CVector origin;
  const int32_t k = frustum->ClassifyBox(0, box, origin);
  if (k == FRUSTUM_INSIDE) {
    MarkCellRect(box, bit, 0xFF);
    return;
  }
  if (k == FRUSTUM_OUTSIDE) {
    MarkCellRect(box, 0, static_cast<uint8_t>(~bit));
    return;
  }
  // Planes that already contain the box need no test for its quarters. The saved mask is put back
  // at the end, or sibling rectangles would skip planes that still matter to them.
  const int32_t mask = frustum->GetActiveMask();
  frustum->DropContainingPlanes(box, origin);
  const float width = box[3] - box[0];
  const float depth = box[4] - box[1];
  if (width > CELL_UNITS && depth > CELL_UNITS) {
    // Halves are rounded up so that quarters keep to cell borders: a level 5 cells wide splits at
    // 3, giving 0 to 3 and, cut off at the level's edge, 3 to 5.
    const float hx = std::ceil(width * 0.5f / CELL_UNITS) * CELL_UNITS;
    const float hy = std::ceil(depth * 0.5f / CELL_UNITS) * CELL_UNITS;
    const float limit = static_cast<float>(m_levelSize) * CELL_UNITS;
    const float corners[4][2] = {{0.0f, 0.0f}, {hx, 0.0f}, {hx, hy}, {0.0f, hy}};
    for (const auto& corner : corners) {
      float quarter[6] = {box[0] + corner[0], box[1] + corner[1], 0.0f, std::min(box[0] + corner[0] + hx, limit),
                          std::min(box[1] + corner[1] + hy, limit), 0.0f};
      BoxHeightRange(quarter);
      ClassifyCellRect(frustum, quarter, bit);
    }
  } else {
    MarkCellRect(box, bit, 0xFF);
  }
  frustum->SetActiveMask(mask);
}

// The upper edges are exclusive: a box from 0 to 3 cells changes cells 0, 1 and 2. andBits is
// applied before orBits, so (bit, 0xFF) sets the bit and (0, ~bit) clears it, and the other bits
// stay.
void SceneGraph::MarkCellRect(const float box[6], uint8_t orBits, uint8_t andBits) {
  const auto cell = [this](float v) {
    return std::clamp(static_cast<int32_t>(std::clamp(v / CELL_UNITS, 0.0f, 1.0e6f)), 0, m_levelSize);
  };
  const int32_t x0 = cell(box[0]);
  const int32_t x1 = cell(box[3]);
  const int32_t y0 = cell(box[1]);
  const int32_t y1 = cell(box[4]);
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) {
      uint8_t& bits = m_viewBits[x + VIEW_BITS_SIDE * y];
      bits = static_cast<uint8_t>((bits & andBits) | orBits);
    }
  }
}

// Works in two steps. With rebuild set it only builds the ring table and clears the view bits;
// MarkVisibleCells then has to set them before a call without rebuild can fill the lists. That
// call walks outward, so each list runs roughly from near to far.
void SceneGraph::CollectVisible(bool rebuild, Frustum* frustum) {
  if (rebuild) {
    BuildRingTable();
    std::fill(m_viewBits.begin(), m_viewBits.end(), uint8_t{0});
    return;
  }
  std::fill(std::begin(m_visibleCounts), std::end(m_visibleCounts), 0);
  // A new number voids the marks of earlier collections at once, without visiting the nodes to
  // clear them.
  ++s_collection;
  m_collectionEye = CameraPosition();
  const int32_t frame = FrameCounter();
  ResetRingCursor();
  int32_t x = 0;
  int32_t y = 0;
  int32_t ring = 0;
  bool flagged = false;
  while (NextVisibleCell(x, y, flagged, ring)) {
    if (!flagged) continue;
    for (int32_t layer = 0; layer < LAYER_COUNT; ++layer) {
      for (Node* node : NodesInCell(x, y, layer)) AddVisibleTree(node, frustum, frame);
    }
  }
}

// A top node that is not added takes its subtree with it unless CLIENT_ALWAYS_DRAWN is set.
// Otherwise each node below is tested by itself, so a child can be left out while its parent is
// listed.
int32_t SceneGraph::AddVisibleTree(Node* node, Frustum* frustum, int32_t frame) {
  const int32_t always = node->m_client[CLIENT_ALWAYS_DRAWN];
  if (!TryAddVisible(node, frustum, frame) && always == 0) return 1;
  if (!node->m_firstChild) return 1;
  WalkBelow(node, [&](Node* child) { TryAddVisible(child, frustum, frame); });
  return 1;
}

// Appends the node to its class's list if it passes the tests for its kind. False also stands for
// a full list or a node already listed, not only for one out of view.
bool SceneGraph::TryAddVisible(Node* node, Frustum* frustum, int32_t frame) {
  const int32_t layer = LayerOf(*node);
  if (layer < 0 || m_visibleCounts[layer] >= VISIBLE_LIST_LIMIT) return false;
  const CVector& camera = m_collectionEye;
  if (node->GetClass() == NodeSoundSource::GetClassRecord()) {
    // Sound sources are heard, not seen: no frustum test and no duplicate check.
    const Node* parent = node->ParentNode();
    const int32_t range = parent && parent->m_client[CLIENT_SOUND_RANGE] ? parent->m_client[CLIENT_SOUND_RANGE]
                                                                         : DEFAULT_SOUND_RANGE;
    // Squared in double, because an int32_t would overflow from a range of 46341 on. The default
    // of 750 sets 562500 against the squared distance.
    const double reach = static_cast<double>(range) * range;
    if (reach < SquaredDistance(camera, node->m_worldPos)) return false;
  } else {
    if (node->m_listedCollection == s_collection) return false;
    if (node->GetClass() == NodeLines::GetClassRecord()) {
      const Node* parent = node->ParentNode();
      // Lines depend on their parent: unless it was listed in this frame they stay out, though
      // their transform is still updated. The parent therefore has to be tried before its
      // children.
      if (parent && !parent->m_sceneRoot && parent->m_lastQueuedFrame != frame) {
        node->UpdateTransform(false, true);
        return false;
      }
    }
    const CVector centre = SphereCentre(*node);
    const float radius = node->m_boundingRadius;
    // Twice the radius gives a margin: a node just out of view still gets this frame's number in
    // m_lastVisibleFrame, but only the test with the true radius lets it into the list.
    if (!frustum->TestSphere(centre, 2.0f * radius)) return false;
    node->m_lastVisibleFrame = frame;
    if (!frustum->TestSphere(centre, radius)) return false;
    node->m_screenRadius = ScreenRadiusOf(centre, radius);
    if (node->m_screenRadius < MIN_SCREEN_RADIUS) return false;
  }
  m_visible[static_cast<size_t>(layer) * VISIBLE_LIST_SIZE + static_cast<size_t>(m_visibleCounts[layer]++)] = node;
  node->m_listedCollection = s_collection;
  node->m_lastQueuedFrame = frame;
  return true;
}

void SceneGraph::RenderPass(int32_t pass) {
  // Pass 2 is the ground shadows, drawn by the lighting of the scene.
  const PassClass pass0[] = {{NodeStaticModel::GetClassRecord(), &EngineCfg::m_ssRender},
                             {NodePointLightSource::GetClassRecord(), &EngineCfg::m_esRender},
                             {NodeSprite::GetClassRecord(), &EngineCfg::m_esRender},
                             {NodeLines::GetClassRecord(), &EngineCfg::m_esRender},
                             {g_Kernel->FindClass(CStr("NodeGameUnit")), &EngineCfg::m_dsRender},
                             {NodeSoundSource::GetClassRecord(), &EngineCfg::m_sndEnable},
                             {NodeParticles::GetClassRecord(), &EngineCfg::m_esRender}};
  const PassClass pass1[] = {{NodeParticles::GetClassRecord(), &EngineCfg::m_esRender}};
  const PassClass pass3[] = {{NodeStaticModel::GetClassRecord(), &EngineCfg::m_ssRender},
                             {NodeParticles::GetClassRecord(), &EngineCfg::m_esRender}};
  const PassClass* begin = nullptr;
  const PassClass* end = nullptr;
  switch (pass) {
    case 0:
      begin = std::begin(pass0);
      end = std::end(pass0);
      break;
    case 1:
      begin = std::begin(pass1);
      end = std::end(pass1);
      break;
    case 3:
      begin = std::begin(pass3);
      end = std::end(pass3);
      break;
    default:
      return;
  }
  EngineCfg& cfg = g_Kernel->GetEngineCfg();
  for (const PassClass* entry = begin; entry != end; ++entry) {
    if ((cfg.*(entry->enabled)).GetInt() == 0) continue;
    // A class that is not registered, or whose index has no layer, gives -1 and is passed over.
    const int32_t layer = ClassLayer(entry->record);
    if (layer >= 0) RenderClass(layer);
  }
}

// One class's list in one batch of its item server; a highlighted game unit switches the
// batch to the highlight state and back.
void SceneGraph::RenderClass(int32_t layer) {
  const int32_t count = m_visibleCounts[layer];
  if (count == 0) return;
  Node* const* list = GetVisibleList(layer);
  DataServer* server = list[0]->GetServer();
  if (!server) return;
  int32_t highlightState[5] = {1, 4, 3, 15, 0};
  server->RenderItem(DS_BEGIN_BATCH, nullptr);
  int32_t previous = 0;
  for (int32_t i = 0; i < count; ++i) {
    Node* node = list[i];
    // Starting from the previous value keeps a node that leaves the property unanswered in the
    // running batch. Values 0, 0, 1, 1, 0 make three batches: plain, highlighted, plain.
    int32_t value = previous;
    node->GetProperty(UNIT_HIGHLIGHT_PROPERTY, &value);
    if (value != previous) {
      server->RenderItem(DS_END_BATCH, nullptr);
      server->RenderItem(DS_BEGIN_BATCH, value ? highlightState : nullptr);
      previous = value;
    }
    node->Render(0, nullptr, nullptr, nullptr);
  }
  server->RenderItem(DS_END_BATCH, nullptr);
}

// Combines the fades for expiry, size on screen and, for see-through items, nearness to the
// camera; the lower one wins. It reads the m_screenRadius that TryAddVisible stored, so the node
// has to be collected first.
float SceneGraph::GetFade(const Node* node) const {
  // An alpha-test reference outside 0 ... 255 would divide by zero or give no step at all.
  const int32_t alphaTest = std::clamp(g_Kernel->GetEngineCfg().m_alphaTestWorld.GetInt(), 0, 255);
  // The lowest fade near the camera follows the alpha-test reference: 0 gives 256 steps and a
  // minimum of 1/256, 127 gives 2 and 0.5, 255 gives 1 and 1.
  const int32_t step = 256 / (alphaTest + 1);
  const float minimum = 1.0f / static_cast<float>(step);

  float e = 1.0f;
  const int32_t left = node->m_expiry - GameTime();
  // The last 1500 ms form a ramp: 300 ms before expiry t is 0.2. With m_keepAfterExpiry the ramp
  // is turned round, giving 0.8 there and 1 from expiry on. An expiry of 0 or less means no ramp.
  if (node->m_expiry > 0 && left < static_cast<int32_t>(EXPIRY_FADE_MS)) {
    const float t = static_cast<float>(std::max(left, 0)) / EXPIRY_FADE_MS;
    e = node->m_keepAfterExpiry ? 1.0f - t : t;
  }
  float s = node->m_screenRadius;
  // The fade shows only below a radius of 15: 12 gives 0.8, while 15 and more give at least 1 and
  // leave the result to e.
  if (s < SMALL_SCREEN_RADIUS) s /= 15.0f;

  int32_t trans = 0;
  if (node->IsKindOf(NodeStaticModel::GetClassRecord()) && node->GetItemProperty(ITEM_PROP_TRANS, &trans) &&
      trans != 0) {
    const float distance = std::sqrt(SquaredDistance(CameraPosition(), SphereCentre(*node)));
    // With a radius of 36 and a distance of 132, d is 32, the ratio 0.5 and its square 0.25, so
    // with e at 1 and a minimum of 1/256 the result is about 0.253. Screen size plays no part in
    // this range.
    const float d = std::max(distance - NEAR_FADE_UNITS - node->m_boundingRadius, 0.0f);
    if (d <= NEAR_FADE_UNITS) {
      const float ratio = d / NEAR_FADE_UNITS;
      return std::min(e, minimum + ratio * ratio * (e - minimum));
    }
  }
  return std::min(e, s);
}

int32_t SceneGraph::GetVisibleCount(int32_t layer) const {
  return layer >= 0 && layer < LAYER_COUNT ? m_visibleCounts[layer] : 0;
}

// Only the first GetVisibleCount entries are valid, and the next collection overwrites them.
Node* const* SceneGraph::GetVisibleList(int32_t layer) const {
  return layer >= 0 && layer < LAYER_COUNT ? &m_visible[static_cast<size_t>(layer) * VISIBLE_LIST_SIZE] : nullptr;
}

uint8_t SceneGraph::GetViewBits(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= VIEW_BITS_SIDE || y >= VIEW_BITS_SIDE) return 0;
  return m_viewBits[x + VIEW_BITS_SIDE * y];
}
