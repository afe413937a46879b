/*
 * Builds a convex volume from planes and tests spheres, boxes and polygons against it. Both ways
 * of building write the planes first and then go through Finish, which derives the box corner
 * selectors from the normals and switches every plane on. The tests skip planes whose bit in the
 * active mask is clear, so their answers depend on what DropContainingPlanes or SetActiveMask did
 * before. The 2D point test at the end shares no state with the class.
 */
#include "engine/scene/Frustum.h"

#include <algorithm>
#include <cmath>

#include "core/IRenderer.h"

namespace {

constexpr float MIN_SQUARED_LENGTH = 0.00001f;
// Points within 0.1 of a plane count as on it, so clipping does not cut slivers off edges that
// merely touch the plane.
constexpr float CLIP_EPSILON = 0.1f;


enum ClipSide { CLIP_INSIDE, CLIP_ON, CLIP_OUTSIDE };

ClipSide SideOf(float v) {
  if (v < -CLIP_EPSILON) return CLIP_INSIDE;
  if (v > CLIP_EPSILON) return CLIP_OUTSIDE;
  return CLIP_ON;
}

}  // namespace

void Frustum::BuildFromCamera(IRenderer& renderer, float farDistance, float angleScale, float, float fov) {
  const CVector position = renderer.MatGetOrgInv();
  const CMatrix view = renderer.MatGet();
  const rend::Viewport viewport = renderer.GetViewport();
  const float w = static_cast<float>(viewport.Width);
  const float h = static_cast<float>(viewport.Height);
  const float base = angleScale * fov;
  // On a viewport wider than high the height gets the base angle and the width is scaled up: 800 x
  // 600 with a base of 0.9 gives 1.2. A height of 0 skips the division.
  const float wide = h != 0.0f ? base * w / h : base;
  if (w > h) {
    Build(position, view, wide, base, NEAR_DISTANCE, farDistance);
  } else {
    Build(position, view, base, wide, NEAR_DISTANCE, farDistance);
  }
}

// Turns a camera-space normal into a world plane. With extra at 0 the plane passes through p;
// otherwise it is shifted by extra along its outward normal.
void Frustum::MakePlane(int32_t i, const CVector& cameraNormal, const CMatrix& view, const CVector& p, float extra) {
  const CVector n = view.RotateVectorInv(cameraNormal).normalized();
  m_planes[i].normal = n;
  m_planes[i].d = dot(n, p) + extra;
}

void Frustum::Build(const CVector& p, const CMatrix& view, float horizontal, float vertical, float nearDistance,
                    float farDistance) {
  // Half the width and height of the view at the near distance. At 90 degrees and a distance of 5,
  // hw is 5, and the right normal (5, 0, -5) is perpendicular to the edge direction (5, 0, 5).
  const float hw = std::tan(horizontal / 2.0f) * nearDistance;
  const float hh = std::tan(vertical / 2.0f) * nearDistance;
  MakePlane(FRUSTUM_TOP, CVector(0.0f, nearDistance, -hh), view, p, 0.0f);
  MakePlane(FRUSTUM_BOTTOM, CVector(0.0f, -nearDistance, -hh), view, p, 0.0f);
  MakePlane(FRUSTUM_LEFT, CVector(-nearDistance, 0.0f, -hw), view, p, 0.0f);
  MakePlane(FRUSTUM_RIGHT, CVector(nearDistance, 0.0f, -hw), view, p, 0.0f);
  MakePlane(FRUSTUM_FAR, CVector(0.0f, 0.0f, 1.0f), view, p, farDistance);
  MakePlane(FRUSTUM_NEAR, CVector(0.0f, 0.0f, -1.0f), view, p, -nearDistance);
  Finish(6);
}

void Frustum::BuildFromPolygon(const CVector* points, int32_t count, const CVector& eye) {
  const int32_t n = std::min(count, MAX_POLYGON_POINTS);
  if (n < 3) {
    // With no planes nothing can be rejected: spheres answer 1 and boxes are never outside.
    Finish(0);
    return;
  }
  // The points must be ordered so that this normal points away from the eye; the reverse order
  // would turn the cap and all the side planes inside out. The cap takes the last index because
  // ClipPolygon leaves the last plane out.
  const CVector cap = CVector::Cross(points[1] - points[0], points[2] - points[0]).normalized();
  m_planes[n].normal = -cap;
  m_planes[n].d = -dot(cap, points[1]);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t j = (i + 1) % n;
    const CVector v = CVector::Cross(points[i] - eye, points[j] - eye);
    // A degenerate edge gets the zero plane, which rejects nothing.
    const CVector normal = -v.normalized();
    m_planes[i].normal = normal;
    m_planes[i].d = dot(normal, eye);
  }
  Finish(n + 1);
}

void Frustum::Finish(int32_t planeCount) {
  m_planeCount = planeCount;
  UpdateCornerSelectors();
  // All bits set; bits past the plane count are never read, as the loops stop there.
  m_activeMask = -1;
}

