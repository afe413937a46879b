// The camera record's view: yaw turns from x toward y, pitch raises the view, up stays z, and
// the projection maps the near and far distances to depths 0 and 1.
#include "engine/scene/ViewCamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ViewCase {
  const char* name;
  float yaw, pitch;
  CVector ahead;  // a world point 100 units along the view from (10, 20, 30)
};

TEST(ViewCameraTest, ViewMatrixLooksAlongYawAndPitchWithZUp) {
  const ViewCase cases[] = {
      {"east", 0.0f, 0.0f, {110.0f, 20.0f, 30.0f}},
      {"north", 1.5707963f, 0.0f, {10.0f, 120.0f, 30.0f}},
      {"west, looking down", 3.1415927f, -0.5235988f, {10.0f - 86.60254f, 20.0f, 30.0f - 50.0f}},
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

}  // namespace
