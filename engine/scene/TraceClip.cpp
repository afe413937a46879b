/*
 * Clips segments to boxes and walks grid lines for tracing. ClipSegmentToBox treats the segment as
 * a polygon of two points and passes it through ClipPolygonToPlane once per box face, each result
 * feeding the next. LineWalker is independent of the clipping and steps with integers only.
 */
#include "engine/scene/TraceClip.h"

#include <cstdlib>

namespace {

constexpr float kOnPlane = 0.1f;

enum Side { SIDE_INSIDE, SIDE_ON, SIDE_OUTSIDE };

Side SideOf(float e) {
  if (e > kOnPlane) return SIDE_OUTSIDE;
  if (e >= -kOnPlane) return SIDE_ON;
  return SIDE_INSIDE;
}

}  // namespace

int32_t ClipPolygonToPlane(CVector* points, int32_t count, const ClipPlane& plane) {
  if (count <= 0) return 0;
  if (count > kMaxClipPoints) count = kMaxClipPoints;
  float e[kMaxClipPoints];
  Side side[kMaxClipPoints];
  int32_t outside = 0, on = 0, inside = 0;
  for (int32_t i = 0; i < count; ++i) {
    e[i] = dot(plane.normal, points[i]) - plane.d;
    side[i] = SideOf(e[i]);
    outside += side[i] == SIDE_OUTSIDE;
    on += side[i] == SIDE_ON;
    inside += side[i] == SIDE_INSIDE;
  }
  if (outside == 0 || on == count) return count;
  // Points on the plane do not save a polygon whose other points are all outside.
  if (inside == 0) return 0;

  CVector clipped[kMaxClipPoints];
  int32_t kept = 0;
  for (int32_t i = 0; i < count && kept < kMaxClipPoints; ++i) {
    const int32_t j = (i + 1) % count;
    if (side[i] != SIDE_OUTSIDE) clipped[kept++] = points[i];
    // An end on the plane is kept as the corner itself, so no crossing is added for it. The two
    // distances therefore differ by more than 0.2 and the division below is never by zero: -3 and
    // 1 cross at 0.75 of the edge.
    const bool crosses = side[i] != SIDE_ON && side[j] != SIDE_ON && side[i] != side[j];
    if (crosses && kept < kMaxClipPoints) {
      clipped[kept++] = points[i] + (points[j] - points[i]) * (e[i] / (e[i] - e[j]));
    }
  }
  for (int32_t i = 0; i < kept; ++i) points[i] = clipped[i];
  return kept;
}

int32_t ClipSegmentToBox(CVector* points, const BBox& box) {
  // The minimum faces use negated normals: with min.x = 10, a point at x = 4 gives -4 + 10 = 6,
  // outside.
  const ClipPlane planes[6] = {
      {CVector(-1.0f, 0.0f, 0.0f), -box.min.x}, {CVector(1.0f, 0.0f, 0.0f), box.max.x},
      {CVector(0.0f, -1.0f, 0.0f), -box.min.y}, {CVector(0.0f, 1.0f, 0.0f), box.max.y},
      {CVector(0.0f, 0.0f, -1.0f), -box.min.z}, {CVector(0.0f, 0.0f, 1.0f), box.max.z},
  };
  CVector polygon[kMaxClipPoints] = {points[0], points[1]};
  int32_t count = 2;
  for (const ClipPlane& plane : planes) {
    count = ClipPolygonToPlane(polygon, count, plane);
    if (count == 0) return 0;
  }
  // Clipping may append a repeated crossing, but the first two points remain start and end in
  // order. On a miss the caller's points are untouched.
  points[0] = polygon[0];
  points[1] = polygon[1];
  return 1;
}

LineWalker::LineWalker(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    : m_x(x0),
      m_y(y0),
      m_dx(std::llabs(static_cast<int64_t>(x1) - x0)),
      m_dy(std::llabs(static_cast<int64_t>(y1) - y0)),
      m_stepX(x1 >= x0 ? 1 : -1),
      m_stepY(y1 >= y0 ? 1 : -1),
      m_error(m_dx - m_dy),
      m_left((m_dx > m_dy ? m_dx : m_dy) + 1) {}

bool LineWalker::Next(int32_t& x, int32_t& y) {
  if (m_left <= 0) return false;
  x = static_cast<int32_t>(m_x);
  y = static_cast<int32_t>(m_y);
  --m_left;
  // Both tests use the error from before the step, so one call can move diagonally. From (0, 0) to
  // (3, 1) the walk gives (0, 0), (1, 0), (2, 1), (3, 1).
  const int64_t twice = 2 * m_error;
  if (twice > -m_dy) {
    m_error -= m_dy;
    m_x += m_stepX;
  }
  if (twice < m_dx) {
    m_error += m_dx;
    m_y += m_stepY;
  }
  return true;
}
