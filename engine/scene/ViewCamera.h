#pragma once
// ViewCamera: the game client's camera record. The level file fills its first six values
// (position, then yaw, pitch and roll in radians); the two fields of view follow.
//
// Scene space is z up. The view direction is (cos pitch sin yaw, -cos pitch cos yaw,
// -sin pitch): yaw 0 looks along -y, a quarter turn of yaw along +x, and a positive pitch looks
// down (levels' CAMERA sections, demos and cinematic paths store their angles so). Roll turns
// about the view direction.

#include "core/CMatrix.h"
#include "engine/scene/vokLevel.h"

struct ViewCamera : LevelCamera {
  float fovX = 0.7853982f;
  float fovY = 0.7853982f;

  CVector Position() const { return CVector(x, y, z); }
  void SetPosition(const CVector& p) {
    x = p.x;
    y = p.y;
    z = p.z;
  }

  // The game client keeps its two fields of view in degrees: the base angle across the longer
  // side of a width by height view, and the angle across the other side scaled by width over
  // height (so a 4 by 3 view with base 90 has fovX 90 and fovY 120).
  void SetFov(float base, float width, float height);
  // The camera's rotation: Rx(-pi/2) x transpose(Rz(roll) x Rx(pitch) x Ry(yaw)). Without
  // roll its first three columns are the view's right, up and forward.
  void GetRotation(CMatrix& out) const;

  // The unit direction the camera looks along.
  CVector Direction() const;
  // The view matrix: a world point times it gives the camera-space point (x right, y up, z
  // along the view).
  CMatrix ViewMatrix() const;
  // The perspective projection of fovY (left-handed, depth 0 at zNear to 1 at zFar); aspect
  // is the viewport's width over its height.
  CMatrix Projection(float aspect, float zNear, float zFar) const;
};
