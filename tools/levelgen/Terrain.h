#pragma once
// The ground of Greenvale, shared by the maps, the passability file and the scene: the shape of
// the land in world units (x east, y north, z up), the lake, the road, the ridge with its pass
// and the mountains around the valley, and the maps sampled from them.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/levelgen/LevelGen.h"

namespace levelgen {

inline constexpr int kSamples = kLevelSize * 16;  // height samples per side
inline constexpr int kTiles = kLevelSize * 4;     // tiles per side
inline constexpr float kStep = 20.0f;             // world units per sample
inline constexpr float kHeightUnit = 0.3f;        // world units per stored height step
inline constexpr float kExtent = kSamples * kStep;

// ---- Deterministic noise ----

uint32_t Hash(int x, int y, uint32_t seed);
// Fractal noise in [0, 1] over the unit square, repeating at its edges.
float Fbm(float u, float v, int basePeriod, int octaves, uint32_t seed);

// ---- The land ----

// Ground height in world units at a world point.
float GroundAt(float x, float y);
// How far the point lies from the middle of the road.
float RoadDistance(float x, float y);
// Inside the lake's shore line (a little wider than the water).
bool InLake(float x, float y);
// The rise of the ridge and of the mountains at the point, without the valley floor: where it
// is high the ground is cliff and scree that nothing walks on.
float RidgeRise(float x, float y);
float MountainRise(float x, float y);

enum Land { GRASS = 0, ROCK = 1, SAND = 2 };

struct Terrain {
  std::vector<uint16_t> samples;  // kSamples x kSamples stored steps
  std::vector<float> heights;     // kSamples x kSamples world units, as the landscape reads them
  std::vector<int16_t> water;     // kTiles x kTiles
  std::vector<int16_t> camera;    // kTiles x kTiles
  std::vector<int> land;          // kTiles x kTiles, a Land
  std::vector<int> rotation;      // kTiles x kTiles
};

Terrain MakeTerrain();
// The height at a sample, the nearest edge sample outside the map.
float SampleHeight(const Terrain& t, int x, int y);

// The raw passability file: one byte per cell of kPassCell server units, row 0 (the south)
// first. Free ground holds the rules' norm, the road less, slopes more, water and cliffs 255.
std::string PassabilityFile();

}  // namespace levelgen
