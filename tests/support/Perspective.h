#pragma once
// A left-handed perspective projection with depth from 0 to 1, for tests and benchmarks that
// set up their own camera.

#include <cmath>

#include "core/CMatrix.h"

namespace testing_support {

// fovY in radians; aspect is width over height; depth maps zNear..zFar to 0..1.
inline CMatrix Perspective(float fovY, float aspect, float zNear, float zFar) {
  CMatrix m;
  const float yScale = 1.0f / std::tan(fovY * 0.5f);
  m.m[0] = yScale / aspect;
  m.m[5] = yScale;
  m.m[10] = zFar / (zFar - zNear);
  m.m[11] = 1.0f;
  m.m[14] = -zNear * zFar / (zFar - zNear);
  m.m[15] = 0.0f;
  return m;
}

}  // namespace testing_support
