#pragma once
// GSpatialGridOf: a uniform 3D grid over the level's world box, centred on the origin, that
// tells which registered objects are near a point without scanning every object. Each cell
// lists the objects whose bounding cube (position +- collision radius) touches it; an object
// registers in every such cell (Link) and leaves them all (Unlink) around each move; the
// cells' lists share one pool of nodes (GObjCellPool), which the object's links name.
//
// The grid stores T through GSpatialTraits<T>: a position (CVector), a collision radius and a
// run-time class record. The game's registered objects plug in as T; their class names the
// grid's one instance as GSpatialGrid.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Server/gameserver/GObjCellList.h"
#include "core/CVector.h"
#include "core/Log.h"

struct rtClass;

// What the grid reads of a stored object; specialise it for a type that keeps them elsewhere.
template <class T>
struct GSpatialTraits {
  static CVector Position(const T& object) { return object.m_Pos; }
  static float Radius(const T& object) { return object.m_ColRadius; }
  static const rtClass* Class(const T& object) { return object.GetClass(); }
};

template <class T, class Traits = GSpatialTraits<T>>
class GSpatialGridOf {
 public:
  using Pool = GObjCellPool<T>;
  // An object's back-references: the cell nodes it occupies.
  using Links = GObjCellLinks<T>;
  struct Cell {
    int32_t x;
    int32_t y;
    int32_t z;
  };

  // Counts per axis are trunc(extent / cell + 1). A geometry that is not finite and positive,
  // or too large to hold (in all, or on one axis), gives a grid without cells and a log line.
  GSpatialGridOf(float cellX, float cellY, float cellZ, float extentX, float extentY, float extentZ)
      : m_Extent{extentX, extentY, extentZ}, m_CellSize{cellX, cellY, cellZ} {
    double cells = 1.0;
    double counts[3] = {};
    for (int axis = 0; axis < 3; ++axis) {
      const float extent = m_Extent[axis];
      const float size = m_CellSize[axis];
      if (!std::isfinite(extent) || !std::isfinite(size) || !(size > 0.0f) || extent < 0.0f) cells = 0.0;
      counts[axis] = cells > 0.0 ? std::trunc(static_cast<double>(extent / size + 1.0f)) : 0.0;
      if (counts[axis] > kMaxAxisCells) cells = 0.0;
      cells *= counts[axis];
      m_Half[axis] = extent * 0.5f;
    }
    if (!(cells > 0.0) || cells > kMaxCells) {
      VOK_LOGF(LOG_INFO, "Error: GSpatialGrid: invalid geometry (cells %g x %g x %g, box %g x %g x %g); the grid is empty",
               static_cast<double>(cellX), static_cast<double>(cellY), static_cast<double>(cellZ),
               static_cast<double>(extentX), static_cast<double>(extentY), static_cast<double>(extentZ));
      return;
    }
    for (int axis = 0; axis < 3; ++axis) m_Count[axis] = static_cast<int32_t>(counts[axis]);
    m_Pool.Reset(static_cast<size_t>(cells));
  }
  ~GSpatialGridOf() { Free(); }
  GSpatialGridOf(const GSpatialGridOf&) = delete;
  GSpatialGridOf& operator=(const GSpatialGridOf&) = delete;

  // Destroys every cell list; the grid has no cells afterwards, the objects' links are empty.
  void Free() {
    m_Pool.Reset(0);
    m_Count[0] = m_Count[1] = m_Count[2] = 0;
  }

  // The level's one grid, published by the game server while a level runs.
  static void SetInstance(GSpatialGridOf* grid) { s_Instance = grid; }
  static GSpatialGridOf* GetInstance() { return s_Instance; }

