// The water's part of the frame's visibility: the mirror, the rectangle of the water in view
// and the view of the reflection through it.
#include "engine/scene/WaterReflection.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

TEST(WaterMirror, ReflectsPointsInTheWaterPlane) {
  const CMatrix mirror = WaterReflection::Mirror(24.0f);
  const CVector p = mirror.TransformPoint(CVector(100, 200, 30));
  EXPECT_EQ(p.x, 100.0f);
  EXPECT_EQ(p.y, 200.0f);
  EXPECT_EQ(p.z, 18.0f);
}

TEST(WaterRectangleTest, CoversEveryCellOfWaterInView) {
  const std::set<std::pair<int32_t, int32_t>> wet = {{2, 1}, {4, 3}, {3, 2}, {0, 5}};
  // Cell (0, 5) holds water but is out of view.
  auto inView = [&](int32_t x, int32_t y) { return wet.count({x, y}) && x > 0; };
  CVector r[WaterReflection::kRectanglePoints];
  ASSERT_TRUE(WaterReflection::WaterRectangle(8, inView, 24.0f, r));
  const float expected[4][2] = {{640, 320}, {1600, 320}, {1600, 1280}, {640, 1280}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r[i].x, expected[i][0]) << i;
    EXPECT_EQ(r[i].y, expected[i][1]) << i;
    EXPECT_EQ(r[i].z, 24.0f) << i;
  }
  EXPECT_FALSE(WaterReflection::WaterRectangle(8, [](int32_t, int32_t) { return false; }, 24.0f, r));
}

class ReflectionView : public ::testing::Test {
 protected:
  // A camera 600 above a pond of one cell at (320 ... 640, 320 ... 640), looking along +y and
  // down at it.
  void SetUp() override {
    CMatrix view;
    view.LookAt(camera, CVector(480, 480, 0), CVector(0, 0, 1));
    viewFrustum.Build(camera, view, 1.2f, 0.9f, 5.0f, 4000.0f);
    WaterReflection::WaterRectangle(4, [](int32_t x, int32_t y) { return x == 1 && y == 1; }, 0.0f, pond);
  }

  CVector camera{480, -200, 600};
  Frustum viewFrustum;
  CVector pond[WaterReflection::kRectanglePoints];
};

// From the camera mirrored under the water, the pond shows what stands above and beyond it as
// seen from the camera: a tower just behind the pond (the mirrored rays through it reach y 450
// to 850 at height 150), not one beside it, nor anything below the water.
TEST_F(ReflectionView, TakesWhatTheWaterMirrors) {
  Frustum reflection;
  ASSERT_TRUE(WaterReflection::ReflectionFrustum(viewFrustum, pond, camera, 0.0f, reflection));
  EXPECT_EQ(reflection.TestSphere(CVector(480, 700, 150), 10.0f), 1);
  EXPECT_EQ(reflection.TestSphere(CVector(2000, 900, 150), 10.0f), 0);
  EXPECT_EQ(reflection.TestSphere(CVector(480, 480, -100), 10.0f), 0);
}

TEST_F(ReflectionView, AWaterRectangleOutOfViewLeavesTheReflectionAsItWas) {
  Frustum reflection;
  ASSERT_TRUE(WaterReflection::ReflectionFrustum(viewFrustum, pond, camera, 0.0f, reflection));
  const int32_t planes = reflection.GetPlaneCount();
  CVector behind[WaterReflection::kRectanglePoints];
  for (int i = 0; i < 4; ++i) behind[i] = pond[i] - CVector(0, 2000, 0);
  EXPECT_FALSE(WaterReflection::ReflectionFrustum(viewFrustum, behind, camera, 0.0f, reflection));
  EXPECT_EQ(reflection.GetPlaneCount(), planes);
  EXPECT_EQ(reflection.TestSphere(CVector(480, 700, 150), 10.0f), 1);
}

}  // namespace
