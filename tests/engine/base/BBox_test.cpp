#include "core/BBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kTol = 1e-5f;

void ExpectVector(const CVector& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, kTol);
  EXPECT_NEAR(v.y, y, kTol);
  EXPECT_NEAR(v.z, z, kTol);
}

TEST(BBox, ResetGivesTheInvertedBox) {
  BBox box;
  box.Reset();
  ExpectVector(box.min, 10000.0f, 10000.0f, 10000.0f);
  ExpectVector(box.max, -10000.0f, -10000.0f, -10000.0f);
}

TEST(BBox, OnePointAfterResetIsBothCorners) {
  BBox box;
  box.Reset();
  box.AddPoint(CVector(1.5f, -2.0f, 300.0f));
  ExpectVector(box.min, 1.5f, -2.0f, 300.0f);
  ExpectVector(box.max, 1.5f, -2.0f, 300.0f);
  ExpectVector(box.GetMax(), 1.5f, -2.0f, 300.0f);
}

TEST(BBox, GrowsToContainEveryPoint) {
  BBox box;
  box.Reset();
  box.AddPoint(CVector(1, 5, -3));
  box.AddPoint(CVector(-2, 7, 0));
  box.AddPoint(CVector(0, 6, -1));  // inside: changes nothing
  ExpectVector(box.min, -2.0f, 5.0f, -3.0f);
  ExpectVector(box.max, 1.0f, 7.0f, 0.0f);
}

TEST(BBox, OnePointBeyondTheResetBoundsMovesOnlyOneCorner) {
  // Reset is not an empty box but one from +10000 to -10000: a first point beyond those
  // bounds moves only the corner it passes.
  BBox box;
  box.Reset();
  box.AddPoint(CVector(20000, -20000, 0));
  ExpectVector(box.min, 10000.0f, -20000.0f, 0.0f);
  ExpectVector(box.max, 20000.0f, -10000.0f, 0.0f);
}

TEST(BBox, NaNCoordinateReplacesMinOnly) {
  BBox box;
  box.Reset();
  box.AddPoint(CVector(1, 1, 1));
  box.AddPoint(CVector(std::numeric_limits<float>::quiet_NaN(), 1, 1));
  EXPECT_TRUE(std::isnan(box.min.x));
  EXPECT_EQ(box.max.x, 1.0f);
}

// Scale (2, 3, 0.5) on the rows, then a quarter turn about Z, then a translation. The rows
// of the upper 3 by 3 part are (0, 2, 0), (-3, 0, 0), (0, 0, 0.5), so its columns are
// (0, -3, 0), (2, 0, 0), (0, 0, 0.5): lengths 3, 2 and 0.5.
CMatrix ScaledRotatedMoved() {
  CMatrix scale;
  scale.m[0] = 2.0f;
  scale.m[5] = 3.0f;
  scale.m[10] = 0.5f;
  CMatrix rot;
  rot.SetRotationZ(1.57079632679489661923f);
  CMatrix move;
  move.m[12] = 10.0f;
  move.m[13] = 20.0f;
  move.m[14] = 30.0f;
  return scale * rot * move;
}

void ExpectUnitColumns(const OBBox& box) {
  ExpectVector(box.axis[0], 0.0f, -1.0f, 0.0f);
  ExpectVector(box.axis[1], 1.0f, 0.0f, 0.0f);
  ExpectVector(box.axis[2], 0.0f, 0.0f, 1.0f);
}

TEST(OBBox, SetTakesOriginAndColumnsOfTheMatrix) {
  CMatrix m;
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i + 1);
  OBBox box;
  box.Set(CVector(-1, -2, -3), CVector(4, 5, 6), m, true);
  ExpectVector(box.origin, 13.0f, 14.0f, 15.0f);
  // Column i of the upper 3 by 3 part, normalised.
  CVector column0 = CVector(1, 5, 9).normalized();
  CVector column2 = CVector(3, 7, 11).normalized();
  ExpectVector(box.axis[0], column0.x, column0.y, column0.z);
  ExpectVector(box.axis[2], column2.x, column2.y, column2.z);
  ExpectVector(box.min, -1.0f, -2.0f, -3.0f);
  ExpectVector(box.max, 4.0f, 5.0f, 6.0f);
}

TEST(OBBox, NormalizeOnlyKeepsTheCornersAsGiven) {
  OBBox box;
  box.Set(CVector(-1, -1, -2), CVector(1, 2, 4), ScaledRotatedMoved(), true);
  ExpectVector(box.origin, 10.0f, 20.0f, 30.0f);
  ExpectUnitColumns(box);
  ExpectVector(box.min, -1.0f, -1.0f, -2.0f);
  ExpectVector(box.max, 1.0f, 2.0f, 4.0f);
}

TEST(OBBox, WithoutNormalizeOnlyTheScaleMovesIntoTheCorners) {
  OBBox box;
  box.Set(CVector(-1, -1, -2), CVector(1, 2, 4), ScaledRotatedMoved(), false);
  ExpectVector(box.origin, 10.0f, 20.0f, 30.0f);
  ExpectUnitColumns(box);
  // Corner component i times the length of column i: 3, 2 and 0.5.
  ExpectVector(box.min, -1.0f * 3.0f, -1.0f * 2.0f, -2.0f * 0.5f);
  ExpectVector(box.max, 1.0f * 3.0f, 2.0f * 2.0f, 4.0f * 0.5f);
}

TEST(OBBox, ZeroColumnGivesZeroAxisWithoutNaN) {
  CMatrix m;
  m.m[1] = m.m[5] = m.m[9] = 0.0f;  // column 1 all zero
  for (bool normalizeOnly : {true, false}) {
    OBBox box;
    box.Set(CVector(-1, -1, -1), CVector(1, 1, 1), m, normalizeOnly);
    ExpectVector(box.axis[1], 0.0f, 0.0f, 0.0f);
    ExpectVector(box.axis[0], 1.0f, 0.0f, 0.0f);
    EXPECT_FALSE(std::isnan(box.min.y));
  }
}

}  // namespace
