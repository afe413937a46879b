#include "tools/levelgen/Terrain.h"

#include <algorithm>
#include <cmath>

namespace levelgen {
namespace {

float Lattice(int x, int y, int period, uint32_t seed) {
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  return static_cast<float>(Hash(x, y, seed) & 0xFFFF) / 65535.0f;
}

float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Value noise over a lattice that repeats every period cells; x and y in lattice cells.
float ValueNoise(float x, float y, int period, uint32_t seed) {
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const float fx = Smooth(x - static_cast<float>(x0));
  const float fy = Smooth(y - static_cast<float>(y0));
  const float a = Lattice(x0, y0, period, seed) + (Lattice(x0 + 1, y0, period, seed) - Lattice(x0, y0, period, seed)) * fx;
  const float b =
      Lattice(x0, y0 + 1, period, seed) + (Lattice(x0 + 1, y0 + 1, period, seed) - Lattice(x0, y0 + 1, period, seed)) * fx;
  return a + (b - a) * fy;
}

float Bump(float x, float y, float cx, float cy, float radius, float height) {
  const float dx = (x - cx) / radius;
  const float dy = (y - cy) / radius;
  return height * std::exp(-(dx * dx + dy * dy));
}

// The lake: a flat-bottomed basin with short shelving shores, so that most of the water is deep.
float LakeDepth(float x, float y) {
  const float dx = (x - 880.0f) / 250.0f;
  const float dy = (y - 820.0f) / 215.0f;
  return 52.0f * Smooth(std::clamp((1.0f - std::sqrt(dx * dx + dy * dy)) * 2.2f, 0.0f, 1.0f));
}

// The valley floor: the hills, the lake basin and gentle noise.
float FloorAt(float x, float y) {
  float h = 46.0f;
  h += Bump(x, y, 580.0f, 1300.0f, 230.0f, 120.0f);   // the west hill
  h += Bump(x, y, 1330.0f, 1340.0f, 170.0f, 100.0f);  // the watch hill, with its camera box
  h += Bump(x, y, 1350.0f, 600.0f, 200.0f, 80.0f);    // the south rise
  h += Bump(x, y, 2050.0f, 1250.0f, 260.0f, 90.0f);   // the east downs
  h += Bump(x, y, 620.0f, 2080.0f, 240.0f, 110.0f);   // the north-west knoll
  h -= LakeDepth(x, y);
  return h + (Fbm(x / kExtent, y / kExtent, 8, 4, 11u) - 0.5f) * 26.0f;
}

// The ridge's crest line, west to east.
float RidgeY(float x) { return 1560.0f + 70.0f * std::sin(x / 290.0f); }

// The world coordinate of a sample.
float SampleX(int x) { return static_cast<float>(x) * kStep; }

int LandOfTile(const Terrain& t, int tx, int ty) {
  float low = 1e9f, high = -1e9f, sum = 0.0f;
  for (int y = 4 * ty; y <= 4 * ty + 4; ++y) {
    for (int x = 4 * tx; x <= 4 * tx + 4; ++x) {
      const float h = SampleHeight(t, x, y);
      low = std::min(low, h);
      high = std::max(high, h);
      sum += h;
    }
  }
  const float mean = sum / 25.0f;
  const float u = (static_cast<float>(tx) + 0.5f) / kTiles;
  const float v = (static_cast<float>(ty) + 0.5f) / kTiles;
  const float outcrops = Fbm(u, v, 8, 3, 29u);
  // The lake's bed is dark stone under the water and sand along its shore.
  if (high < kWaterLevel - 4.0f) return ROCK;
  if (low < kWaterLevel + 5.0f) return SAND;
  // The road keeps its sand through the steep sides of the pass, not up the mountains.
  if (mean > 230.0f) return ROCK;
  if (RoadDistance(u * kExtent, v * kExtent) < 45.0f) return SAND;
  if (high - low > 60.0f || (outcrops > 0.72f && mean > 70.0f)) return ROCK;
  return GRASS;
}

// The steepness of the ground at a point: rise per unit of run.
float Slope(float x, float y) {
  const float dx = (GroundAt(x + 10.0f, y) - GroundAt(x - 10.0f, y)) / 20.0f;
  const float dy = (GroundAt(x, y + 10.0f) - GroundAt(x, y - 10.0f)) / 20.0f;
  return std::sqrt(dx * dx + dy * dy);
}

// The passability value of the ground at a point, against the rules' norm of 96.
uint8_t PassValue(float x, float y) {
  constexpr uint8_t kBlocked = 255;
  if (GroundAt(x, y) < kWaterLevel + 2.0f) return kBlocked;
  if (RidgeRise(x, y) > 60.0f || MountainRise(x, y) > 90.0f) return kBlocked;
  const float slope = Slope(x, y);
  if (slope > 1.0f) return kBlocked;
  if (RoadDistance(x, y) < 30.0f) return 72;
  return static_cast<uint8_t>(std::lround(std::min(96.0f + 150.0f * slope, 250.0f)));
}

}  // namespace

uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

float Fbm(float u, float v, int basePeriod, int octaves, uint32_t seed) {
  float sum = 0.0f;
  float amplitude = 0.5f;
  float total = 0.0f;
  int period = basePeriod;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * ValueNoise(u * static_cast<float>(period), v * static_cast<float>(period), period, seed + 17u * o);
    total += amplitude;
    amplitude *= 0.5f;
    period *= 2;
  }
  return sum / total;
}

