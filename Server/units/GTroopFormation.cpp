/*
 * Works out where each unit of a troop should stand and moves such a place aside when it is
 * blocked or too near another. GetFormationSlot is pure geometry and looks at no map.
 * FindFormationSpot then takes one slot at a time and tests it against the fine grid and the other
 * slots. No state is kept between calls, so the result depends on the arguments and the current
 * grid, and a caller that writes each spot back into the list lets later slots avoid it.
 */
#include "Server/units/GTroopFormation.h"

#include <algorithm>
#include <cmath>

#include "Server/gameserver/Footprints.h"
#include "Server/gameserver/PassMap.h"
#include "Server/units/GUnit.h"

namespace {

constexpr float kNoSpot = 2048.0f;

// Without a fine grid all ground counts as open.
bool IsOpen(const CVector& p) {
  const PassMap* fine = GUnit::GetFinePassMap();
  return !fine || !fine->IsOccupiedAround(p.x, p.y, GTroopFormation::kOccupiedValue);
}

float HorizontalDistance(const CVector& a, const CVector& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

CVector GTroopFormation::GetFormationSlot(int32_t i, int32_t n, float s, const CVector& c, const CVector& v) {
  const CVector flat(v.x, v.y, 0.0f);
  const float sq = flat.x * flat.x + flat.y * flat.y;
  const CVector d = sq > 0.00001f ? flat * (1.0f / std::sqrt(sq)) : CVector(0.0f, 0.0f, 0.0f);
  const CVector perp(-d.y, d.x, 0.0f);
  // At least one column, so that the remainder below never divides by zero for n = 0.
  const int32_t columns = std::max(footprints::CeilSqrt(std::max(n, 0)), 1);
  const int32_t partial = n % columns;
  CVector half;
  int32_t column = 0;
  // Slots past a formation of whole rows (units beyond the amount) go on in whole rows.
  if (i < n - partial || partial == 0) {
    half = perp * (static_cast<float>(columns - 1) * s / 2.0f);
    column = i % columns;
  } else {
    half = perp * (static_cast<float>(partial - 1) * s * 0.5f);
    column = i % partial;
  }
  const int32_t row = i / columns;
  // Example: n = 7 and s = 2 give 3 columns and a partial row of 1. Slot 6 is in row 2, column 0,
  // with no sideways shift, so it lies 4 behind c.
  return c - half - d * (static_cast<float>(row) * s) + perp * (static_cast<float>(column) * s);
}

bool GTroopFormation::FindFormationSpot(const CVector& p, CVector& out, const std::vector<CVector>& slots, float r,
                                        int32_t j, const CVector& c) {
  if (IsOpen(p) && footprints::IsClearOfOthers(p, r, slots, r, j)) {
    out = p;
    return true;
  }
  if (!(r > 0.0f)) return false;
  const float rings = std::min(kSpotReach / r, static_cast<float>(kMaxSpotRings));
  float best = kNoSpot;
  CVector found;
  for (int32_t t = 1; static_cast<float>(t) <= rings; ++t) {
    const float ring = r * static_cast<float>(t);
    for (int32_t d = 0; d < 8; ++d) {
      const CVector candidate = p + footprints::DropDirections()[d] * ring;
      // Distance to the centre and distance from p weigh the same, so a farther ring can win: ring
      // distance 1 with 6 to the centre scores 7, ring distance 2 with 4 scores 6. This is why the
      // search does not stop at the first hit.
      const float score = HorizontalDistance(candidate, c) + ring;
      if (score >= best || !IsOpen(candidate) || !footprints::IsClearOfOthers(candidate, r, slots, r, j)) continue;
      best = score;
      found = candidate;
    }
  }
  if (best >= kNoSpot) return false;
  // Written only now because p and out may be the same vector, and the rings must stay centred on
  // the original p.
  out = found;
  return true;
}
