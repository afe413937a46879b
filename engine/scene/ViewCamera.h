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

  // The unit direction the camera looks along.
  CVector Direction() const;
  // The view matrix: a world point times it gives the camera-space point (x right, y up, z
  // along the view).
  CMatrix ViewMatrix() const;
  // The perspective projection of fovY (left-handed, depth 0 at zNear to 1 at zFar); aspect
  // is the viewport's width over its height.
  CMatrix Projection(float aspect, float zNear, float zFar) const;
};
