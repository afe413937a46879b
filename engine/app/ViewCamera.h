#pragma once
// ViewCamera: the game's camera record, eight floats in this order: position x, y, z, then
// rotYaw, rotPitch, rotRoll (radians), fovX, fovY (degrees). The level loader fills its first
// six; the demo player writes its position, pitch and yaw.

#include "core/CVector.h"

struct ViewCamera {
  CVector pos;
  float rotYaw = 0.0f;
  float rotPitch = 0.0f;
  float rotRoll = 0.0f;
  float fovX = 0.0f;
  float fovY = 0.0f;

  // base is the view angle of the viewport's shorter side; the longer side's angle grows with
  // the aspect: (90, 4, 3) gives fovX 90 and fovY 120.
  void SetFov(float base, float width, float height) {
    const float longer = width * base / height;
    fovX = width > height ? base : longer;
    fovY = width > height ? longer : base;
  }
};

static_assert(sizeof(ViewCamera) == 8 * sizeof(float), "the camera record is eight floats");
