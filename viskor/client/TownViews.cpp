#include "viskor/client/TownViews.h"

#include <cmath>

int32_t NearestTown(const std::vector<TownSpot>& towns, const CVector& from, float reach) {
  const TownSpot* nearest = nullptr;
  float best = 0.0f;
  for (const TownSpot& town : towns) {
    const float distance = std::hypot(town.position.x - from.x, town.position.y - from.y);
    // A town at no real distance never counts as near.
    if (!std::isfinite(distance) || (nearest && distance > best)) continue;
    nearest = &town;
    best = distance;
  }
  return nearest && best < reach ? nearest->townId : -1;
}
