// Line tracing over a rolling landscape of 16 x 16 scene cells: microseconds per trace against
// the number of collision meshes (0, 100, 1,000 boxes of 12 triangles scattered over the level)
// and the segment's length (320 units, which ends in the air, and 5,000, which reaches the
// ground). The plain work beside it: every terrain triangle and every mesh triangle tested
// against the same ray, keeping the nearest hit.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/CMatrix.h"
#include "engine/scene/CollisionMesh.h"
#include "engine/scene/Landscape.h"
#include "engine/scene/LineTracer.h"
#include "engine/scene/SceneClasses.h"
#include "engine/scene/SceneGraph.h"
#include "engine/scene/StubTraceScene.h"
#include "engine/scene/vokLevel.h"

namespace {

constexpr int32_t kLevelCells = 16;
// Both benchmarks step through this many prepared rays by taking the iteration count modulo it, so
// iteration 64 reuses ray 0.
constexpr int kRays = 64;

// A unit box's eight corners and twelve outward-facing triangles.
const CVector kBoxCorners[8] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0},
                                {-1, -1, 2}, {1, -1, 2}, {1, 1, 2}, {-1, 1, 2}};
// Wound so that the right-hand rule gives the outward normal: for 0, 2, 1 the edges (2,2,0) and
// (2,0,0) have the cross product (0,0,-4), pointing down out of the bottom face. Each pair of
// triples covers one face.
const uint16_t kBoxIndices[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                  1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};

