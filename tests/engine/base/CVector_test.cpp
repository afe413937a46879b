/*
 * Checks the arithmetic of CVector and CVector2 against values worked out by hand. Results are
 * floats, so they are compared per component within a small tolerance, for CVector mostly through
 * ExpectComponents. A parameterized suite feeds normalized() with vectors on both sides of the
 * length below which it returns zero instead of a direction.
 */
#include "core/CVector.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An absolute tolerance, which suits the small results here. Neighbouring floats near 1000 are
// already about 6e-5 apart, so larger expected values would need a wider one.
constexpr float kVectorTol = 1e-5f;

void ExpectComponents(const CVector& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, kVectorTol);
  EXPECT_NEAR(v.y, y, kVectorTol);
  EXPECT_NEAR(v.z, z, kVectorTol);
}

TEST(CVector, ArithmeticIsComponentWise) {
  CVector a(1.0f, 2.0f, 3.0f);
  CVector b(4.0f, -5.0f, 0.5f);
  ExpectComponents(a + b, 5.0f, -3.0f, 3.5f);
  ExpectComponents(a - b, -3.0f, 7.0f, 2.5f);
  ExpectComponents(-a, -1.0f, -2.0f, -3.0f);
  ExpectComponents(a * 2.0f, 2.0f, 4.0f, 6.0f);
  ExpectComponents(a / 4.0f, 0.25f, 0.5f, 0.75f);
}

TEST(CVector, PlusAssignAddsInPlaceAndReturnsTheReceiver) {
  CVector a(1.0f, 2.0f, 3.0f);
  CVector& result = (a += CVector(1.0f, 1.0f, 1.0f));
  // Comparing addresses shows that the result is the receiver itself, so additions can be chained.
  EXPECT_EQ(&result, &a);
  ExpectComponents(a, 2.0f, 3.0f, 4.0f);
}

TEST(CVector, CopyTakesAllThreeFloats) {
  CVector a;
  a.copy(CVector(7.0f, 8.0f, 9.0f));
  ExpectComponents(a, 7.0f, 8.0f, 9.0f);
  CVector b(a);
  ExpectComponents(b, 7.0f, 8.0f, 9.0f);
}

TEST(CVector, DotAndCross) {
  CVector a(1.0f, 2.0f, 3.0f);
  CVector b(4.0f, 5.0f, 6.0f);
  // 1*4 + 2*5 + 3*6 is 32. The cross product below is (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4), which is
  // (-3, 6, -3).
  EXPECT_NEAR(dot(a, b), 32.0f, kVectorTol);
  ExpectComponents(CVector::Cross(a, b), -3.0f, 6.0f, -3.0f);
  // x cross y is z, and the cross product is perpendicular to both factors.
  ExpectComponents(CVector::Cross(CVector(1, 0, 0), CVector(0, 1, 0)), 0.0f, 0.0f, 1.0f);
  EXPECT_NEAR(dot(CVector::Cross(a, b), a), 0.0f, kVectorTol);
  EXPECT_NEAR(dot(CVector::Cross(a, b), b), 0.0f, kVectorTol);
}

TEST(CVector, Length) {
  EXPECT_NEAR(CVector(3.0f, 4.0f, 12.0f).length(), 13.0f, kVectorTol);
  EXPECT_NEAR(CVector().length(), 0.0f, kVectorTol);
}

struct NormalizeCase {
  const char* name;
  CVector in;
  CVector out;
};

class CVectorNormalized : public ::testing::TestWithParam<NormalizeCase> {};

// The limit applies to the squared length, so it lies at a length of about 0.00316. Callers must
// expect a zero vector for anything shorter, not a unit one.
TEST_P(CVectorNormalized, GivesUnitVectorOrZeroBelowThreshold) {
  const NormalizeCase& c = GetParam();
  ExpectComponents(c.in.normalized(), c.out.x, c.out.y, c.out.z);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CVectorNormalized,
    ::testing::Values(
        // Squared length 0.000001 is below 0.00001: no direction.
        NormalizeCase{"TooShort", CVector(0.001f, 0.0f, 0.0f), CVector(0.0f, 0.0f, 0.0f)},
        // Squared length 0.0001 is above it.
        NormalizeCase{"JustLongEnough", CVector(0.01f, 0.0f, 0.0f), CVector(1.0f, 0.0f, 0.0f)},
        NormalizeCase{"Zero", CVector(0.0f, 0.0f, 0.0f), CVector(0.0f, 0.0f, 0.0f)},
        NormalizeCase{"Diagonal", CVector(0.0f, -3.0f, 4.0f), CVector(0.0f, -0.6f, 0.8f)},
        NormalizeCase{"Long", CVector(1000.0f, 0.0f, 0.0f), CVector(1.0f, 0.0f, 0.0f)}),
    [](const ::testing::TestParamInfo<NormalizeCase>& info) { return std::string(info.param.name); });

// Negate() returns a new vector and leaves the receiver alone: the sum and the difference below
// still start from (1.5, -2).
TEST(CVector2, NegateSumDifferenceAndCopy) {
  CVector2 a(1.5f, -2.0f);
  CVector2 b(0.5f, 4.0f);
  CVector2 n = a.Negate();
  EXPECT_NEAR(n.x, -1.5f, kVectorTol);
  EXPECT_NEAR(n.y, 2.0f, kVectorTol);
  CVector2 s = a + b;
  EXPECT_NEAR(s.x, 2.0f, kVectorTol);
  EXPECT_NEAR(s.y, 2.0f, kVectorTol);
  CVector2 d = a - b;
  EXPECT_NEAR(d.x, 1.0f, kVectorTol);
  EXPECT_NEAR(d.y, -6.0f, kVectorTol);
  CVector2 c;
  c.copy(a);
  EXPECT_NEAR(c.x, 1.5f, kVectorTol);
  EXPECT_NEAR(c.y, -2.0f, kVectorTol);
}

}  // namespace
