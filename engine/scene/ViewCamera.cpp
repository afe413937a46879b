/*
 * Turns the camera's position and angles into matrices. ViewMatrix builds on Direction, while
 * GetRotation and Projection stand alone.
 */
#include "engine/scene/ViewCamera.h"

#include <cmath>

void ViewCamera::SetFov(float base, float width, float height) {
  const float scaled = width * base / height;
  // A square view takes the second branch, where both angles equal base. A 3 by 4 view with base
  // 90 gets fovX 67.5 and fovY 90; height must not be zero.
  if (width > height) {
    fovX = base;
    fovY = scaled;
    return;
  }
  fovX = scaled;
  fovY = base;
}

void ViewCamera::GetRotation(CMatrix& out) const {
  CMatrix rz, rx, ry, toView;
  rz.SetRotationZ(roll);
  rx.SetRotationX(pitch);
  ry.SetRotationY(yaw);
  toView.SetRotationX(-1.5707964f);
  out = toView * (rz * rx * ry).Transposed();
}

CVector ViewCamera::Direction() const {
  const float flat = std::cos(pitch);
  return CVector(flat * std::sin(yaw), -flat * std::cos(yaw), -std::sin(pitch));
}

CMatrix ViewCamera::ViewMatrix() const {
  const CVector eye(x, y, z);
  const CVector forward = Direction();
  // Right stays level; up is the view's own up, which straight down is the yaw's heading,
  // turned by the roll about the view direction.
  const CVector right(std::cos(yaw), std::sin(yaw), 0.0f);
  // Perpendicular to the view direction at every pitch, so LookAt never gets an up parallel to
  // forward.
  const CVector level(std::sin(pitch) * std::sin(yaw), -std::sin(pitch) * std::cos(yaw), std::cos(pitch));
  const CVector up = level * std::cos(roll) + right * std::sin(roll);
  CMatrix view;
  view.LookAt(eye, eye + forward, up);
  return view;
}

CMatrix ViewCamera::Projection(float aspect, float zNear, float zFar) const {
  CMatrix m;
  // fovY is read as radians here.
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
