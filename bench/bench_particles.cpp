// Particle effects: stepping a full pool of 200 particles (particle steps per second, goal 10
// million on one core) beside a plain loop that integrates the same number of points and keys
// their colours and sizes by age, and drawing 100 instances of 200 camera-facing particles
// through the recording renderer (what the drawing code itself costs) beside a plain loop
// writing the same vertices.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "core/CMatrix.h"
#include "engine/app/Vertex2D.h"
#include "engine/items/ParticleInstance.h"
#include "engine/items/ParticleSystem.h"
#include "engine/items/ParticleTestSupport.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kInstances = 100;

// Sparks thrown up and pulled down, born 400 a second and living a second: the pool of 200
// stays full.
void FullPool(ParticleSystem& d) {
  d.m_enable = 0;
  d.m_trailType = PDM_FACING_QUADS;
  d.m_timing.Set(0.0f, 1.0f, 1.0f);
  d.m_emitAtPeriod = 400.0f;
  d.m_ageMin = 0.8f;
  d.m_ageMax = 1.2f;
  d.m_spawnType = PSM_CARTESIAN;
  for (ParticleRange& range : d.m_spawn) range = ParticleRange{-0.5f, 0.5f, 0.0f, 0};
  d.m_colours[0] = 0xFFFFE080u;
  d.m_colours[19] = 0xFF200000u;
  ParticleSpaceAttr& throwUp = d.m_spaceAttrs[0];
  throwUp.present = 1;
  throwUp.workMode = PWM_VELOCITY;
  throwUp.systemMode = PSM_CARTESIAN;
  throwUp.timing.Set(0.0f, 1.0f, 1.0f);
  throwUp.value[0] = ParticleRange{-1.0f, 1.0f, 0.0f, 0};
  throwUp.value[2] = ParticleRange{2.0f, 4.0f, 0.0f, 0};
  ParticleSpaceAttr& gravity = d.m_spaceAttrs[1];
  gravity = throwUp;
  gravity.workMode = PWM_ACCELERATION;
  gravity.value[0] = ParticleRange{};
  gravity.value[2] = ParticleRange{-9.8f, -9.8f, 0.0f, 0};
}

void Warm(ParticleSystem& d, ParticleInstance& instance) {
  instance.m_active = 1;
  for (int i = 0; i < 120; ++i) d.Step(instance, kFrame, 1.0f);
}

void BM_ParticleSteps(benchmark::State& state) {
  ParticleSystem d;
  FullPool(d);
  ParticleInstance instance;
  Warm(d, instance);
  int64_t stepped = 0;
  for (auto _ : state) {
    stepped += instance.m_numParticles;
    d.Step(instance, kFrame, 1.0f);
  }
  state.SetItemsProcessed(stepped);
  state.counters["live"] = instance.m_numParticles;
}
BENCHMARK(BM_ParticleSteps);

// The plain work: moving 200 points by velocity and acceleration and ageing them, and giving
// each the colour and size of its age between two keys, byte by byte, as every particle step
// does.
void BM_PlainIntegration(benchmark::State& state) {
  struct Point {
    CVector position;
    CVector velocity;
    CVector acceleration;
    float life;
    float size;
    uint32_t colour;
  };
  std::vector<Point> points(200, Point{CVector(), CVector(0.1f, 0.0f, 3.0f), CVector(0.0f, 0.0f, -9.8f), 1.0f, 0.0f, 0});
  for (std::size_t i = 0; i < points.size(); ++i) points[i].life = static_cast<float>(i + 1) / 200.0f;
  const uint32_t first = 0xFFFFE080u;
  const uint32_t last = 0xFF200000u;
  benchmark::DoNotOptimize(first);
  for (auto _ : state) {
    for (Point& p : points) {
      p.velocity += p.acceleration * kFrame;
      p.position += p.velocity * kFrame;
      p.life -= kFrame;
      if (p.life < 0.0f) p.life = 1.0f;
      const float age = 1.0f - p.life;
      uint32_t colour = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const float a = static_cast<float>((first >> shift) & 0xFFu);
        const float b = static_cast<float>((last >> shift) & 0xFFu);
        const float value = a + (b - a) * age;
        colour |= static_cast<uint32_t>(value > 0.0f ? std::min(value, 255.0f) : 0.0f) << shift;
      }
      p.colour = colour;
      p.size = 1.0f + age * 0.5f;
    }
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 200);
}
BENCHMARK(BM_PlainIntegration);

void BM_DrawHundredInstances(benchmark::State& state) {
  particle_tests::ParticleTestHost host;
  host.m_renderer.RecordCalls(false);
  ParticleSystem d;
  FullPool(d);
  d.m_emitAtPeriod = 100000.0f;  // every instance holds all 200
  std::vector<ParticleInstance> instances(kInstances);
  std::vector<CMatrix> worlds;
  for (int i = 0; i < kInstances; ++i) {
    ParticleInstance& instance = instances[static_cast<std::size_t>(i)];
    instance.m_ib = host.m_renderer.AddIb(1200, true);
    Warm(d, instance);
    worlds.push_back(CMatrix::Translation(static_cast<float>(i % 10) * 5.0f, static_cast<float>(i / 10) * 5.0f, 0.0f));
  }
  int64_t particles = 0;
  for (auto _ : state) {
    for (int i = 0; i < kInstances; ++i) {
      host.m_renderer.ClearVbWrites();
      d.Draw(worlds[static_cast<std::size_t>(i)], instances[static_cast<std::size_t>(i)]);
      particles += instances[static_cast<std::size_t>(i)].m_numParticles;
    }
  }
  state.SetItemsProcessed(particles);
  state.counters["particles"] = static_cast<double>(particles) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrawHundredInstances)->Unit(benchmark::kMillisecond);

// The plain work: the four corner vertices of 100 x 200 particles written into a buffer, each
// instance's particles its own, every particle with its own size and colour, the corners
// with their texture coordinates.
void BM_PlainQuadWrites(benchmark::State& state) {
  struct Point {
    CVector position;
    float size;
    uint32_t colour;
  };
  std::vector<Point> points(static_cast<std::size_t>(kInstances) * 200);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const CVector at(static_cast<float>(i % 200), static_cast<float>(i / 200), 1.0f);
    points[i] = Point{at, 0.3f, 0xFFFFFFFFu - static_cast<uint32_t>(i)};
  }
  std::vector<WorldVertex> vertices(800);
  const CVector corners[4] = {CVector(-1, 0, -1), CVector(1, 0, -1), CVector(1, 0, 1), CVector(-1, 0, 1)};
  const float us[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  const float vs[4] = {0.0f, 1.0f, 1.0f, 0.0f};
  for (auto _ : state) {
    for (int i = 0; i < kInstances; ++i) {
      WorldVertex* v = vertices.data();
      const Point* first = points.data() + static_cast<std::size_t>(i) * 200;
      for (const Point* p = first; p != first + 200; ++p) {
        for (int k = 0; k < 4; ++k) {
          const CVector c = p->position + corners[k] * p->size;
          *v++ = WorldVertex{c.x, c.y, c.z, p->colour, us[k], vs[k]};
        }
      }
      benchmark::DoNotOptimize(vertices.data());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kInstances * 200);
}
BENCHMARK(BM_PlainQuadWrites)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
