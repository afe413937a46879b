#include "core/CMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr float kMatrixTol = 1e-5f;
constexpr float kPi = 3.14159265358979323846f;
// The single-precision pi/2, the bound of GetEulerAngles' gimbal branches.
constexpr float kHalfPi = 1.57079632679489661923f;

void ExpectNear(const CVector& v, float x, float y, float z, float tol = kMatrixTol) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

void ExpectMatrix(const CMatrix& a, const CMatrix& b, float tol = kMatrixTol) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

CMatrix RotX(float a) {
  CMatrix r;
  r.SetRotationX(a);
  return r;
}
CMatrix RotY(float a) {
  CMatrix r;
  r.SetRotationY(a);
  return r;
}
CMatrix RotZ(float a) {
  CMatrix r;
  r.SetRotationZ(a);
  return r;
}
// The rotation the Euler angles describe: roll about Z, then pitch about X, then yaw about Y.
CMatrix FromEuler(float yaw, float pitch, float roll) { return RotZ(roll) * RotX(pitch) * RotY(yaw); }

TEST(CMatrix, NewMatrixAndIdentityAreTheIdentity) {
  CMatrix fresh;
  CMatrix set;
  for (float& f : set.m) f = 7.0f;
  set.identity();
  for (int i = 0; i < 16; ++i) {
    float expected = (i % 5 == 0) ? 1.0f : 0.0f;
    EXPECT_EQ(fresh.m[i], expected) << "element " << i;
    EXPECT_EQ(set.m[i], expected) << "element " << i;
  }
}

TEST(CMatrix, CopyTakesAllSixteenFloats) {
  CMatrix a;
  for (int i = 0; i < 16; ++i) a.m[i] = static_cast<float>(i) * 1.5f;
  CMatrix b(a);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(b.m[i], a.m[i]);
}

TEST(CMatrix, RotationsSetTheDirect3DElements) {
  const float angle = 0.7f;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  CMatrix expectX;
  expectX.m[5] = c;
  expectX.m[6] = s;
  expectX.m[9] = -s;
  expectX.m[10] = c;
  CMatrix expectY;
  expectY.m[0] = c;
  expectY.m[2] = -s;
  expectY.m[8] = s;
  expectY.m[10] = c;
  CMatrix expectZ;
  expectZ.m[0] = c;
  expectZ.m[1] = s;
  expectZ.m[4] = -s;
  expectZ.m[5] = c;

  // Set on a matrix that held something else: the rest becomes identity.
  CMatrix m = CMatrix::Translation(5.0f, 6.0f, 7.0f);
  m.SetRotationX(angle);
  ExpectMatrix(m, expectX);
  m.SetRotationY(angle);
  ExpectMatrix(m, expectY);
  m.SetRotationZ(angle);
  ExpectMatrix(m, expectZ);
}

TEST(CMatrix, RotationsAreLeftHanded) {
  // Quarter turns: Y takes x to -z, X takes y to z, Z takes x to y.
  ExpectNear(RotY(kPi / 2).RotateVector(CVector(1, 0, 0)), 0.0f, 0.0f, -1.0f);
  ExpectNear(RotX(kPi / 2).RotateVector(CVector(0, 1, 0)), 0.0f, 0.0f, 1.0f);
  ExpectNear(RotZ(kPi / 2).RotateVector(CVector(1, 0, 0)), 0.0f, 1.0f, 0.0f);
}

TEST(CMatrix, ProductIsTheRowByColumnProduct) {
  CMatrix a;
  CMatrix b;
  for (int i = 0; i < 16; ++i) {
    a.m[i] = static_cast<float>(i + 1);
    b.m[i] = static_cast<float>(i + 17);
  }
  CMatrix p = a * b;
  // (0, 0): 1*17 + 2*21 + 3*25 + 4*29.
  EXPECT_FLOAT_EQ(p.m[0], 250.0f);
  // (1, 3): 5*20 + 6*24 + 7*28 + 8*32.
  EXPECT_FLOAT_EQ(p.m[7], 696.0f);
  // (3, 2): 13*19 + 14*23 + 15*27 + 16*31.
  EXPECT_FLOAT_EQ(p.m[14], 1470.0f);
  // Not commutative: (b * a)(0, 0) = 17*1 + 18*5 + 19*9 + 20*13.
  EXPECT_FLOAT_EQ((b * a).m[0], 538.0f);
}