  // Truncates toward zero per axis; far or non-finite coordinates give an index well outside.
  Cell CellOf(const CVector& p) const {
    return {Index(p.x, 0), Index(p.y, 1), Index(p.z, 2)};
  }
  bool Contains(const Cell& c) const {
    return static_cast<uint32_t>(c.x) < static_cast<uint32_t>(m_Count[0]) &&
           static_cast<uint32_t>(c.y) < static_cast<uint32_t>(m_Count[1]) &&
           static_cast<uint32_t>(c.z) < static_cast<uint32_t>(m_Count[2]);
  }
  // One cell's list, what its objects are and how many.
  class CellList {
   public:
    CellList(const Pool& pool, size_t list) : m_Pool(pool), m_List(list) {}
    bool IsEmpty() const { return m_Pool.IsEmpty(m_List); }
    size_t Count() const { return m_Pool.Count(m_List); }
    template <class Visit>
    bool ForEach(Visit visit) const {
      return m_Pool.ForEach(m_List, visit);
    }

   private:
    const Pool& m_Pool;
    size_t m_List;
  };

  // No range check: callers check with Contains.
  CellList GetCell(int32_t x, int32_t y, int32_t z) const { return CellList(m_Pool, ListOf(x, y, z)); }

  // Every object whose sphere meets the query sphere (touching counts), each once, in the
  // order of the cells (z, then y, then x ascending) and of each cell's list.
  void QueryRadius(std::vector<T*>& out, const CVector& center, float radius) const {
    out.clear();
    const CVector r(radius, radius, radius);
    VisitFirstMeetings(RangeOf(center - r, center + r), [&](T* object) {
      if (Meets(*object, center, radius)) out.push_back(object);
    });
  }

  // The same, keeping the objects whose class record is one of the given ones.
  void QueryRadiusByClass(std::vector<T*>& out, const CVector& center, float radius,
                          const std::vector<const rtClass*>& classes) const {
    out.clear();
    if (classes.empty()) return;
    const CVector r(radius, radius, radius);
    VisitFirstMeetings(RangeOf(center - r, center + r), [&](T* object) {
      if (!Meets(*object, center, radius)) return;
      if (std::find(classes.begin(), classes.end(), Traits::Class(*object)) != classes.end()) out.push_back(object);
    });
  }

  // No registered sphere meets the sphere at the position. The walk spans one unit up and
  // down in z. Nothing is excluded: an object testing its own place must not be linked.
  bool IsPlaceFree(const CVector& position, float radius) const {
    const CVector lo(position.x - radius, position.y - radius, position.z - 1.0f);
    const CVector hi(position.x + radius, position.y + radius, position.z + 1.0f);
    return VisitObjects(lo, hi, [&](T* object) { return !Meets(*object, position, radius); });
  }

  // Registers the object in every in-grid cell of its cube through the nodes of its links,
  // leaving the cells it was listed in before; it ends last in each of its cells.
  void Link(T* object, Links& links) {
    if (!object) return;
    const float radius = Traits::Radius(*object);
    const CVector r(radius, radius, radius);
    const CVector position = Traits::Position(*object);
    const Range range = RangeOf(position - r, position + r);
    const GObjCellCorner first{static_cast<uint16_t>(range.first.x), static_cast<uint16_t>(range.first.y),
                               static_cast<uint16_t>(range.first.z)};
    links.Link(m_Pool, object, range.Count(), first, [&](auto list) {
      ForEachCell(range, [&](size_t cell, const Cell&) {
        list(cell);
        return true;
      });
    });
  }

  // Takes the object out of every cell its links name and empties the links.
  static void Unlink(Links& links) { links.Clear(); }

  // Takes the object out of the grid's walks and queries until the next Link or Unlink, with
  // its nodes left in place for that Link: an update that leaves the object in the cells it
  // had costs no relinking.
  static void StepOut(Links& links) { links.StepOut(); }

  // Calls visit(object) for every object listed in the in-grid cells of the box from lo to
  // hi, cell by cell (z, then y, then x ascending), while it returns true; false when a visit
  // stopped the walk. An object listed in several of the cells is visited in each.
  template <class Visit>
  bool VisitObjects(const CVector& lo, const CVector& hi, Visit visit) const {
    return ForEachCell(RangeOf(lo, hi), [&](size_t cell, const Cell&) { return m_Pool.ForEach(cell, visit); });
  }

