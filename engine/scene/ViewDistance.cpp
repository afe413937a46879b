#include "engine/scene/ViewDistance.h"

#include <cmath>

namespace {

constexpr float kCellUnits = 320.0f;
constexpr int32_t kMinCells = 5;
constexpr int32_t kMaxCells = 13;

}  // namespace

// A divider that is not a number counts as the nearest view.
int32_t ViewCellsFromDivider(float divider) {
  const float cells = 8.0f * divider + 5.0f;
  if (!(cells >= static_cast<float>(kMinCells))) return kMinCells;
  if (cells >= static_cast<float>(kMaxCells)) return kMaxCells;
  return static_cast<int32_t>(cells);
}

float FogStartForCells(int32_t cells) { return kCellUnits * static_cast<float>(cells / 4); }

float FogEndForCells(int32_t cells) { return (static_cast<float>(cells) - 2.5f) * kCellUnits; }
