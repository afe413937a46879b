/*
 * Stamps model bitmaps into the coarse and fine passability grids, and finds free spots for
 * objects. StampFootprint turns the placement into a Raster in server units, then walks the cells
 * around its centre in each grid and looks up the texels under them: several samples per coarse
 * cell, one per fine cell. The coarse pass must come first, because the fine pass overwrites
 * coarse values at passages. FindFreePlace tests candidates against the spatial grid and the fine
 * grid, and skips the test of a grid that is absent.
 */
#include "Server/gameserver/Footprints.h"

#include <algorithm>
#include <cmath>

#include "Server/gameserver/GAllocObj.h"
#include "Server/gameserver/PassMap.h"

namespace footprints {

namespace {

constexpr uint8_t kBlocking = 128;
constexpr uint8_t kHalfBlocking = 120;
constexpr uint8_t kPassageLow = 33;
constexpr uint8_t kPassageHigh = 89;
constexpr float kSearchReach = 20.0f;
// Keeps a hostile footprint box from sweeping the whole map cell by cell.
constexpr float kMaxCellsAcross = 4096.0f;

// Maps world points into the footprint's texels.
struct Raster {
  const NodeFootprint& Placement;
  CVector Centre;
  float Scale;

  uint8_t TexelAt(float x, float y) const {
    const float dx = x - Centre.x, dy = y - Centre.y, dz = -Centre.z;
    const CVector local = Placement.R0 * dx + Placement.R1 * dy + Placement.R2 * dz;
    const float u = local.x * Scale, v = local.y * Scale;
    // The negated tests also catch NaN, and the limit keeps both casts within int32_t. The casts
    // cut towards zero, so offsets from -0.9 to 0.9 share texel 0.
    if (!(std::fabs(u) < 65536.0f) || !(std::fabs(v) < 65536.0f)) return 0;
    return FootprintTexel(Placement.Bitmap, static_cast<int32_t>(u), static_cast<int32_t>(v));
  }
};

int32_t Weight(uint8_t texel) {
  if (texel > kBlocking) return 2;
  return texel > kHalfBlocking ? 1 : 0;
}

uint8_t CoarseAmount(int32_t sum, int32_t samples) {
  // The sum can reach twice the sample count, so a cell gets the full amount well before it is
  // fully covered. With 9 samples the limits are 6, 4 and 3: a sum of 7 gives 255, 5 gives 64, 4
  // gives 32 and 1 gives 16.
  if (sum > samples * 3 / 4) return 255;
  if (sum > samples / 2) return 64;
  if (sum > samples / 3) return 32;
  return sum > 0 ? 16 : 0;
}

// The reach in cells around the centre, or -1 when it is not a sane number.
int32_t Reach(float sizeX, float sizeY, const PassMap& map) {
  const float k = std::max(sizeX * 0.5f / map.GetCellWidth(), sizeY * 0.5f / map.GetCellHeight());
  if (!(k >= 0.0f) || k > kMaxCellsAcross) return -1;
  return static_cast<int32_t>(k);
}

// Calls visit(col, row, x, y) for every cell of the map within k cells of the footprint's
// centre cell, rows outer, with (x, y) the cell's centre; k below 0 visits nothing.
template <class Visit>
void ForCellsAround(const Raster& raster, const PassMap& map, int32_t k, Visit visit) {
  if (k < 0) return;
  int32_t cx = 0, cy = 0;
  map.WorldToCell(raster.Centre.x, raster.Centre.y, &cx, &cy);
  for (int32_t row = cy - k; row <= cy + k; ++row) {
    for (int32_t col = cx - k; col <= cx + k; ++col) {
      if (!map.Contains(col, row)) continue;
      float x = 0.0f, y = 0.0f;
      map.CellCenter(col, row, &x, &y);
      visit(col, row, x, y);
    }
  }
}

void StampCoarse(const Raster& raster, float sizeX, float sizeY, PassMap& coarse, const PassMap& fine) {
  const float cw = coarse.GetCellWidth(), ch = coarse.GetCellHeight();
  // A coarse cell no wider than a fine one is still sampled at its centre and edges.
  const int32_t nX = std::max(1, static_cast<int32_t>(cw / fine.GetCellWidth() * 0.5f));
  // With coarse cells 4 wide and fine cells 1 wide, n is 2 and the 5 samples per axis stand 1
  // apart, from edge to edge.
  const int32_t nY = std::max(1, static_cast<int32_t>(ch / fine.GetCellHeight() * 0.5f));
  const int32_t samples = (2 * nX + 1) * (2 * nY + 1);
  ForCellsAround(raster, coarse, Reach(sizeX, sizeY, coarse), [&](int32_t col, int32_t row, float x, float y) {
    int32_t sum = 0;
    for (int32_t sy = -nY; sy <= nY; ++sy) {
      for (int32_t sx = -nX; sx <= nX; ++sx) {
        sum += Weight(raster.TexelAt(x + sx * cw / (2 * nX), y + sy * ch / (2 * nY)));
      }
    }
    const uint8_t amount = CoarseAmount(sum, samples);
    if (amount) coarse.AddCell(col, row, amount);
  });
}

void StampFine(const Raster& raster, float sizeX, float sizeY, const StampTarget& target) {
  PassMap& fine = *target.Fine;
  ForCellsAround(raster, fine, Reach(sizeX, sizeY, fine), [&](int32_t col, int32_t row, float x, float y) {
    const uint8_t texel = raster.TexelAt(x, y);
    // Here texels below 33 and from 90 to 120 leave both grids as they are.
    if (texel > kHalfBlocking) {
      fine.AddCell(col, row, 255);
    } else if (texel >= kPassageLow && texel <= kPassageHigh) {
      target.Coarse->SetValueAt(x, y, target.PassValueToUnit);
      fine.SetCell(col, row, 0);
    }
  });
}

bool IsFree(const GSpatialGrid* grid, const PassMap* fine, const CVector& p, float r) {
  if (grid && !grid->IsPlaceFree(p, r)) return false;
  return !fine || !fine->IsOccupiedAround(p.x, p.y, 0);
}

}  // namespace

uint8_t FootprintTexel(const std::vector<uint8_t>& bitmap, int32_t tx, int32_t ty) {
  if (bitmap.size() < 2) return 0;
  const int32_t w = bitmap[0], h = bitmap[1];
  // The offset is counted from the middle texel: with w = 5 and h = 3, offset (0, 0) is column 2,
  // row 1, and index 2 + 5 + 2 = 9. The 64-bit sums cannot overflow for extreme offsets.
  const int64_t col = static_cast<int64_t>(tx) + w / 2, row = static_cast<int64_t>(ty) + h / 2;
  if (col < 0 || row < 0 || col >= w || row >= h) return 0;
  const size_t index = 2 + static_cast<size_t>(row * w + col);
  return index < bitmap.size() ? bitmap[index] : 0;
}

void StampFootprint(const NodeFootprint& placement, const StampTarget& target) {
  if (!target.Coarse || !target.Fine || placement.Bitmap.size() < 2) return;
  const int32_t w = placement.Bitmap[0], h = placement.Bitmap[1];
  if (w == 0 || h == 0) return;
  // Subtracting the half extent moves the origin from the map's corner to its middle.
  const CVector centre = placement.Position * 0.1f - CVector(target.HalfExtent, target.HalfExtent, 0.0f);
  const CVector size = (placement.BoundsMax - placement.BoundsMin) * 0.1f;
  // Texels per server unit along the longer side, used for both axes: 40 texels over 20 units give
  // 2. An empty box divides by zero and is caught by the next test.
  const float scale = size.x > size.y ? w / size.x : h / size.y;
  if (!std::isfinite(scale) || !(scale > 0.0f) || !std::isfinite(centre.x) || !std::isfinite(centre.y) ||
      !std::isfinite(centre.z)) {
    return;
  }
  const Raster raster{placement, centre, scale};
  StampCoarse(raster, size.x, size.y, *target.Coarse, *target.Fine);
  StampFine(raster, size.x, size.y, target);
}

const CVector* DropDirections() {
  static const CVector directions[8] = {
      {1.0f, 0.0f, 0.0f},
      {-1.0f, 0.0f, 0.0f},
      {0.0f, 1.0f, 0.0f},
      {0.0f, -1.0f, 0.0f},
      {0.70710677f, 0.70710677f, 0.0f},
      {-0.70710677f, 0.70710677f, 0.0f},
      {0.70710677f, -0.70710677f, 0.0f},
      {-0.70710677f, -0.70710677f, 0.0f},
  };
  return directions;
}

bool FindFreePlace(const CVector& p, float r, CVector& out) {
  if (!(r > 0.0f)) return false;
  const GSpatialGrid* grid = GSpatialGrid::GetInstance();
  const PassMap* fine = GetFinePassMap();
  if (IsFree(grid, fine, p, r)) {
    out = p;
    return true;
  }
  // A radius of 3 gives 6 rings, 3 to 18 units out; one above 20 gives none, so only p itself is
  // tried.
  const float rings = kSearchReach / r;
  for (int32_t i = 1; static_cast<float>(i) <= rings; ++i) {
    for (int d = 0; d < 8; ++d) {
      const CVector candidate = p + DropDirections()[d] * (static_cast<float>(i) * r);
      if (IsFree(grid, fine, candidate, r)) {
        out = candidate;
        return true;
      }
    }
  }
  return false;
}

int32_t CeilSqrt(int32_t n) {
  if (n <= 0) return 0;
  // The floating root is only a first guess that the loops correct: for 10 it is 3, and since 9 <
  // 10 the result is 4. The products are 64-bit because 46341 squared exceeds int32_t.
  int32_t root = static_cast<int32_t>(std::sqrt(static_cast<double>(n)));
  while (static_cast<int64_t>(root) * root < n) ++root;
  while (root > 0 && static_cast<int64_t>(root - 1) * (root - 1) >= n) --root;
  return root;
}

bool IsClearOfOthers(const CVector& point, float radius, const std::vector<CVector>& points, float otherRadius,
                     int32_t skipIndex) {
  const float reach = radius + otherRadius;
  for (size_t i = 0; i < points.size(); ++i) {
    if (static_cast<int32_t>(i) == skipIndex) continue;
    const float dx = points[i].x - point.x, dy = points[i].y - point.y;
    if (std::sqrt(dx * dx + dy * dy) < reach) return false;
  }
  return true;
}

}  // namespace footprints