TEST(CMatrix, TransformingByProductEqualsTransformingByFirstThenSecond) {
  CMatrix a = RotX(0.4f) * CMatrix::Translation(1.0f, -2.0f, 3.0f);
  CMatrix b = RotZ(1.1f) * RotY(-0.3f) * CMatrix::Translation(-4.0f, 0.5f, 2.0f);
  const CVector points[] = {CVector(0, 0, 0), CVector(1, 2, 3), CVector(-5.0f, 0.25f, 9.0f)};
  for (const CVector& p : points) {
    CVector viaProduct = (a * b).TransformPoint(p);
    CVector stepwise = b.TransformPoint(a.TransformPoint(p));
    ExpectNear(viaProduct, stepwise.x, stepwise.y, stepwise.z);
    CVector rotated = (a * b).RotateVector(p);
    CVector rotatedStepwise = b.RotateVector(a.RotateVector(p));
    ExpectNear(rotated, rotatedStepwise.x, rotatedStepwise.y, rotatedStepwise.z);
  }
  // Translate then rotate differs from rotate then translate.
  CVector p(1, 0, 0);
  ExpectNear((CMatrix::Translation(1, 0, 0) * RotZ(kPi / 2)).TransformPoint(p), 0.0f, 2.0f, 0.0f);
  ExpectNear((RotZ(kPi / 2) * CMatrix::Translation(1, 0, 0)).TransformPoint(p), 1.0f, 1.0f, 0.0f);
}

TEST(CMatrix, TransposedSwapsRowsAndColumns) {
  CMatrix a;
  for (int i = 0; i < 16; ++i) a.m[i] = static_cast<float>(i);
  CMatrix t = a.Transposed();
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(t.m[4 * r + c], a.m[4 * c + r]);
  }
  ExpectMatrix(t.Transposed(), a);
}

TEST(CMatrix, RotateVectorUsesUpperThreeByThreeOnly) {
  CMatrix a;
  for (int i = 0; i < 16; ++i) a.m[i] = static_cast<float>(i + 1);
  // (1, 2, 3) x rows (1 2 3), (5 6 7), (9 10 11).
  ExpectNear(a.RotateVector(CVector(1, 2, 3)), 38.0f, 44.0f, 50.0f);
  // Same with the transposed part: columns become rows.
  ExpectNear(a.RotateVectorInv(CVector(1, 2, 3)), 14.0f, 38.0f, 62.0f);
  // TransformPoint adds the fourth row's first three elements.
  ExpectNear(a.TransformPoint(CVector(1, 2, 3)), 38.0f + 13.0f, 44.0f + 14.0f, 50.0f + 15.0f);
}

TEST(CMatrix, RotateVectorInvUndoesARotation) {
  CMatrix r = FromEuler(0.9f, -0.4f, 2.2f) * CMatrix::Translation(10.0f, 20.0f, 30.0f);
  const CVector vectors[] = {CVector(1, 0, 0), CVector(0.3f, -7.0f, 2.5f), CVector(-1, -1, -1)};
  for (const CVector& v : vectors) {
    ExpectNear(r.RotateVectorInv(r.RotateVector(v)), v.x, v.y, v.z);
    ExpectNear(r.RotateVector(r.RotateVectorInv(v)), v.x, v.y, v.z);
  }
}

TEST(CMatrix, EulerAnglesOfRotationX) {
  float yaw = -1.0f, pitch = -1.0f, roll = -1.0f;
  RotX(0.5f).GetEulerAngles(yaw, pitch, roll);
  EXPECT_NEAR(yaw, 0.0f, kMatrixTol);
  EXPECT_NEAR(pitch, 0.5f, kMatrixTol);
  EXPECT_NEAR(roll, 0.0f, kMatrixTol);
}

