#pragma once
// What the frame's visibility and the reflection pass need of the water: the mirror in the
// water plane, the rectangle of the cells in view that hold water, and the view from the
// camera mirrored under the water through that rectangle, which selects what the reflection
// texture must show.

#include <cstdint>
#include <functional>

#include "core/CMatrix.h"
#include "core/CVector.h"
#include "engine/scene/Frustum.h"

class WaterReflection {
 public:
  static constexpr int32_t kRectanglePoints = 4;

  // The reflection in the horizontal plane at the water level: rows (1, 0, 0, 0), (0, 1, 0, 0),
  // (0, 0, -1, 0), (0, 0, 2 level, 1).
  static CMatrix Mirror(float waterLevel);
  // The square over every cell that holds water and is in view (cellHasWaterInView), at the
  // water level, counter-clockwise seen from above; false when no cell is.
  static bool WaterRectangle(int32_t levelSize, const std::function<bool(int32_t x, int32_t y)>& cellHasWaterInView,
                             float waterLevel, CVector (&rectangle)[kRectanglePoints]);
  // The rectangle clipped by the view, and the frustum from the camera mirrored in the water
  // plane through what is left of it; false, with reflection untouched, when fewer than three
  // points are left.
  static bool ReflectionFrustum(const Frustum& view, const CVector (&rectangle)[kRectanglePoints], const CVector& camera,
                                float waterLevel, Frustum& reflection);
};
