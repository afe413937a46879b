#pragma once
// Footprints and free places. A footprint is the byte bitmap that comes with a model: width W,
// height H, then W x H texels row by row, read from the centre out. Stamping rasterises it into
// both passability grids: blocking texels wall off fine cells and raise the coarse costs in
// proportion to the share of each coarse cell they cover; passage texels open the fine cells
// and give the coarse cells the standard passage value.
//
// FindFreePlace looks for room near a point in rings of eight directions, at most 20 world
// units away.

#include <cstdint>
#include <vector>

#include "Server/gameserver/ServerEngineServices.h"
#include "core/CVector.h"

class PassMap;

namespace footprints {

// The texel at an offset from the footprint's centre; 0 outside the bitmap.
uint8_t FootprintTexel(const std::vector<uint8_t>& bitmap, int32_t tx, int32_t ty);

// Where and on what the footprint goes: halfExtent is half the grids' world width (server
// coordinates are centred on the map); passValueToUnit is the coarse value of a passage.
struct StampTarget {
  PassMap* Coarse = nullptr;
  PassMap* Fine = nullptr;
  float HalfExtent = 0.0f;
  uint8_t PassValueToUnit = 96;
};

// The placement (position, orientation rows, bounds in client coordinates) and the bitmap come
// together in a NodeFootprint. A footprint without texels or with an empty box stamps nothing.
void StampFootprint(const NodeFootprint& placement, const StampTarget& target);

// The eight directions of the rings, in search order.
const CVector* DropDirections();

// A free position near p (within 20 units) where nothing of the spatial grid overlaps the
// sphere and the fine grid is open around it. A radius of 0 or below finds nothing.
bool FindFreePlace(const CVector& p, float r, CVector& out);

// The smallest integer not below the square root of n (n >= 0).
int32_t CeilSqrt(int32_t n);

// False when an entry of points other than skipIndex lies, in the x-y plane, strictly closer
// to point than radius + otherRadius.
bool IsClearOfOthers(const CVector& point, float radius, const std::vector<CVector>& points, float otherRadius,
                     int32_t skipIndex);

}  // namespace footprints