struct EulerCase {
  const char* name;
  float yaw;
  float pitch;
  float roll;
};

class CMatrixEulerRoundTrip : public ::testing::TestWithParam<EulerCase> {};

TEST_P(CMatrixEulerRoundTrip, GivesBackTheAnglesOfRzRxRy) {
  const EulerCase& c = GetParam();
  CMatrix m = FromEuler(c.yaw, c.pitch, c.roll);
  float yaw = 0, pitch = 0, roll = 0;
  m.GetEulerAngles(yaw, pitch, roll);
  EXPECT_NEAR(yaw, c.yaw, 1e-4f);
  EXPECT_NEAR(pitch, c.pitch, 1e-4f);
  EXPECT_NEAR(roll, c.roll, 1e-4f);
  ExpectMatrix(FromEuler(yaw, pitch, roll), m);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CMatrixEulerRoundTrip,
    ::testing::Values(EulerCase{"Zero", 0.0f, 0.0f, 0.0f}, EulerCase{"YawOnly", 1.2f, 0.0f, 0.0f},
                      EulerCase{"PitchOnly", 0.0f, -0.7f, 0.0f}, EulerCase{"RollOnly", 0.0f, 0.0f, 2.5f},
                      EulerCase{"AllPositive", 0.8f, 0.3f, 0.3f}, EulerCase{"AllNegative", -2.9f, -1.2f, -0.1f},
                      EulerCase{"Mixed", 3.0f, 0.45f, -1.75f}, EulerCase{"SteepUp", -0.6f, 1.5f, 0.9f},
                      EulerCase{"SteepDown", 2.0f, -1.5f, -3.0f}),
    [](const ::testing::TestParamInfo<EulerCase>& info) { return std::string(info.param.name); });

// At pitch = +-pi/2 (the single-precision value) only roll - yaw (up) or roll + yaw (down)
// survives in the matrix. The engine's gimbal branches return roll 0 and yaw
// atan2(-m[4], m[0]) (up) or its negation (down): that is roll - yaw, resp. -(roll + yaw).
// Those are the negated combined angles, so rebuilding Rz(0) * Rx(pitch) * Ry(yaw) from the
// result does not give the matrix back; the values below are the Part's formulas.
TEST(CMatrix, EulerAnglesAtPitchUpTakeTheGimbalBranch) {
  CMatrix m = FromEuler(0.8f, kHalfPi, 0.3f);
  ASSERT_EQ(m.m[9], -1.0f);
  float yaw = 9, pitch = 9, roll = 9;
  m.GetEulerAngles(yaw, pitch, roll);
  EXPECT_FLOAT_EQ(pitch, kHalfPi);
  EXPECT_EQ(roll, 0.0f);
  EXPECT_NEAR(yaw, 0.3f - 0.8f, 1e-4f);
  EXPECT_NEAR(yaw, std::atan2(-m.m[4], m.m[0]), 1e-6f);
  // The pitch part of the matrix (its third row) is reproduced.
  CMatrix rebuilt = FromEuler(yaw, pitch, roll);
  for (int i = 8; i < 12; ++i) EXPECT_NEAR(rebuilt.m[i], m.m[i], kMatrixTol) << "element " << i;
}

TEST(CMatrix, EulerAnglesAtPitchDownTakeTheOtherGimbalBranch) {
  CMatrix m = FromEuler(0.8f, -kHalfPi, 0.3f);
  ASSERT_EQ(m.m[9], 1.0f);
  float yaw = 9, pitch = 9, roll = 9;
  m.GetEulerAngles(yaw, pitch, roll);
  EXPECT_FLOAT_EQ(pitch, -kHalfPi);
  EXPECT_EQ(roll, 0.0f);
  EXPECT_NEAR(yaw, -(0.3f + 0.8f), 1e-4f);
  EXPECT_NEAR(yaw, -std::atan2(-m.m[4], m.m[0]), 1e-6f);
  CMatrix rebuilt = FromEuler(yaw, pitch, roll);
  for (int i = 8; i < 12; ++i) EXPECT_NEAR(rebuilt.m[i], m.m[i], kMatrixTol) << "element " << i;
}

