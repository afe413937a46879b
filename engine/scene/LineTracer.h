#pragma once
// LineTracer: picking in the scene. TraceLine finds what a segment hits first, the terrain
// (with or without the static models' collision meshes) or a node of a chosen set of classes,
// walking the scene grid's cells along the segment, nearest first, and stopping in the first
// cell that holds a hit. SelectInRect collects the nodes of chosen classes whose position
// projects into a screen rectangle (rubber-band selection).
//
// The tracer works on what TraceScene gives it; the world implements that interface.

#include <cstdint>
#include <set>
#include <span>

#include "core/CVector.h"

class IRenderer;
class Landscape;
class Node;
class SceneGraph;
struct rtClass;

// A set of node classes, ordered by record address. A set holding the null class stands for
// the default classes: the landscape, static models and game units.
using TraceClassSet = std::set<const rtClass*>;
using NodeSet = std::set<Node*>;

// Node filters of TraceLine (see TraceCellNodes).
enum TraceMode : int32_t {
  TRACE_ALL = 0,        // every node; the terrain test includes the collision meshes
  TRACE_UNFLAGGED = 1,  // client nodes of kind 1 whose model flags are 0
  TRACE_FLAGGED = 2,    // client nodes of kind 1 whose model flags are not 0
  TRACE_KINDED = 3,     // nodes whose client kind is set
};

class TraceScene {
 public:
  virtual ~TraceScene() = default;
  virtual SceneGraph& GetSceneGraph() = 0;
  // The terrain, and the node a terrain hit returns (the world itself); null for none.
  virtual Landscape* GetLandscape() = 0;
  // The nodes listed under the class index for selection (the frame's visible nodes of the
  // class, at most 1000).
  virtual std::span<Node* const> GetClassNodes(int32_t classIndex) = 0;
};

class LineTracer {
 public:
  explicit LineTracer(TraceScene& scene) : m_scene(scene) {}

  // The node hit first on the segment from from to to, or null; hit receives the point.
  // flag false (or modes 1 and 2) filters the nodes by their client properties.
  Node* TraceLine(CVector& hit, const CVector& from, const CVector& to, const TraceClassSet& classes, int32_t mode,
                  bool flag);
  // The nearest node of the class in cell (cellX, cellY) the ray meets, or null; distance
  // receives its ray parameter when there is one. A node that spans several cells is looked
  // at once a trace: nodes already marked with the trace's number are skipped, and every node
  // looked at is marked with it.
  Node* TraceCellNodes(float& distance, int32_t cellX, int32_t cellY, const CVector& origin, const CVector& direction,
                       const rtClass* nodeClass, uint32_t trace, int32_t mode, bool flag);
  // Adds to selected every node of the classes whose position projects into the rectangle
  // spanned by the two screen corners. Always 1.
  int SelectInRect(NodeSet& selected, const CVector2& a, const CVector2& b, const TraceClassSet& classes,
                   IRenderer& renderer);

  // The default classes in set order; game units only once their class is registered.
  static TraceClassSet DefaultClasses();

 private:
  bool Skipped(Node& node, int32_t mode, bool flag) const;

  TraceScene& m_scene;
};
