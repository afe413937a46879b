#pragma once
// Turning UI-unit measures (floats that may come from files: huge, or not a number) into the
// whole numbers the controls keep.

#include <cmath>
#include <cstdint>
#include <limits>

// The value truncated toward zero and kept within the int32 range; 0 for not a number.
inline int32_t TruncateUnits(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLow = std::numeric_limits<int32_t>::min();
  constexpr double kHigh = std::numeric_limits<int32_t>::max();
  if (value <= kLow) return std::numeric_limits<int32_t>::min();
  if (value >= kHigh) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}