TEST(CMatrix, EulerAnglesOfPureYawAtGimbalLock) {
  // Pitch up with no roll: the branch gives the yaw with its sign turned.
  float yaw = 9, pitch = 9, roll = 9;
  FromEuler(0.6f, kHalfPi, 0.0f).GetEulerAngles(yaw, pitch, roll);
  EXPECT_NEAR(yaw, -0.6f, 1e-4f);
  EXPECT_EQ(roll, 0.0f);
  // Pitch down with no roll: yaw = -(0 + 0.6).
  FromEuler(0.6f, -kHalfPi, 0.0f).GetEulerAngles(yaw, pitch, roll);
  EXPECT_NEAR(yaw, -0.6f, 1e-4f);
  EXPECT_EQ(roll, 0.0f);
}

TEST(CMatrix, EulerAnglesSurviveRoundingPastOne) {
  // A third row a rounding step longer than 1 must not turn the pitch into NaN.
  CMatrix m = RotX(kHalfPi);
  m.m[9] = std::nextafter(-1.0f, -2.0f);
  float yaw = 9, pitch = 9, roll = 9;
  m.GetEulerAngles(yaw, pitch, roll);
  EXPECT_FLOAT_EQ(pitch, kHalfPi);
  EXPECT_FALSE(std::isnan(yaw));
  EXPECT_EQ(roll, 0.0f);
}

TEST(CMatrix, LookAtAlongZIsTheIdentity) {
  CMatrix m = CMatrix::Translation(3, 3, 3);
  m.m[1] = 5.0f;
  m.LookAt(CVector(0, 0, 0), CVector(0, 0, 1), CVector(0, 1, 0));
  ExpectMatrix(m, CMatrix());
}

TEST(CMatrix, LookAtMovesTheEyeToTheOriginAndTheTargetOntoPlusZ) {
  struct Case {
    CVector eye, target, up;
  };
  const Case cases[] = {
      {CVector(1, 2, 3), CVector(1, 2, 10), CVector(0, 1, 0)},
      {CVector(0, 0, 0), CVector(5, 0, 0), CVector(0, 1, 0)},
      {CVector(-4, 7, 2), CVector(3, -1, 0.5f), CVector(0, 0, 1)},
  };
  for (const Case& c : cases) {
    CMatrix m;
    m.LookAt(c.eye, c.target, c.up);
    ExpectNear(m.TransformPoint(c.eye), 0.0f, 0.0f, 0.0f, 1e-4f);
    float distance = (c.target - c.eye).length();
    ExpectNear(m.TransformPoint(c.target), 0.0f, 0.0f, distance, 1e-4f);
    // Up stays in the upper half of the view.
    EXPECT_GT(m.RotateVector(c.up).y, 0.0f);
    EXPECT_EQ(m.m[3], 0.0f);
    EXPECT_EQ(m.m[7], 0.0f);
    EXPECT_EQ(m.m[11], 0.0f);
    EXPECT_EQ(m.m[15], 1.0f);
  }
}

TEST(CMatrix, LookAtIsLeftHanded) {
  // Looking along +x with y up, world -z is on the right (view +x).
  CMatrix m;
  m.LookAt(CVector(0, 0, 0), CVector(5, 0, 0), CVector(0, 1, 0));
  ExpectNear(m.RotateVector(CVector(0, 0, -1)), 1.0f, 0.0f, 0.0f);
  ExpectNear(m.RotateVector(CVector(0, 1, 0)), 0.0f, 1.0f, 0.0f);
}

TEST(CMatrix, LookAtWithEyeOnTargetGivesZeroAxesWithoutNaN) {
  CMatrix m;
  m.LookAt(CVector(1, 2, 3), CVector(1, 2, 3), CVector(0, 1, 0));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(m.m[i], 0.0f) << "element " << i;
  EXPECT_EQ(m.m[15], 1.0f);
}

}  // namespace
