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

CMatrix ViewCamera::Projection(float aspect, float zNear, float zFar) const {
  CMatrix m;
  const float yScale = 1.0f / std::tan(fovY * 0.5f);
  const float depth = zFar / (zFar - zNear);
  m.m[0] = yScale / aspect;
  m.m[5] = yScale;
  m.m[10] = depth;
  m.m[11] = 1.0f;
  m.m[14] = -zNear * depth;
  m.m[15] = 0.0f;
  return m;
}
