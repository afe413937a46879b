// The camera record's view: yaw 0 looks along -y, a positive pitch looks down, up stays z, the
// cinematic look-at angles aim the camera at their target, and the projection maps the near
// and far distances to depths 0 and 1.
#include "engine/scene/ViewCamera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Cinematic.h"

namespace {

struct ViewCase {
  const char* name;
  float yaw, pitch;
  CVector ahead;  // a world point 100 units along the view from (10, 20, 30)
};

TEST(ViewCameraTest, ViewMatrixLooksAlongYawAndPitchWithZUp) {
  const ViewCase cases[] = {
      {"south", 0.0f, 0.0f, {10.0f, -80.0f, 30.0f}},
      {"east", 1.5707963f, 0.0f, {110.0f, 20.0f, 30.0f}},
      {"north, looking down", 3.1415927f, 0.5235988f, {10.0f, 20.0f + 86.60254f, 30.0f - 50.0f}},
      {"west, looking up", -1.5707963f, -0.5235988f, {10.0f - 86.60254f, 20.0f, 30.0f + 50.0f}},
  };
  for (const ViewCase& c : cases) {
    ViewCamera camera;
    camera.x = 10.0f;
    camera.y = 20.0f;
    camera.z = 30.0f;
    camera.yaw = c.yaw;
    camera.pitch = c.pitch;
    const CMatrix view = camera.ViewMatrix();
    const CVector seen = view.TransformPoint(c.ahead);
    EXPECT_NEAR(seen.x, 0.0f, 1e-3f) << c.name;
    EXPECT_NEAR(seen.y, 0.0f, 1e-3f) << c.name;
    EXPECT_NEAR(seen.z, 100.0f, 1e-3f) << c.name;
    // A point above the camera is up on the screen.
    EXPECT_GT(view.TransformPoint(CVector(10.0f, 20.0f, 130.0f)).y, 0.0f) << c.name;
  }
}

// The angles a cinematic path aims with put their target straight ahead of the view camera.
TEST(ViewCameraTest, LookAtAnglesPutTheTargetStraightAhead) {
  const CVector eye(100.0f, 200.0f, 300.0f);
  const CVector targets[] = {{100.0f, 300.0f, 300.0f}, {180.0f, 150.0f, 250.0f}, {20.0f, 260.0f, 10.0f},
                             {60.0f, 140.0f, 420.0f}};
  for (const CVector& target : targets) {
    ViewCamera camera;
    camera.SetPosition(eye);
    const CVector angles = CCinematic::LookAtAngles(eye, target);
    camera.yaw = angles.x;
    camera.pitch = angles.y;
    const CVector seen = camera.ViewMatrix().TransformPoint(target);
    EXPECT_NEAR(seen.x, 0.0f, 1e-2f) << target.x << " " << target.y << " " << target.z;
    EXPECT_NEAR(seen.y, 0.0f, 1e-2f) << target.x << " " << target.y << " " << target.z;
    EXPECT_NEAR(seen.z, (target - eye).length(), 1e-2f);
  }
}

TEST(ViewCameraTest, ProjectionMapsNearAndFarToDepthZeroAndOne) {
  ViewCamera camera;
  const CMatrix projection = camera.Projection(4.0f / 3.0f, 5.0f, 1000.0f);
  for (const auto& [distance, depth] : {std::pair{5.0f, 0.0f}, std::pair{1000.0f, 1.0f}}) {
    const CVector p = projection.TransformPoint(CVector(0.0f, 0.0f, distance));
    EXPECT_NEAR(p.z / distance, depth, 1e-5f) << distance;
  }
  // The top edge of the field of view lands on y = 1 after the division by the distance.
  const float top = std::tan(camera.fovY * 0.5f) * 100.0f;
  EXPECT_NEAR(projection.TransformPoint(CVector(0.0f, top, 100.0f)).y / 100.0f, 1.0f, 1e-5f);
}

struct FovCase {
  const char* name;
  float width, height;
  float fovX, fovY;
};

TEST(ViewCameraTest, SetFovPutsTheBaseAngleAcrossTheLongerSide) {
  const FovCase cases[] = {
      {"four by three", 4.0f, 3.0f, 90.0f, 120.0f},
      {"square", 600.0f, 600.0f, 90.0f, 90.0f},
      {"taller than wide", 768.0f, 1024.0f, 67.5f, 90.0f},
  };
  for (const FovCase& c : cases) {
    ViewCamera camera;
    camera.SetFov(90.0f, c.width, c.height);
    EXPECT_FLOAT_EQ(camera.fovX, c.fovX) << c.name;
    EXPECT_FLOAT_EQ(camera.fovY, c.fovY) << c.name;
  }
}

CVector Column(const CMatrix& m, int c) { return CVector(m.m[c], m.m[4 + c], m.m[8 + c]); }

// The columns are the right, up and forward vectors the camera code steers with.
TEST(ViewCameraTest, RotationColumnsAreRightUpAndForward) {
  const std::pair<float, float> angles[] = {{0.0f, 0.0f}, {0.7f, 0.3f}, {-2.5f, 0.55f}, {3.0f, -0.2f}};
  for (const auto& [yaw, pitch] : angles) {
    ViewCamera camera;
    camera.yaw = yaw;
    camera.pitch = pitch;
    CMatrix rotation;
    camera.GetRotation(rotation);
    const CVector right(std::cos(yaw), std::sin(yaw), 0.0f);
    const CVector up(std::sin(pitch) * std::sin(yaw), -std::sin(pitch) * std::cos(yaw), std::cos(pitch));
    const CVector columns[] = {Column(rotation, 0), Column(rotation, 1), Column(rotation, 2)};
    const CVector expected[] = {right, up, camera.Direction()};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR((columns[i] - expected[i]).length(), 0.0f, 1e-5f) << yaw << " " << pitch << " column " << i;
    }
  }
}

}  // namespace
