#pragma once
// The geometry under line tracing: a segment clipped to a box through polygon clipping
// against planes, and the integer walk of a line across the grid.

#include <cstdint>

#include "core/BBox.h"
#include "core/CVector.h"

// Room of a clipped polygon; clipping never writes more points than this.
inline constexpr int32_t kMaxClipPoints = 32;

struct ClipPlane {
  CVector normal;
  // A point p lies outside when normal . p - d > 0.1, on the plane within 0.1, else inside.
  float d = 0.0f;
};

// points has room for kMaxClipPoints. With no point outside, or every point on the plane, the
// polygon is unchanged; with no point inside nothing is left (0). Otherwise the kept points and
// the crossings of the edges that change sides, at most kMaxClipPoints. The new count.
int32_t ClipPolygonToPlane(CVector* points, int32_t count, const ClipPlane& plane);

// points[0] and points[1] are a segment's start and end, clipped to the box in place (within a
// tolerance of 0.1). Non-zero when a part of the segment lies in the box.
int32_t ClipSegmentToBox(CVector* points, const BBox& box);

// Bresenham's walk over the integer points of a line, its start first.
class LineWalker {
 public:
  LineWalker(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // False once every point has been given; otherwise the next point.
  bool Next(int32_t& x, int32_t& y);

 private:
  int64_t m_x, m_y;
  int64_t m_dx, m_dy;
  int64_t m_stepX, m_stepY;
  int64_t m_error;
  int64_t m_left;
};
