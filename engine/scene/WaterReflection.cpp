/*
 * Works out the geometry of the water's mirror image without drawing anything. The rectangle found
 * around the wet cells in view is clipped by the view and becomes the opening through which the
 * mirrored camera looks up. No state is kept between calls.
 */
#include "engine/scene/WaterReflection.h"

#include <algorithm>

namespace {

constexpr float kCellUnits = 320.0f;

}  // namespace

CMatrix WaterReflection::Mirror(float waterLevel) {
  // A new CMatrix holds the identity, so only the z terms change: z becomes 2 * waterLevel - z.
  CMatrix mirror;
  mirror.m[10] = -1.0f;
  mirror.m[14] = 2.0f * waterLevel;
  return mirror;
}

bool WaterReflection::WaterRectangle(int32_t levelSize,
                                     const std::function<bool(int32_t x, int32_t y)>& cellHasWaterInView,
                                     float waterLevel, CVector (&rectangle)[kRectanglePoints]) {
  int32_t minX = 999, minY = 999, maxX = 0, maxY = 0;
  bool found = false;
  for (int32_t y = levelSize - 1; y >= 0; --y) {
    for (int32_t x = levelSize - 1; x >= 0; --x) {
      if (!cellHasWaterInView(x, y)) continue;
      found = true;
      minX = std::min(minX, x);
      minY = std::min(minY, y);
      maxX = std::max(maxX, x);
      maxY = std::max(maxY, y);
    }
  }
  if (!found) return false;
  const float x0 = static_cast<float>(minX) * kCellUnits, y0 = static_cast<float>(minY) * kCellUnits;
  // The + 1 takes in the far edge of the last cell: columns 2 to 4 span 640 to 1600.
  const float x1 = static_cast<float>(maxX + 1) * kCellUnits, y1 = static_cast<float>(maxY + 1) * kCellUnits;
  rectangle[0] = CVector(x0, y0, waterLevel);
  rectangle[1] = CVector(x1, y0, waterLevel);
  rectangle[2] = CVector(x1, y1, waterLevel);
  rectangle[3] = CVector(x0, y1, waterLevel);
  return true;
}

bool WaterReflection::ReflectionFrustum(const Frustum& view, const CVector (&rectangle)[kRectanglePoints],
                                        const CVector& camera, float waterLevel, Frustum& reflection) {
  // Clipping works in place and can add corners, so the buffer has more room than four points.
  CVector points[Frustum::MAX_CLIP_POINTS];
  std::copy(rectangle, rectangle + kRectanglePoints, points);
  const int32_t count = view.ClipPolygon(points, kRectanglePoints);
  if (count < 3) return false;
  // A camera at height 25 over water at 10 lands at -5.
  const CVector mirrored(camera.x, camera.y, 2.0f * waterLevel - camera.z);
  reflection.BuildFromPolygon(points, count, mirrored);
  return true;
}
