/*
 * Checks CRect and Int4. The four-number constructor takes two corners while the members hold a
 * position and a size, so CRect(10, 20, 110, 70) reads back as 10, 20, 100, 50. Containment is
 * half-open: a point on the left or top edge is inside, one on the right or bottom edge is not.
 */
#include "core/CRect.h"

#include <gtest/gtest.h>

namespace {

void ExpectRect(const CRect& r, float x, float y, float w, float h) {
  EXPECT_FLOAT_EQ(r.x, x);
  EXPECT_FLOAT_EQ(r.y, y);
  EXPECT_FLOAT_EQ(r.w, w);
  EXPECT_FLOAT_EQ(r.h, h);
}

TEST(CRect, ConstructionFromCornersAndFromSize) {
  ExpectRect(CRect(10, 20, 110, 70), 10, 20, 100, 50);
  ExpectRect(CRect(640, 480), 0, 0, 640, 480);
  CRect copy(CRect(1, 2, 4, 8));
  ExpectRect(copy, 1, 2, 3, 6);
}

TEST(CRect, ClearAndAtOrigin) {
  CRect r(10, 20, 110, 70);
  ExpectRect(r.AtOrigin(), 0, 0, 100, 50);
  ExpectRect(r, 10, 20, 100, 50);  // AtOrigin leaves the receiver alone
  r.Clear();
  ExpectRect(r, 0, 0, 0, 0);
}

TEST(CRect, GetOrigin) {
  CVector2 o = CRect(5, 6, 7, 8).GetOrigin();
  EXPECT_FLOAT_EQ(o.x, 5.0f);
  EXPECT_FLOAT_EQ(o.y, 6.0f);
}

struct ContainsCase {
  float px, py;
  bool inside;
};

TEST(CRect, ContainsIncludesLeftAndTopEdgesOnly) {
  const CRect r(10, 20, 110, 70);  // x 10..110, y 20..70
  const ContainsCase cases[] = {
      {10, 20, true},      // top-left corner
      {50, 40, true},      // middle
      {109.9f, 69.9f, true},
      {110, 20, false},    // right edge
      {10, 70, false},     // bottom edge
      {110, 70, false},    // bottom-right corner
      {9.9f, 40, false},   // left of it
      {50, 19.9f, false},  // above it
  };
  for (const ContainsCase& c : cases) {
    EXPECT_EQ(r.Contains(CVector2(c.px, c.py)), c.inside) << "(" << c.px << ", " << c.py << ")";
  }
}

TEST(CRect, EmptyRectContainsNothing) {
  // With left and right both 5, no x meets 5 <= x and x < 5, so even the corner itself is outside.
  EXPECT_FALSE(CRect(5, 5, 5, 5).Contains(CVector2(5, 5)));
}

TEST(Int4, SetStoresInOrder) {
  Int4 v;
  // The largest int has no exact float value, so a detour through float would change it.
  v.Set(1, -2, 3, 2147483647);
  EXPECT_EQ(v.v[0], 1);
  EXPECT_EQ(v.v[1], -2);
  EXPECT_EQ(v.v[2], 3);
  EXPECT_EQ(v.v[3], 2147483647);
}

}  // namespace
