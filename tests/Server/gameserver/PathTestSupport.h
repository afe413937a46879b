#pragma once
// Helpers of the path-search tests: grids of unit cells with their corner at the world
// origin, a clock that counts its readings, and reading a search's points.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Server/gameserver/GPathSearch.h"
#include "Server/gameserver/PassMap.h"
#include "core/CVector.h"

namespace path_test {

// Columns x rows cells of 1 x 1 world units, all 0; cell (c, r) spans [c, c + 1) x [r, r + 1).
inline void InitUnitMap(PassMap& map, int32_t columns, int32_t rows) {
  map.Init(1.0f, 1.0f, static_cast<float>(columns), static_cast<float>(rows), columns * 0.5f, rows * 0.5f);
  map.Clear();
}

// One millisecond per reading: the search reads the clock every kClockStride expansions, so a
// budget of b ms gives b x kClockStride expansions on any machine.
struct CountingClock {
  uint32_t reads = 0;
  MsClock Get() {
    return [this] { return reads++; };
  }
};

inline std::vector<CVector2> Points(const GPathSearch& search) {
  std::vector<CVector2> points(search.GetPointCount());
  for (uint32_t i = 0; i < points.size(); ++i) search.GetPoint(i, &points[i].x, &points[i].y);
  return points;
}

// Exactly equal point lists, or where they first differ.
inline testing::AssertionResult SamePoints(const std::vector<CVector2>& a, const std::vector<CVector2>& b) {
  if (a.size() != b.size()) return testing::AssertionFailure() << a.size() << " points against " << b.size();
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].x != b[i].x || a[i].y != b[i].y) {
      return testing::AssertionFailure() << "point " << i << ": (" << a[i].x << ", " << a[i].y << ") against ("
                                         << b[i].x << ", " << b[i].y << ")";
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace path_test
