#pragma once
// GTroopFormation: the geometry of a troop's square formation and the search that keeps its
// slots on open ground and apart. A troop of n units stands in ceil(sqrt(n)) columns, its
// front facing the direction of travel, rows running back, the partial last row centred.

#include <cstdint>
#include <vector>

#include "core/CVector.h"

class GTroopFormation {
 public:
  // The ring search looks 10 units out, and never over more rings than for a radius of 0.25.
  static constexpr float kSpotReach = 10.0f;
  static constexpr int32_t kMaxSpotRings = 40;
  // A fine cell above this value around a spot makes it occupied.
  static constexpr uint8_t kOccupiedValue = 10;

  // Slot i of n with spacing s around the centre c, facing v.
  static CVector GetFormationSlot(int32_t i, int32_t n, float s, const CVector& c, const CVector& v);
  // A spot for slot j near p: p itself when the fine grid is open around it and no other slot
  // is closer than 2r; else the best open, clear point of the rings around p (nearest to the
  // centre c, then to p). False when there is none (or r is not positive).
  static bool FindFormationSpot(const CVector& p, CVector& out, const std::vector<CVector>& slots, float r,
                                int32_t j, const CVector& c);
};
