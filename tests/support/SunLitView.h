#pragma once
// A camera looking at a point and one warm directional sun with an ambient colour, fog off and
// the depth buffer on: the set-up of the model pictures.

#include <cstdint>

#include "core/CMatrix.h"
#include "core/IRenderer.h"
#include "support/Perspective.h"

namespace testing_support {

struct SunLitView {
  float fovY;  // radians
  float zNear;
  float zFar;
  CVector eye;
  CVector target;
  CVector sunDirection;
  uint32_t ambient;  // ARGB
};

inline void SetUpSunLitView(IRenderer& renderer, const SunLitView& view) {
  renderer.MatSetProj(Perspective(view.fovY, 4.0f / 3.0f, view.zNear, view.zFar));
  CMatrix matrix;
  matrix.LookAt(view.eye, view.target, CVector(0.0f, 0.0f, 1.0f));
  renderer.MatSet(matrix);
  rend::LightSource sun;
  sun.type = rend::LIGHT_DIRECTIONAL;
  sun.diffuse = rend::ColorValue{1.0f, 0.95f, 0.85f, 1.0f};
  sun.direction = view.sunDirection;
  renderer.LightSet(0, sun);
  renderer.LightEnable(0, 1);
  renderer.SetAmbient(view.ambient, false);
  renderer.SetZbState(rend::ZB_ON, false);
  renderer.PushFog(false);
}

}  // namespace testing_support
