/*
 * Checks the view volume as a set of planes whose normals point outwards: a point is outside a
 * plane when normal * point is greater than d. The volume is built from fixed angles, from a
 * camera's viewport or from a polygon seen from an eye point, and then asked about spheres, boxes
 * and polygons. A mask of active planes is the state that carries over between those questions, so
 * a test that narrows it must reset it before it expects full answers. The last test covers the
 * separate flat point-in-polygon check.
 */
#include "engine/scene/Frustum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/FakeRenderer.h"

namespace {

constexpr float PI = 3.14159265f;

// The tolerance has to cover expected values that are rounded to three or four decimals.
void ExpectVector(const CVector& actual, const CVector& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

// The camera at the origin looking along +z, 90 degrees wide, 60 degrees high, near 5, far 1000.
class FixedCameraTest : public ::testing::Test {
 protected:
  void SetUp() override { m_frustum.Build(CVector(), CMatrix(), PI / 2.0f, PI / 3.0f, 5.0f, 1000.0f); }
  Frustum m_frustum;
};

TEST_F(FixedCameraTest, PlanesPointOutOfTheVolumeInTopBottomLeftRightFarNearOrder) {
  // A side plane leans by half the opening angle: 30 degrees for the top gives (0, cos 30, -sin
  // 30), 45 degrees for the left gives (-0.7071, 0, -0.7071). The side planes pass through the eye
  // at the origin, so their d is 0. The near plane looks back at the eye, hence -5: a point with z
  // = 3 gives -3 > -5 and is outside.
  const CVector normals[6] = {{0.0f, 0.866f, -0.5f},     {0.0f, -0.866f, -0.5f}, {-0.7071f, 0.0f, -0.7071f},
                              {0.7071f, 0.0f, -0.7071f}, {0.0f, 0.0f, 1.0f},     {0.0f, 0.0f, -1.0f}};
  const float distances[6] = {0.0f, 0.0f, 0.0f, 0.0f, 1000.0f, -5.0f};
  ASSERT_EQ(m_frustum.GetPlaneCount(), 6);
  for (int i = 0; i < 6; ++i) {
    ExpectVector(m_frustum.GetPlane(i).normal, normals[i], "plane " + std::to_string(i));
    EXPECT_NEAR(m_frustum.GetPlane(i).d, distances[i], 1e-3f) << "plane " << i;
  }
  // All bits set: every plane takes part until a containing box drops some.
  EXPECT_EQ(m_frustum.GetActiveMask(), -1);
}

struct SphereCase {
  const char* name;
  CVector centre;
  float radius;
  int expected;
};

TEST_F(FixedCameraTest, SpheresInsideOutsideAndCrossing) {
  // At z = 500 the right plane stands at x = 500, so x = 600 is 100 * 0.7071 = 70.7 outside it: a
  // radius of 10 misses the view, one of 80 reaches in. A sphere that just touches a plane, 1050 -
  // 50 = 1000, still counts as visible.
  const SphereCase cases[] = {
      {"ahead", {0.0f, 0.0f, 500.0f}, 1.0f, 1},
      {"behind the eye", {0.0f, 0.0f, -100.0f}, 10.0f, 0},
      {"beyond far", {0.0f, 0.0f, 1100.0f}, 50.0f, 0},
      {"exactly its radius beyond far", {0.0f, 0.0f, 1050.0f}, 50.0f, 1},
      {"right of the view", {600.0f, 0.0f, 500.0f}, 10.0f, 0},
      {"crossing the right plane", {600.0f, 0.0f, 500.0f}, 80.0f, 1},
      {"above the view", {0.0f, 900.0f, 500.0f}, 10.0f, 0},
  };
  for (const SphereCase& c : cases) EXPECT_EQ(m_frustum.TestSphere(c.centre, c.radius), c.expected) << c.name;
}

struct BoxCase {
  const char* name;
  float box[6];
  CVector offset;
  int expected;
};

TEST_F(FixedCameraTest, BoxesInsideOutsideAndCrossing) {
  // Boxes are rejected less strictly than spheres: one that starts 49 beyond the far plane still
  // answers crossing, and only the one at 51 is outside. The other outside cases lie well past
  // that slack, the one behind the eye by 105 units from the near plane.
  const BoxCase cases[] = {
      {"inside", {-10, -10, 100, 10, 10, 200}, {}, FRUSTUM_INSIDE},
      {"inside after the offset", {-10, -10, -10, 10, 10, 10}, {0, 0, 500}, FRUSTUM_INSIDE},
      {"across the near plane", {-10, -10, 0, 10, 10, 20}, {}, FRUSTUM_CROSSING},
      {"across the left plane", {-300, -10, 100, 0, 10, 200}, {}, FRUSTUM_CROSSING},
      {"49 beyond far", {-10, -10, 1049, 10, 10, 1100}, {}, FRUSTUM_CROSSING},
      {"51 beyond far", {-10, -10, 1051, 10, 10, 1100}, {}, FRUSTUM_OUTSIDE},
      {"far to the left", {-1000, -10, 100, -900, 10, 200}, {}, FRUSTUM_OUTSIDE},
      {"behind the eye", {-10, -10, -200, 10, 10, -100}, {}, FRUSTUM_OUTSIDE},
  };
  for (const BoxCase& c : cases) EXPECT_EQ(m_frustum.ClassifyBox(0, c.box, c.offset), c.expected) << c.name;
}

// With 1 as the first argument the answer does not tell inside from crossing, so a caller that
// passes it must not take crossing to mean that a plane cuts the box.
TEST_F(FixedCameraTest, CrossingOnlyAnswersCrossingForABoxThatIsNotOutside) {
  const float inside[6] = {-10, -10, 100, 10, 10, 200};
  const float outside[6] = {-10, -10, 1051, 10, 10, 1100};
  EXPECT_EQ(m_frustum.ClassifyBox(1, inside, CVector()), FRUSTUM_CROSSING);
  EXPECT_EQ(m_frustum.ClassifyBox(1, outside, CVector()), FRUSTUM_OUTSIDE);
}

TEST_F(FixedCameraTest, PlanesContainingABoxLeaveTheMaskUntilItIsReset) {
  // The box lies wholly inside every plane but the far one.
  const float box[6] = {-10, -10, 900, 10, 10, 1100};
  m_frustum.DropContainingPlanes(box, CVector());
  // 0x2F is bits 0 to 3 and 5: top, bottom, left, right and near go, and bit 4, the far plane,
  // stays.
  EXPECT_EQ(m_frustum.GetActiveMask(), -1 & ~0x2F);
  const float beyondFar[6] = {-10, -10, 1100, 10, 10, 1200};
  // A sphere behind the eye now passes, since only the far plane is still asked. The mask is
  // therefore valid only for things within the box that set it.
  EXPECT_EQ(m_frustum.TestSphere(CVector(0.0f, 0.0f, -500.0f), 1.0f), 1);
  EXPECT_EQ(m_frustum.ClassifyBox(0, beyondFar, CVector()), FRUSTUM_OUTSIDE);
  m_frustum.ResetPlaneMask();
  EXPECT_EQ(m_frustum.TestSphere(CVector(0.0f, 0.0f, -500.0f), 1.0f), 0);
}

TEST_F(FixedCameraTest, ClippingKeepsAnInsideTriangleDropsAnOutsideOneAndCutsAtTheLeftPlane) {
  // The polygon is clipped in place, so the array needs room beyond its points: each plane that
  // cuts a convex polygon can add one.
  CVector inside[32] = {{0, 0, 100}, {10, 0, 100}, {0, 10, 100}};
  EXPECT_EQ(m_frustum.ClipPolygon(inside, 3), 3);
  ExpectVector(inside[1], CVector(10, 0, 100), "unchanged");
  CVector outside[32] = {{0, 0, 1200}, {10, 0, 1200}, {0, 10, 1200}};
  EXPECT_EQ(m_frustum.ClipPolygon(outside, 3), 0);
  // A square at z = 100 from x = -150 to -50: the left plane is x = -100 there.
  CVector square[32] = {{-150, -10, 100}, {-50, -10, 100}, {-50, 10, 100}, {-150, 10, 100}};
  ASSERT_EQ(m_frustum.ClipPolygon(square, 4), 4);
  for (int k = 0; k < 4; ++k) {
    EXPECT_GE(square[k].x, -100.0f - 1e-3f) << k;
    EXPECT_LE(square[k].x, -50.0f) << k;
  }
  // The cut points are expected in slots 0 and 3, where the corners at x = -150 stood.
  EXPECT_NEAR(square[0].x, -100.0f, 1e-3f);
  EXPECT_NEAR(square[3].x, -100.0f, 1e-3f);
}

TEST(FrustumTest, CameraFrustumAnglesFollowTheViewportsAspect) {
  FakeRenderer renderer;
  renderer.SetViewportSize(800, 600);
  Frustum frustum;
  // Wider than high, so the given angle is the vertical one and the horizontal is pi/4 * 800 / 600
  // = pi/3.
  frustum.BuildFromCamera(renderer, 1000.0f, 1.0f, 123.0f, PI / 4.0f);
  // Horizontal pi/3: the left normal is (-cos 30, 0, -sin 30); vertical pi/4 for the top.
  ExpectVector(frustum.GetPlane(FRUSTUM_LEFT).normal, CVector(-0.866f, 0.0f, -0.5f), "left");
  ExpectVector(frustum.GetPlane(FRUSTUM_TOP).normal, CVector(0.0f, 0.9239f, -0.3827f), "top");
  // The near distance is 5 here, neither the 1 nor the 123 passed in.
  EXPECT_NEAR(frustum.GetPlane(FRUSTUM_NEAR).d, -5.0f, 1e-4f);
  renderer.SetViewportSize(600, 800);
  frustum.BuildFromCamera(renderer, 1000.0f, 1.0f, 0.0f, PI / 4.0f);
  // Not wider than high: the field of view is the horizontal angle and the vertical one is
  // scaled by width / height, narrower still.
  ExpectVector(frustum.GetPlane(FRUSTUM_LEFT).normal, CVector(-0.9239f, 0.0f, -0.3827f), "tall left");
  // 600 / 800 = 0.75 scales the 45 degrees to 33.75; a normal of (0, 1, -tan half) has the right
  // direction and only needs normalizing.
  const float half = std::tan(PI / 4.0f * 0.75f / 2.0f);
  ExpectVector(frustum.GetPlane(FRUSTUM_TOP).normal, CVector(0.0f, 1.0f, -half).normalized(), "tall top");
}

TEST(FrustumTest, PolygonFrustumIsThePyramidBeyondTheSquare) {
  const CVector square[4] = {{-10, -10, 100}, {10, -10, 100}, {10, 10, 100}, {-10, 10, 100}};
  Frustum frustum;
  frustum.BuildFromPolygon(square, 4, CVector());
  ASSERT_EQ(frustum.GetPlaneCount(), 5);
  ExpectVector(frustum.GetPlane(4).normal, CVector(0, 0, -1), "cap");
  EXPECT_NEAR(frustum.GetPlane(4).d, -100.0f, 1e-3f);
  // Each side normal must point away from the axis at the middle of its edge, whichever way round
  // the polygon was given.
  for (int i = 0; i < 4; ++i) {
    const CVector mid = (square[i] + square[(i + 1) % 4]) * 0.5f;
    EXPECT_GT(frustum.GetPlane(i).normal.x * mid.x + frustum.GetPlane(i).normal.y * mid.y, 0.0f) << "side " << i;
  }
  // The cap cuts off what lies between the eye and the polygon, so z = 50 fails. At z = 200 the
  // pyramid reaches only to x = 20, so x = 100 fails too.
  EXPECT_EQ(frustum.TestSphere(CVector(0, 0, 200), 1.0f), 1);
  EXPECT_EQ(frustum.TestSphere(CVector(0, 0, 50), 1.0f), 0);
  EXPECT_EQ(frustum.TestSphere(CVector(100, 0, 200), 1.0f), 0);
  const float beyond[6] = {-5, -5, 150, 5, 5, 160};
  EXPECT_EQ(frustum.ClassifyBox(0, beyond, CVector()), FRUSTUM_INSIDE);
}

TEST(FrustumTest, PolygonOfThirtyPointsUsesTwentyFiveEdgesAndTheCap) {
  std::vector<CVector> circle;
  for (int k = 0; k < 30; ++k) {
    const float a = 2.0f * PI * static_cast<float>(k) / 30.0f;
    circle.emplace_back(100.0f * std::cos(a), 100.0f * std::sin(a), 100.0f);
  }
  Frustum frustum;
  frustum.BuildFromPolygon(circle.data(), 30, CVector());
  // The five edges left over get no plane, which can only make the volume larger: it may keep too
  // much but does not lose anything visible.
  EXPECT_EQ(frustum.GetPlaneCount(), 26);
}

TEST(FrustumTest, PolygonWithARepeatedPointGetsAZeroPlaneThatRejectsNothing) {
  const CVector points[4] = {{-10, -10, 100}, {10, -10, 100}, {10, -10, 100}, {0, 10, 100}};
  Frustum frustum;
  frustum.BuildFromPolygon(points, 4, CVector());
  // Points 1 and 2 coincide, so edge 1 has no direction and its normal is zero. With d = 0 as
  // well, every point is at distance 0 from it and no sphere is rejected by it.
  ExpectVector(frustum.GetPlane(1).normal, CVector(), "degenerate edge");
  EXPECT_EQ(frustum.GetPlane(1).d, 0.0f);
  EXPECT_EQ(frustum.TestSphere(CVector(0, -5, 200), 1.0f), 1);
}

// A point within a small tolerance of an edge's line is accepted at once, before the later edges
// are asked: (-20, 0.0005) lies 20 units left of the square and still answers 1. With no points
// there is no edge to reject anything, so the answer is 1 as well.
TEST(PointInConvexPolygon2DTest, InsideOutsideAndOnAnEdgeLine) {
  const CVector2 square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct Case {
    const char* name;
    CVector2 q;
    int expected;
  } cases[] = {
      {"centre", {5, 5}, 1},
      {"left of it", {-5, 5}, 0},
      {"above it", {5, 15}, 0},
      {"on the first edge's line beyond another edge", {-20, 0.0005f}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(PointInConvexPolygon2D(square, 4, c.q), c.expected) << c.name;
  EXPECT_EQ(PointInConvexPolygon2D(square, 0, CVector2(100, 100)), 1);
}

}  // namespace
