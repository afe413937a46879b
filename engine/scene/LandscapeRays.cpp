// The landscape's ray tests: pick rays against the terrain of a scene cell and the collision
// meshes, and the camera's moves against the boxes of the camera map.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/scene/Landscape.h"

namespace {

// A collision mesh hit beyond this is no hit.
constexpr float kMeshReach = 10000.0f;
// A camera-map tile is a quarter of a scene cell.
constexpr float kCameraTile = 80.0f;
// Walls are lengthened by this at both ends, so that a camera cannot slip through a corner.
constexpr float kWallOverhang = 10.0f;
// How far outside the wall a stopped camera is put.
constexpr float kWallGap = 0.01f;
// A wall crossing whose denominator is this small counts as parallel.
constexpr float kParallel = 0.01f;

struct WallHit {
  float distance = 999999.0f;
  int wall = -1;
  float x = 0.0f;
  float y = 0.0f;
};

// The crossing of the move (p0 to p1) with the wall segment (q0 to q1) in the xy plane.
bool CrossWall(float p0x, float p0y, float p1x, float p1y, float q0x, float q0y, float q1x, float q1y, float& ix,
               float& iy) {
  const float rx = p1x - p0x;
  const float ry = p1y - p0y;
  const float sx = q1x - q0x;
  const float sy = q1y - q0y;
  float denominator = rx * sy - ry * sx;
  if (std::abs(denominator) <= kParallel) denominator = 1.0f;
  const float ox = q0x - p0x;
  const float oy = q0y - p0y;
  const float a = (ox * sy - oy * sx) / denominator;
  const float b = (ox * ry - oy * rx) / denominator;
  if (!(a >= 0.0f && a <= 1.0f && b >= 0.0f && b <= 1.0f)) return false;
  ix = p0x + a * rx;
  iy = p0y + a * ry;
  return true;
}

// The camera value's box as a height; the low 15 bits say whether there is a box at all.
bool HasBox(int16_t value) { return (static_cast<uint16_t>(value) & 0x7FFF) != 0; }

}  // namespace

float Landscape::SampleOrZero(int x, int y) const {
  const int s = m_samplesPerSide;
  if (m_heights.empty() || x < 0 || y < 0 || x > s || y > s) return 0.0f;
  return HeightAt(x, y);
}

bool Landscape::IntersectCellTerrain(float& t, int cellX, int cellY, const CVector& origin,
                                     const CVector& direction) const {
  t = -1.0f;
  float hit = 0.0f, u = 0.0f, v = 0.0f;
  const int x0 = cellX * kSamplesPerCell;
  const int y0 = cellY * kSamplesPerCell;
  for (int y = y0; y <= y0 + kSamplesPerCell; ++y) {
    for (int x = x0; x <= x0 + kSamplesPerCell; ++x) {
      const float fx = kSampleStep * static_cast<float>(x);
      const float fy = kSampleStep * static_cast<float>(y);
      const CVector a(fx, fy, SampleOrZero(x, y));
      const CVector b(fx + kSampleStep, fy, SampleOrZero(x + 1, y));
      const CVector c(fx + kSampleStep, fy + kSampleStep, SampleOrZero(x + 1, y + 1));
      const CVector d(fx, fy + kSampleStep, SampleOrZero(x, y + 1));
      if (IntersectTriangle(origin, direction, a, b, d, hit, u, v) && hit >= 0.0f && (t < 0.0f || hit < t)) t = hit;
      if (IntersectTriangle(origin, direction, b, c, d, hit, u, v) && hit >= 0.0f && (t < 0.0f || hit < t)) t = hit;
    }
  }
  return t >= 0.0f;
}

bool Landscape::IntersectCell(float& t, int cellX, int cellY, const CVector& origin, const CVector& direction,
                              bool withMeshes) const {
  float terrain = -1.0f;
  const bool terrainHit = IntersectCellTerrain(terrain, cellX, cellY, origin, direction);
  float best = kMeshReach;
  bool meshHit = false;
  if (withMeshes) {
    for (const std::unique_ptr<CollisionMesh>& mesh : m_collisionMeshes) {
      const float m = mesh->NearestHit(origin, direction);
      if (m >= 0.0f && m < best) {
        best = m;
        meshHit = true;
      }
    }
  }
  if (meshHit) {
    t = terrainHit && terrain < best ? terrain : best;
    return true;
  }
  if (!terrainHit) return false;
  t = terrain;
  return true;
}

bool Landscape::TraceRay(const CVector& from, CVector& to, bool checkHeight) const {
  const int m = m_tilesPerSide;
  if (m_cameraMap.empty() || m <= 0) return false;
  const auto tileOf = [](float value) {
    const float tile = value / kCameraTile;
    // Far outside any level: the range below stays empty rather than overflowing.
    return std::isfinite(tile) ? static_cast<int>(std::clamp(tile, -4.0f, 1.0e6f)) : -4;
  };
  const int xa = tileOf(from.x), xb = tileOf(to.x);
  const int ya = tileOf(from.y), yb = tileOf(to.y);
  const int x0 = std::max(std::min(xa, xb) - 1, 0), x1 = std::min(std::max(xa, xb) + 1, m - 1);
  const int y0 = std::max(std::min(ya, yb) - 1, 0), y1 = std::min(std::max(ya, yb) + 1, m - 1);

  const CVector d = to - from;
  WallHit best;
  for (int ty = y0; ty <= y1; ++ty) {
    for (int tx = x0; tx <= x1; ++tx) {
      const int16_t value = m_cameraMap[static_cast<size_t>(tx + ty * m)];
      if (!HasBox(value)) continue;
      const float top = static_cast<float>(value) * kHeightUnit;
      const float bx0 = kCameraTile * static_cast<float>(tx), bx1 = bx0 + kCameraTile;
      const float by0 = kCameraTile * static_cast<float>(ty), by1 = by0 + kCameraTile;
      float t = 0.0f, u = 0.0f, v = 0.0f;
      if (IntersectTriangle(from, d, CVector(bx0, by0, top), CVector(bx1, by0, top), CVector(bx0, by1, top), t, u, v) ||
          IntersectTriangle(from, d, CVector(bx1, by0, top), CVector(bx1, by1, top), CVector(bx0, by1, top), t, u, v)) {
        return false;
      }
      if (checkHeight && to.z > top) return false;
      const float walls[4][4] = {{bx0 - kWallOverhang, by0, bx1 + kWallOverhang, by0},
                                 {bx0 - kWallOverhang, by1, bx1 + kWallOverhang, by1},
                                 {bx1, by0 - kWallOverhang, bx1, by1 + kWallOverhang},
                                 {bx0, by0 - kWallOverhang, bx0, by1 + kWallOverhang}};
      for (int wall = 0; wall < 4; ++wall) {
        float ix = 0.0f, iy = 0.0f;
        if (!CrossWall(from.x, from.y, to.x, to.y, walls[wall][0], walls[wall][1], walls[wall][2], walls[wall][3], ix,
                       iy)) {
          continue;
        }
        const float distance = std::hypot(ix - from.x, iy - from.y);
        if (distance < best.distance) best = WallHit{distance, wall, ix, iy};
      }
    }
  }
  switch (best.wall) {
    case 0: to.y = best.y - kWallGap; return true;
    case 1: to.y = best.y + kWallGap; return true;
    case 2: to.x = best.x + kWallGap; return true;
    case 3: to.x = best.x - kWallGap; return true;
    default: return false;
  }
}