// Linear congruential step that relies on unsigned wrap-around at 32 bits. The low 8 bits are
// dropped because with a power-of-two modulus they repeat after short cycles; 24 bits remain.
uint32_t Next(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

// Keeps 16 bits, so the result runs from 0 to 1 with both ends possible.
float Unit(uint32_t& seed) { return static_cast<float>(Next(seed) & 0xFFFF) / 65535.0f; }

struct Setting {
  explicit Setting(int meshes) {
    RegisterSceneClasses();
    land.SetLevel(&level);
    land.AllocateMaps(kLevelCells);
    const int32_t s = land.SamplesPerSide();
    // A side of s quads has s + 1 samples, hence the inclusive loops and the row stride of s + 1.
    // The heights stay between 10 and 110.
    for (int32_t y = 0; y <= s; ++y) {
      for (int32_t x = 0; x <= s; ++x) {
        land.m_heights[static_cast<size_t>(x + y * (s + 1))] =
            60.0f + 50.0f * std::sin(static_cast<float>(x) * 0.11f) * std::cos(static_cast<float>(y) * 0.07f);
      }
    }
    grid.SetLevelSize(kLevelCells);
    uint32_t seed = 7;
    const float extent = static_cast<float>(kLevelCells) * SceneGraph::CELL_UNITS;
    for (int i = 0; i < meshes; ++i) {
      // The scaling makes each box 40 by 40 units across and 60 tall.
      const CMatrix world = CMatrix::Scaling(20.0f, 20.0f, 30.0f) *
                            CMatrix::Translation(Unit(seed) * extent, Unit(seed) * extent, 40.0f);
      land.AddCollisionMesh(i + 1, 8, kBoxCorners, 12, kBoxIndices, world);
    }
    // The seed carries on from the boxes, so the rays depend on the mesh count; runs with equal
    // counts get equal rays.
    for (int i = 0; i < kRays; ++i) {
      const CVector from(200.0f + Unit(seed) * (extent - 400.0f), 200.0f + Unit(seed) * (extent - 400.0f), 900.0f);
      // Unit length makes a multiple of it a distance. Before normalizing, x and y lie within 0.5
      // of zero against -0.6 down, so a ray falls by at least about 0.647 per unit: 320 units from
      // height 900 end between 580 and about 693, above the highest terrain.
      const CVector down = CVector(Unit(seed) - 0.5f, Unit(seed) - 0.5f, -0.6f).normalized();
      starts.push_back(from);
      directions.push_back(down);
    }
  }

  // Declaration order matters: the scene is built from the grid and the landscape, and the tracer
  // from the scene, so each must come after what it is given.
  vokLevel level;
  Landscape land;
  SceneGraph grid;
  scene_tests::StubTraceScene scene{grid, &land};
  LineTracer tracer{scene};
  std::vector<CVector> starts;
  std::vector<CVector> directions;
};

void BM_TraceLine(benchmark::State& state) {
  Setting world(static_cast<int>(state.range(0)));
  const auto length = static_cast<float>(state.range(1));
  const TraceClassSet classes{Landscape::GetClassRecord()};
  int hits = 0;
  size_t i = 0;
  for (auto _ : state) {
    CVector hit;
    const CVector& from = world.starts[i % kRays];
    Node* node = world.tracer.TraceLine(hit, from, from + world.directions[i % kRays] * length, classes, TRACE_ALL, true);
    hits += node != nullptr;
    benchmark::DoNotOptimize(hit);
    ++i;
  }
  // The fraction of traces that returned a node: 48 hits in 64 iterations give 0.75.
  state.counters["hit share"] = benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
}

// Every terrain triangle and every mesh triangle against the ray, the nearest hit kept.
void BM_PlainScan(benchmark::State& state) {
  Setting world(static_cast<int>(state.range(0)));
  const int32_t s = world.land.SamplesPerSide();
  std::vector<CVector> samples;
  for (int32_t y = 0; y <= s; ++y) {
    for (int32_t x = 0; x <= s; ++x) {
      samples.emplace_back(20.0f * static_cast<float>(x), 20.0f * static_cast<float>(y),
                           world.land.m_heights[static_cast<size_t>(x + y * (s + 1))]);
    }
  }
  std::vector<CollisionMesh> meshes;
  // Restarting at the seed Setting uses, with two draws per box, repeats its box placements;
  // changing one place means changing the other.
  uint32_t seed = 7;
  const float extent = static_cast<float>(kLevelCells) * SceneGraph::CELL_UNITS;
  for (int64_t m = 0; m < state.range(0); ++m) {
    const CMatrix placed = CMatrix::Scaling(20.0f, 20.0f, 30.0f) *
                           CMatrix::Translation(Unit(seed) * extent, Unit(seed) * extent, 40.0f);
    meshes.emplace_back(m + 1, 8, kBoxCorners, 12, kBoxIndices, placed);
  }
  size_t i = 0;
  for (auto _ : state) {
    const CVector& from = world.starts[i % kRays];
    const CVector& direction = world.directions[i % kRays];
    // A negative value means nothing has been hit yet, which is also what remains after a miss.
    float nearest = -1.0f, t = 0.0f, u = 0.0f, v = 0.0f;
    // The intersection call is evaluated as the argument, so t is already written when the body
    // reads it through the reference. Hits behind the start have negative t and are dropped;
    // distances 900, 850, 870 leave 850.
    const auto keep = [&](bool met) {
      if (met && t >= 0.0f && (nearest < 0.0f || t < nearest)) nearest = t;
    };
    // Stops one short of the last sample because each quad also reads x + 1 and y + 1. The quad is
    // split along the diagonal from b to d.
    for (int32_t y = 0; y < s; ++y) {
      for (int32_t x = 0; x < s; ++x) {
        const CVector& a = samples[static_cast<size_t>(x + y * (s + 1))];
        const CVector& b = samples[static_cast<size_t>(x + 1 + y * (s + 1))];
        const CVector& c = samples[static_cast<size_t>(x + 1 + (y + 1) * (s + 1))];
        const CVector& d = samples[static_cast<size_t>(x + (y + 1) * (s + 1))];
        keep(IntersectTriangle(from, direction, a, b, d, t, u, v));
        keep(IntersectTriangle(from, direction, b, c, d, t, u, v));
      }
    }
    for (const CollisionMesh& mesh : meshes) {
      // Adding to k instead of subtracting from the size avoids unsigned wrap-around on an empty
      // list; with 36 indices the last triangle starts at 33.
      for (size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
        keep(IntersectTriangle(from, direction, mesh.vertices[mesh.indices[k]], mesh.vertices[mesh.indices[k + 1]],
                               mesh.vertices[mesh.indices[k + 2]], t, u, v));
      }
    }
    benchmark::DoNotOptimize(nearest);
    ++i;
  }
}

}  // namespace

BENCHMARK(BM_TraceLine)
    ->ArgsProduct({{0, 100, 1000}, {320, 5000}})
    ->ArgNames({"meshes", "length"})
    ->Unit(benchmark::kMicrosecond);
// There is no length argument, since the scan treats each ray as endless.
BENCHMARK(BM_PlainScan)->Arg(0)->Arg(100)->Arg(1000)->ArgNames({"meshes"})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
