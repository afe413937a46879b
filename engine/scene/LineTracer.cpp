/*
 * Finds the first scene object along a line, and the nodes whose screen position falls in a
 * rectangle. TraceLine clips the line to the level, walks the grid cells beneath it and tests the
 * landscape and the nodes of each cell, keeping one distance and one node per scene layer.
 * TraceCellNodes does the node tests and lets Skipped reject nodes before the costlier ray test. A
 * trace number stored in the nodes keeps a node listed in several cells from being tested twice.
 * SelectInRect does not use the grid walk; it projects the node positions of each class.
 */
#include "engine/scene/LineTracer.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "core/EngineCfg.h"
#include "core/IRenderer.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/rtClass.h"
#include "engine/scene/Frustum.h"
#include "engine/scene/Landscape.h"
#include "engine/scene/NodeStaticModel.h"
#include "engine/scene/SceneGraph.h"
#include "engine/scene/TraceClip.h"

namespace {

// Numbers the traces so that each marks the nodes it looked at; 0 is never used, so a node
// no trace has looked at is never taken for one that has. Everything traces on the main
// thread.
uint32_t NextTraceNumber() {
  static uint32_t last = 0;
  if (++last == 0) ++last;
  return last;
}

constexpr float kTraceTop = 2000.0f;
constexpr float kNoDistance = -1.0f;
// Hits at this distance or beyond never win in TraceLine.
constexpr float kFarAway = 999999.0f;
constexpr float kNodeReach = 100000.0f;

// Client properties the node filters read.
constexpr int32_t kPropKind = 0x1101;
constexpr int32_t kPropModelFlags = 0x1106;
constexpr int32_t kPropAction = 0x2200;
constexpr int32_t kPropNotTraced = 0x2302;
// Client kinds and actions.
constexpr int32_t kKindAlwaysTraced = 8;
constexpr int32_t kKindTraced = 1;
constexpr int32_t kKindNone = -1;
constexpr int32_t kActionDying = 8;
constexpr int32_t kActionDead = 9;

// Selection lists at most this many nodes per class.
constexpr size_t kMaxClassNodes = 1000;

// The value starts at 0, so a property the node does not write reads as 0.
int32_t Property(Node& node, int32_t id) {
  int32_t value = 0;
  node.GetProperty(id, &value);
  return value;
}

bool IsLandscapeClass(const rtClass* cls) { return cls && cls->IsKindOf(Landscape::GetClassRecord()); }

int32_t LayerOfClass(const rtClass* cls) {
  const int32_t index = cls ? cls->m_index : -1;
  return index >= 0 && index < SceneGraph::LAYER_COUNT ? index : -1;
}

// x86 turns a float it cannot represent into this value; the error line shows it as such.
int32_t Truncated(float value) {
  if (!(value > -2147483648.0f && value < 2147483648.0f)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

bool IsFinite(const CVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

TraceClassSet LineTracer::DefaultClasses() {
  TraceClassSet classes{Landscape::GetClassRecord(), NodeStaticModel::GetClassRecord()};
  // Game units are looked up by name at run time and left out if the class is not found.
  if (const rtClass* units = Kernel::Instance()->FindClass("NodeGameUnit")) classes.insert(units);
  return classes;
}

// Returns the object hit, or null. The hit point is written only together with a result, so a
// caller must not read it after a null.
Node* LineTracer::TraceLine(CVector& hit, const CVector& from, const CVector& to, const TraceClassSet& classes,
                            int32_t mode, bool flag) {
  const int32_t levelSize = m_scene.GetSceneGraph().GetLevelSize();
  const float extent = static_cast<float>(levelSize) * SceneGraph::CELL_UNITS;
  CVector clipped[2] = {from, to};
  // The box stays 1 unit inside the level's sides, so that a clipped point truncates to a position
  // within the grid.
  const BBox box{CVector(1.0f, 1.0f, 0.0f), CVector(extent - 1.0f, extent - 1.0f, kTraceTop)};
  if (!ClipSegmentToBox(clipped, box)) return nullptr;

  // A null entry replaces the whole set with the defaults; other classes passed beside it are
  // ignored.
  const TraceClassSet list = classes.count(nullptr) ? DefaultClasses() : classes;
  // Direction and length come from the unclipped line. Distances therefore count from the caller's
  // start point, and the length test below covers the full line.
  const CVector direction = (to - from).normalized();
  const float length = (to - from).length();

  std::array<float, SceneGraph::LAYER_COUNT> distance;
  distance.fill(kNoDistance);
  std::array<Node*, SceneGraph::LAYER_COUNT> best{};
  // Classes outside the layers keep their distance here and never hit.
  std::vector<float> unplaced(list.size(), kNoDistance);
  Landscape* landscape = m_scene.GetLandscape();

  const int32_t x0 = Truncated(clipped[0].x), y0 = Truncated(clipped[0].y);
  // Stops non-finite or outside coordinates before the walk, since they would turn into
  // meaningless cell numbers.
  if (!IsFinite(clipped[0]) || !IsFinite(clipped[1]) || x0 < 0 || y0 < 0 || x0 >= extent || y0 >= extent) {
    VOK_LOGF(LOG_INFO, "TRACELINE ERROR: x0 = %d y0 = %dssz = %d src = %.3f,%.3f,%.3f dst = %.3f,%.3f,%.3f", x0, y0,
             static_cast<int32_t>(extent), from.x, from.y, from.z, to.x, to.y, to.z);
    return nullptr;
  }
  LineWalker walker(x0, y0, Truncated(clipped[1].x), Truncated(clipped[1].y));
  const uint32_t trace = NextTraceNumber();
  int32_t previousX = -1, previousY = -1;
  int32_t x = 0, y = 0;
  while (walker.Next(x, y)) {
    const int32_t cellX = x / static_cast<int32_t>(SceneGraph::CELL_UNITS);
    const int32_t cellY = y / static_cast<int32_t>(SceneGraph::CELL_UNITS);
    // The walker returns positions in units, and many in a row fall into the same cell; work is
    // done only when the cell changes.
    if (cellX == previousX && cellY == previousY) continue;
    previousX = cellX;
    previousY = cellY;
    if (cellX < 0 || cellY < 0 || cellX >= SceneGraph::GRID_SIZE || cellY >= SceneGraph::GRID_SIZE) continue;

    for (const rtClass* cls : list) {
      const int32_t layer = LayerOfClass(cls);
      if (layer < 0) continue;
      if (IsLandscapeClass(cls)) {
        float t = 0.0f;
        if (landscape && landscape->IntersectCell(t, cellX, cellY, from, direction, mode == TRACE_ALL)) {
          distance[layer] = t;
          best[layer] = landscape;
        }
        continue;
      }
      best[layer] = TraceCellNodes(distance[layer], cellX, cellY, from, direction, cls, trace, mode, flag);
    }

    const rtClass* winner = nullptr;
    float nearest = kFarAway;
    for (const rtClass* cls : list) {
      const int32_t layer = LayerOfClass(cls);
      if (layer < 0) continue;
      float& d = distance[layer];
      // A ray has no end, so a hit may lie past the line's end: with a length of 500, a hit at 620
      // is dropped here and the walk goes on.
      if (d >= 0.0f && d > length) d = kNoDistance;
      if (d >= 0.0f && d < nearest) {
        nearest = d;
        winner = cls;
      }
    }
    // The first cell that yields a hit ends the walk, so cells farther along are not looked at.
    if (winner) {
      hit = from + direction * nearest;
      return best[LayerOfClass(winner)];
    }
  }
  return nullptr;
}

// True means the node takes no part in the trace. The kind, flag and action tests apply only in
// the two flag modes or when flag is false; the not-traced property and the fog apply in every
// mode.
bool LineTracer::Skipped(Node& node, int32_t mode, bool flag) const {
  if (Property(node, kPropNotTraced) != 0) return true;
  if (mode == TRACE_UNFLAGGED || mode == TRACE_FLAGGED || !flag) {
    const int32_t flags = Property(node, kPropModelFlags);
    int32_t kind = 0;
    node.GetProperty(kPropKind, &kind);
    // A node of the always-traced kind passes the tests in this block but still has to pass the
    // fog test below. Of the other kinds only kKindTraced goes on.
    if (kind != kKindAlwaysTraced) {
      if (mode == TRACE_UNFLAGGED && flags != 0) return true;
      if (kind != kKindTraced) return true;
      if (mode == TRACE_FLAGGED && flags == 0) return true;
      // With flag false, units that are dying or dead no longer stop the line.
      if (!flag) {
        const int32_t action = Property(node, kPropAction);
        if (action == kActionDying || action == kActionDead) return true;
      }
    }
  }
  if (g_Kernel->GetEngineCfg().m_FogOfWar.GetInt() != 0) {
    Landscape* landscape = m_scene.GetLandscape();
    // While fog of war is switched on, a node standing where the fog value is 0 cannot be hit.
    if (landscape && landscape->GetFogOfWar(node.m_worldPos.x, node.m_worldPos.y) == 0) return true;
  }
  if (mode == TRACE_KINDED) {
    int32_t kind = 0;
    node.GetProperty(kPropKind, &kind);
    if (kind == kKindNone) return true;
  }
  return false;
}

// Returns the nearest node hit in one cell for one class. Without a hit it returns null and leaves
// distance as it was, so the caller's earlier value stands.
Node* LineTracer::TraceCellNodes(float& distance, int32_t cellX, int32_t cellY, const CVector& origin,
                                 const CVector& direction, const rtClass* nodeClass, uint32_t trace, int32_t mode,
                                 bool flag) {
  const int32_t layer = LayerOfClass(nodeClass);
  if (layer < 0) return nullptr;
  float nearest = kNodeReach;
  Node* result = nullptr;
  for (Node* node : m_scene.GetSceneGraph().NodesInCell(cellX, cellY, layer)) {
    if (node->m_lastTrace == trace) continue;
    // The mark is set before the filter, so a rejected node is not examined again in later cells
    // of the same trace.
    node->m_lastTrace = trace;
    if (Skipped(*node, mode, flag)) continue;
    Node* touched = nullptr;
    const float d = node->IntersectRay(origin, direction, &touched, nullptr);
    // A negative distance is a miss. The result is the node reported through touched, which need
    // not be the listed one.
    if (d >= 0.0f && d < nearest) {
      nearest = d;
      result = touched;
    }
  }
  // Accepted distances lie strictly below kNodeReach, so an unchanged value means that nothing was
  // hit.
  if (nearest != kNodeReach) distance = nearest;
  return result;
}

// Adds to selected without clearing it, so a caller can gather several rectangles. The return
// value is 1 in every case.
int LineTracer::SelectInRect(NodeSet& selected, const CVector2& a, const CVector2& b, const TraceClassSet& classes,
                             IRenderer& renderer) {
  // The two points may be any opposite corners: (300, 50) and (100, 200) give x from 100 to 300
  // and y from 50 to 200.
  const float x0 = std::fmin(a.x, b.x), x1 = std::fmax(a.x, b.x);
  const float y0 = std::fmin(a.y, b.y), y1 = std::fmax(a.y, b.y);
  // The corners run around the rectangle in order, as a convex polygon test needs; swapping two
  // would make the outline cross itself.
  const CVector2 corners[4] = {CVector2(x0, y0), CVector2(x1, y0), CVector2(x1, y1), CVector2(x0, y1)};
  const CVector eye = renderer.MatGetOrgInv();
  const TraceClassSet list = classes.count(nullptr) ? DefaultClasses() : classes;
  for (const rtClass* cls : list) {
    const int32_t layer = LayerOfClass(cls);
    if (layer < 0) continue;
    std::span<Node* const> nodes = m_scene.GetClassNodes(layer);
    // Nodes past the first 1000 of a class are not considered, even if they lie in the rectangle.
    if (nodes.size() > kMaxClassNodes) nodes = nodes.first(kMaxClassNodes);
    for (Node* node : nodes) {
      if (!node) continue;
      // Project is given the position relative to the eye. Only this one point is tested, so a
      // model that merely reaches into the rectangle is not selected.
      const CVector screen = renderer.Project(node->m_worldPos - eye);
      if (PointInConvexPolygon2D(corners, 4, CVector2(screen.x, screen.y))) selected.insert(node);
    }
  }
  return 1;
}