  int32_t GetCountX() const { return m_Count[0]; }
  int32_t GetCountY() const { return m_Count[1]; }
  int32_t GetCountZ() const { return m_Count[2]; }
  float GetExtentX() const { return m_Extent[0]; }
  float GetExtentY() const { return m_Extent[1]; }
  float GetExtentZ() const { return m_Extent[2]; }

 private:
  static constexpr double kMaxCells = 16777216.0;
  // The cell nodes keep a cell's place in 16 bits per axis.
  static constexpr double kMaxAxisCells = 65535.0;
  static constexpr float kFar = 16777216.0f;
  static inline GSpatialGridOf* s_Instance = nullptr;

  int32_t Index(float coordinate, int axis) const {
    const float value = (m_Half[axis] + coordinate) / m_CellSize[axis];
    if (!(value > -kFar)) return -static_cast<int32_t>(kFar);  // NaN lands here too
    if (value > kFar) return static_cast<int32_t>(kFar);
    return static_cast<int32_t>(value);
  }

  static bool Meets(const T& object, const CVector& center, float radius) {
    const CVector d = Traits::Position(object) - center;
    return Traits::Radius(object) + radius >= d.length();
  }

  // The in-grid cells of a box, first and last per axis; empty where last < first.
  struct Range {
    Cell first;
    Cell last;
    size_t Count() const {
      if (last.x < first.x || last.y < first.y || last.z < first.z) return 0;
      return static_cast<size_t>(last.x - first.x + 1) * static_cast<size_t>(last.y - first.y + 1) *
             static_cast<size_t>(last.z - first.z + 1);
    }
  };

  // Indices outside the grid are left out.
  Range RangeOf(const CVector& lo, const CVector& hi) const {
    const Cell a = CellOf(lo);
    const Cell b = CellOf(hi);
    return {{std::max(a.x, 0), std::max(a.y, 0), std::max(a.z, 0)},
            {std::min(b.x, m_Count[0] - 1), std::min(b.y, m_Count[1] - 1), std::min(b.z, m_Count[2] - 1)}};
  }

  // Calls visit(object) once for every object listed in the cells of the range, in the first
  // of them that holds it, which is the first corner of its box's cells within the range.
  template <class Visit>
  void VisitFirstMeetings(const Range& range, Visit visit) const {
    ForEachCell(range, [&](size_t list, const Cell& cell) {
      return m_Pool.ForEachNode(list, [&](const auto& node) {
        const bool first = cell.x == std::max<int32_t>(range.first.x, node.First.X) &&
                           cell.y == std::max<int32_t>(range.first.y, node.First.Y) &&
                           cell.z == std::max<int32_t>(range.first.z, node.First.Z);
        if (first) visit(node.Object);
        return true;
      });
    });
  }

  size_t ListOf(int32_t x, int32_t y, int32_t z) const {
    return static_cast<size_t>(x) + (static_cast<size_t>(y) + static_cast<size_t>(z) * m_Count[1]) * m_Count[0];
  }

  // Visits the cells of the range (z, then y, then x ascending) by their list while visit
  // returns true; false when a visit stopped the walk.
  template <class Visit>
  bool ForEachCell(const Range& range, Visit visit) const {
    for (int32_t z = range.first.z; z <= range.last.z; ++z) {
      for (int32_t y = range.first.y; y <= range.last.y; ++y) {
        for (int32_t x = range.first.x; x <= range.last.x; ++x) {
          if (!visit(ListOf(x, y, z), Cell{x, y, z})) return false;
        }
      }
    }
    return true;
  }

  float m_Extent[3];
  float m_CellSize[3];
  int32_t m_Count[3] = {0, 0, 0};
  float m_Half[3] = {0.0f, 0.0f, 0.0f};
  Pool m_Pool;
};
