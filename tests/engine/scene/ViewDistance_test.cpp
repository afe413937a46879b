// The view distance from its setting, and the fog over it.
#include "engine/scene/ViewDistance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The fraction gains one cell per eighth: 0.124 is still 5, 0.125 is 6 and 0.99 gives 5 + 7 = 12.
// Negative values and NaN fall to 5, and infinity stops at 13.
TEST(ViewDistance, RunsFromFiveToThirteenCells) {
  const struct {
    float divider;
    int32_t cells;
  } cases[] = {{0.0f, 5}, {-3.0f, 5}, {0.124f, 5}, {0.125f, 6}, {0.5f, 9}, {0.99f, 12}, {1.0f, 13}, {7.5f, 13},
               {std::numeric_limits<float>::infinity(), 13}, {std::nanf(""), 5}};
  for (const auto& c : cases) EXPECT_EQ(ViewCellsFromDivider(c.divider), c.cells) << c.divider;
}

// With 320 units a cell, 11 cells start the fog at 11 / 4 = 2 whole steps of 320, so 640, and end
// it at 8.5 * 320 = 2720.
TEST(ViewDistance, FogStartsByWholeQuartersAndEndsTwoAndAHalfCellsShort) {
  const struct {
    int32_t cells;
    float start;
    float end;
  } cases[] = {{5, 320, 800}, {7, 320, 1440}, {8, 640, 1760}, {11, 640, 2720}, {12, 960, 3040}, {13, 960, 3360}};
  for (const auto& c : cases) {
    EXPECT_EQ(FogStartForCells(c.cells), c.start) << c.cells;
    EXPECT_EQ(FogEndForCells(c.cells), c.end) << c.cells;
  }
}

}  // namespace