void Frustum::UpdateCornerSelectors() {
  for (int32_t i = 0; i < m_planeCount; ++i) {
    const float components[3] = {m_planes[i].normal.x, m_planes[i].normal.y, m_planes[i].normal.z};
    for (int32_t j = 0; j < 3; ++j) {
      const bool negative = components[j] < 0.0f;
      // A box index below 3 picks a minimum, 3 and up a maximum. The normal (1, -1, 0) gives 3, 1,
      // 5 for the farthest corner and 0, 4, 2 for the nearest.
      m_corners[i][j] = negative ? j : j + 3;
      m_corners[i][j + 3] = negative ? j + 3 : j;
    }
  }
}

float Frustum::CornerDistance(int32_t i, const int32_t* selector, const float* box, const CVector& offset) const {
  const CVector corner(box[selector[0]] + offset.x, box[selector[1]] + offset.y, box[selector[2]] + offset.z);
  return dot(m_planes[i].normal, corner) - m_planes[i].d;
}

int32_t Frustum::TestSphere(const CVector& centre, float radius) const {
  for (int32_t i = 0; i < m_planeCount; ++i) {
    if (!IsActive(i)) continue;
    if (dot(m_planes[i].normal, centre) - m_planes[i].d > radius) return 0;
  }
  return 1;
}

int32_t Frustum::ClassifyBox(int32_t crossingOnly, const float* box, const CVector& offset) const {
  for (int32_t i = 0; i < m_planeCount; ++i) {
    if (!IsActive(i)) continue;
    // If even the nearest corner is beyond the plane, the whole box is. With the margin, a box
    // whose nearest corner lies 30 outside passes here and ends up as crossing.
    if (CornerDistance(i, m_corners[i] + 3, box, offset) > BOX_REJECT_MARGIN) return FRUSTUM_OUTSIDE;
  }
  if (crossingOnly) return FRUSTUM_CROSSING;
  for (int32_t i = 0; i < m_planeCount; ++i) {
    if (!IsActive(i)) continue;
    if (CornerDistance(i, m_corners[i], box, offset) > 0.0f) return FRUSTUM_CROSSING;
  }
  return FRUSTUM_INSIDE;
}

void Frustum::DropContainingPlanes(const float* box, const CVector& offset) {
  for (int32_t i = 0; i < m_planeCount; ++i) {
    if (!IsActive(i)) continue;
    // Bits are only ever cleared here, so a recursive scan has to restore the earlier mask before
    // it moves on to a region outside this box.
    if (CornerDistance(i, m_corners[i], box, offset) <= 0.0f) m_activeMask &= ~(1 << i);
  }
}

int32_t Frustum::ClipPolygon(CVector* points, int32_t count) const {
  int32_t n = count;
  for (int32_t i = 0; i < m_planeCount - 1; ++i) {
    if (!IsActive(i)) continue;
    // The work arrays hold MAX_CLIP_POINTS entries, so a larger polygon is returned unclipped, as
    // is one with too few points to have an area.
    if (n <= 2 || n > MAX_CLIP_POINTS) return n;
    float values[MAX_CLIP_POINTS];
    ClipSide sides[MAX_CLIP_POINTS];
    int32_t inside = 0;
    int32_t outside = 0;
    for (int32_t k = 0; k < n; ++k) {
      values[k] = dot(m_planes[i].normal, points[k]) - m_planes[i].d;
      sides[k] = SideOf(values[k]);
      inside += sides[k] == CLIP_INSIDE;
      outside += sides[k] == CLIP_OUTSIDE;
    }
    if (outside == 0) continue;
    // A polygon that only touches the plane from outside is dropped too.
    if (inside == 0) return 0;
    // Every input point yields at most two output points; the result keeps the first 32.
    CVector result[2 * MAX_CLIP_POINTS];
    int32_t m = 0;
    for (int32_t k = 0; k < n; ++k) {
      if (sides[k] == CLIP_ON) {
        result[m++] = points[k];
        continue;
      }
      if (sides[k] == CLIP_INSIDE) result[m++] = points[k];
      const int32_t next = (k + 1) % n;
      if (sides[next] == CLIP_ON || sides[next] == sides[k]) continue;
      // Reached only between an inside and an outside point, so the divisor is at least 0.2 in
      // size. Values of -2 and 6 give -2 / -8 = 0.25, a quarter of the way along.
      result[m++] = points[k] + (points[next] - points[k]) * (values[k] / (values[k] - values[next]));
    }
    n = std::min(m, MAX_CLIP_POINTS);
    std::copy(result, result + n, points);
  }
  return n;
}

int32_t PointInConvexPolygon2D(const CVector2* points, int32_t count, const CVector2& q) {
  for (int32_t k = 0; k < count; ++k) {
    const CVector2& a = points[k];
    const CVector2& b = points[(k + 1) % count];
    const CVector2 e = b - a;
    // This normal points outward for points in counter-clockwise order with y up, so a positive v
    // below means outside.
    float nx = e.y;
    float ny = -e.x;
    const float squared = nx * nx + ny * ny;
    if (squared > MIN_SQUARED_LENGTH) {
      const float inv = 1.0f / std::sqrt(squared);
      nx *= inv;
      ny *= inv;
    } else {
      nx = 0.0f;
      ny = 0.0f;
    }
    const float v = nx * (q.x - a.x) + ny * (q.y - a.y);
    if (std::fabs(v) < 0.001f) return 1;
    if (v > 0.0f) return 0;
  }
  return 1;
}
