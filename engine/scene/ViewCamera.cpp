#include "engine/scene/ViewCamera.h"

#include <cmath>

CVector ViewCamera::Direction() const {
  const float flat = std::cos(pitch);
  return CVector(flat * std::cos(yaw), flat * std::sin(yaw), std::sin(pitch));
}

CMatrix ViewCamera::ViewMatrix() const {
  const CVector eye(x, y, z);
  const CVector forward = Direction();
  // Up is z turned by the roll about the view direction; straight up or down it is the
  // yaw's own direction.
  const CVector side(std::sin(yaw), -std::cos(yaw), 0.0f);
  const CVector level = CVector::Cross(side, forward).normalized();
  const CVector up = level * std::cos(roll) + side * std::sin(roll);
  CMatrix view;
  view.LookAt(eye, eye + forward, up);
  return view;
}
