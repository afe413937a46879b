#pragma once
// Frustum: a convex view volume of up to 26 planes with outward normals, built from the
// renderer's camera or from an eye point through a convex polygon. Boxes are classified as
// outside, crossing or inside; an active-plane mask lets a recursive scan stop testing the
// planes that already contain a whole region.

#include <cstdint>

#include "core/CMatrix.h"
#include "core/CVector.h"

class IRenderer;

struct FrustumPlane {
  CVector normal;
  // A point p is inside when normal . p - d <= 0.
  float d = 0.0f;
};

enum FrustumResult : int32_t {
  FRUSTUM_OUTSIDE = 0,
  FRUSTUM_CROSSING = 1,
  FRUSTUM_INSIDE = 2,
};

// Camera frustum plane order.
enum FrustumPlaneIndex : int32_t {
  FRUSTUM_TOP = 0,
  FRUSTUM_BOTTOM = 1,
  FRUSTUM_LEFT = 2,
  FRUSTUM_RIGHT = 3,
  FRUSTUM_FAR = 4,
  FRUSTUM_NEAR = 5,
};

class Frustum {
 public:
  static constexpr int32_t MAX_PLANES = 26;
  static constexpr int32_t MAX_POLYGON_POINTS = MAX_PLANES - 1;
  static constexpr int32_t MAX_CLIP_POINTS = 32;
  static constexpr float NEAR_DISTANCE = 5.0f;
  // A box is only rejected when it lies this far beyond a plane.
  static constexpr float BOX_REJECT_MARGIN = 50.0f;

  // The third argument is accepted for the callers' sake and not read.
  void BuildFromCamera(IRenderer& renderer, float farDistance, float angleScale, float unused, float fov);
  // p: the camera position; view: the view matrix (world point x view = camera point);
  // angles in radians.
  void Build(const CVector& p, const CMatrix& view, float horizontal, float vertical, float nearDistance,
             float farDistance);
  // The part of the pyramid from the eye through the convex polygon that lies beyond it.
  // At most 25 points are used.
  void BuildFromPolygon(const CVector* points, int32_t count, const CVector& eye);

  // 0 outside, 1 otherwise: a sphere touching or crossing a plane counts as inside.
  int32_t TestSphere(const CVector& centre, float radius) const;
  // box: min x, min y, min z, max x, max y, max z, moved by offset. A FrustumResult; with
  // crossingOnly set, a box that is not outside answers crossing without further tests.
  int32_t ClassifyBox(int32_t crossingOnly, const float* box, const CVector& offset) const;
  // Clears the bits of the planes that contain the whole box.
  void DropContainingPlanes(const float* box, const CVector& offset);
  void ResetPlaneMask() { m_activeMask = -1; }
  // points has room for MAX_CLIP_POINTS; the new count. The last plane does not clip.
  int32_t ClipPolygon(CVector* points, int32_t count) const;

  const FrustumPlane& GetPlane(int32_t i) const { return m_planes[i]; }
  int32_t GetPlaneCount() const { return m_planeCount; }
  int32_t GetActiveMask() const { return m_activeMask; }
  void SetActiveMask(int32_t mask) { m_activeMask = mask; }

 private:
  bool IsActive(int32_t i) const { return (m_activeMask >> i) & 1; }
  // The signed distance of the selected corner of the moved box beyond plane i.
  float CornerDistance(int32_t i, const int32_t* selector, const float* box, const CVector& offset) const;
  void MakePlane(int32_t i, const CVector& cameraNormal, const CMatrix& view, const CVector& p, float extra);
  void Finish(int32_t planeCount);
  void UpdateCornerSelectors();

  FrustumPlane m_planes[MAX_PLANES];
  // Per plane: the box indexes (0 .. 5) of the corner farthest along the normal (x, y, z),
  // then of the nearest corner (x, y, z).
  int32_t m_corners[MAX_PLANES][6] = {};
  int32_t m_activeMask = -1;
  int32_t m_planeCount = 0;
};

// 1 when q lies inside the convex polygon or within 0.001 of the line of an edge tested before
// any edge rejected it; 0 outside. A count of 0 or less answers 1.
int32_t PointInConvexPolygon2D(const CVector2* points, int32_t count, const CVector2& q);