// The old road from the south to the north, east of the lake, through the village and the pass.
float RoadDistance(float x, float y) {
  const float roadX = 1150.0f + 110.0f * std::sin((y - 320.0f) / 260.0f);
  return std::abs(x - roadX);
}

bool InLake(float x, float y) {
  const float lakeX = (x - 880.0f) / 230.0f;
  const float lakeY = (y - 820.0f) / 200.0f;
  return lakeX * lakeX + lakeY * lakeY < 1.0f;
}

// A rocky wall across the valley, broken only where the road goes through.
float RidgeRise(float x, float y) {
  const float across = (y - RidgeY(x)) / 125.0f;
  const float road = RoadDistance(x, y) / 110.0f;
  const float crest = 170.0f + 80.0f * Fbm(x / kExtent, 0.37f, 8, 3, 31u);
  return crest * std::exp(-across * across) * (1.0f - std::exp(-road * road));
}

// The mountains rise toward every edge of the map, so that from inside the valley the map's
// end is a ragged skyline.
float MountainRise(float x, float y) {
  const float edge = std::min(std::min(x, y), std::min(kExtent - x, kExtent - y));
  const float t = std::clamp(1.0f - edge / 430.0f, 0.0f, 1.0f);
  const float rough = Fbm(x / kExtent, y / kExtent, 6, 4, 23u);
  return t * t * (240.0f + 260.0f * rough);
}

float GroundAt(float x, float y) { return std::max(FloorAt(x, y) + RidgeRise(x, y) + MountainRise(x, y), 2.0f); }

float SampleHeight(const Terrain& t, int x, int y) {
  x = std::clamp(x, 0, kSamples - 1);
  y = std::clamp(y, 0, kSamples - 1);
  return t.heights[static_cast<size_t>(x + y * kSamples)];
}

Terrain MakeTerrain() {
  Terrain t;
  t.samples.resize(kSamples * kSamples);
  t.heights.resize(kSamples * kSamples);
  for (int y = 0; y < kSamples; ++y) {
    for (int x = 0; x < kSamples; ++x) {
      const float h = GroundAt(SampleX(x), SampleX(y));
      const auto stored = static_cast<uint16_t>(std::lround(h / kHeightUnit));
      t.samples[static_cast<size_t>(x + y * kSamples)] = stored;
      t.heights[static_cast<size_t>(x + y * kSamples)] = static_cast<float>(stored) * kHeightUnit;
    }
  }
  const auto waterStep = static_cast<int16_t>(std::lround(kWaterLevel / kHeightUnit));
  t.water.assign(kTiles * kTiles, 0);
  t.camera.assign(kTiles * kTiles, 0);
  t.land.assign(kTiles * kTiles, GRASS);
  t.rotation.assign(kTiles * kTiles, 0);
  for (int ty = 0; ty < kTiles; ++ty) {
    for (int tx = 0; tx < kTiles; ++tx) {
      const size_t k = static_cast<size_t>(tx + ty * kTiles);
      float low = 1e9f;
      for (int y = 4 * ty; y <= 4 * ty + 4; ++y) {
        for (int x = 4 * tx; x <= 4 * tx + 4; ++x) low = std::min(low, SampleHeight(t, x, y));
      }
      if (low < kWaterLevel) t.water[k] = waterStep;
      t.land[k] = LandOfTile(t, tx, ty);
      t.rotation[k] = static_cast<int>(Hash(tx, ty, 5u) & 3u);
    }
  }
  // The watch hill's top tile keeps the camera 60 units above its summit.
  const int hillX = static_cast<int>(1330.0f / 80.0f);
  const int hillY = static_cast<int>(1340.0f / 80.0f);
  const float summit = SampleHeight(t, hillX * 4 + 2, hillY * 4 + 2);
  t.camera[static_cast<size_t>(hillX + hillY * kTiles)] = static_cast<int16_t>(std::lround((summit + 60.0f) / kHeightUnit));
  return t;
}

std::string PassabilityFile() {
  // A cell of the server's grid is ten times its size in the scene.
  constexpr float kCell = kPassCell * 10.0f;
  std::string out(static_cast<size_t>(kPassCells) * kPassCells, '\0');
  for (int row = 0; row < kPassCells; ++row) {
    for (int column = 0; column < kPassCells; ++column) {
      const float x = (static_cast<float>(column) + 0.5f) * kCell;
      const float y = (static_cast<float>(row) + 0.5f) * kCell;
      out[static_cast<size_t>(column + row * kPassCells)] = static_cast<char>(PassValue(x, y));
    }
  }
  return out;
}

}  // namespace levelgen
