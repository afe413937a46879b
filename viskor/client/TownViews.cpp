#include "viskor/client/TownViews.h"

#include <cmath>

#include "viskor/client/ClientMirrors.h"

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

std::vector<TownSpot> MirrorTowns::TownPositions() const {
  std::vector<TownSpot> spots;
  for (const TownPosition& town : m_mirrors.TownPositions()) spots.push_back({town.townId, town.position});
  return spots;
}

bool MirrorTowns::FindTown(int32_t townId, TownRecord& record) const {
  const auto town = m_mirrors.Towns().find(townId);
  if (town == m_mirrors.Towns().end()) return false;
  record.modelNum = town->second.modelNum;
  // The town packet's byte after its header, which the mirror keeps as the level.
  record.flags = town->second.level;
  return true;
}

int32_t MirrorTowns::PlayerObjectId() const { return g_playerState.playerObjId; }
