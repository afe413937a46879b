/*
 * Keeps the random generator and the bookkeeping of one effect's particle pool, emitter points and
 * index buffers. Particles move between two chains through the same pool: ParticleSystem's Step
 * takes them from the free chain to the head of the live one, and Release brings them back. The
 * chains are raw pointers into m_pool, so the pool must not be resized after construction.
 */
#include "engine/items/ParticleInstance.h"

#include <algorithm>
#include <cmath>

#include "engine/items/ParticleSystem.h"

namespace {
uint32_t g_particleRandom = 0;
constexpr float kTwoPi = 6.2831855f;
}  // namespace

namespace ParticleRandom {

float Next() {
  // Relies on unsigned overflow wrapping. From state 0 the next state is 2531011 and the draw is
  // 38 / 65535.
  g_particleRandom = g_particleRandom * 214013u + 2531011u;
  return static_cast<float>(g_particleRandom >> 16) / 65535.0f;
}

float Between(float a, float b) { return a + (b - a) * Next(); }

void Seed(uint32_t state) { g_particleRandom = state; }

uint32_t State() { return g_particleRandom; }

}  // namespace ParticleRandom

ParticleInstance::ParticleInstance() : m_capacity(kParticleCapacity), m_pool(kParticleCapacity) {
  for (std::size_t i = 0; i + 1 < m_pool.size(); ++i) m_pool[i].next = &m_pool[i + 1];
  m_free = &m_pool[0];
  m_sprites.reserve(kParticleCapacity);
}

ParticleInstance::~ParticleInstance() = default;

void ParticleInstance::BuildEmitterPoints(int32_t count, float radius, const CVector& point1, const CVector& point2) {
  const int32_t n = std::clamp(count, 1, kParticleMaxPoints);
  m_ownsPoints = 1;
  m_ownPoints.assign(static_cast<std::size_t>(n), ParticleEmitterPoint{});
  if (radius != 0.0f) {
    for (int32_t j = 0; j < n; ++j) {
      const float angle = static_cast<float>(j) * kTwoPi / static_cast<float>(n);
      m_ownPoints[static_cast<std::size_t>(j)].position = CVector(radius * std::cos(angle), radius * std::sin(angle), 0.0f);
    }
  } else {
    m_ownPoints[0].position = point1;
    for (int32_t j = 1; j + 1 < n; ++j) {
      // With n = 5 the inner points lie at 1/4, 2/4 and 3/4; the end is then set to point2 itself,
      // free of rounding.
      m_ownPoints[static_cast<std::size_t>(j)].position =
          point1 + (point2 - point1) * (static_cast<float>(j) / static_cast<float>(n - 1));
    }
    if (n > 1) m_ownPoints[static_cast<std::size_t>(n - 1)].position = point2;
  }
  // The mesh borrows the storage of m_ownPoints, so whoever changes that list has to set m_meshes
  // again.
  m_meshes.assign(1, ParticleEmitterMesh{nullptr, m_ownPoints.data(), nullptr, n, 0});
  m_currentMesh = 0;
}

void ParticleInstance::SetEmitterMeshes(const std::vector<ParticleEmitterMesh>& meshes) {
  m_ownsPoints = 0;
  m_ownPoints.clear();
  m_meshes = meshes;
  m_currentMesh = 0;
}

// previous must be the particle's direct predecessor in the live list, or null for the head.
void ParticleInstance::Release(Particle* particle, Particle* previous) {
  particle->trailSlot = -1;
  particle->trail.reset();
  if (previous) {
    previous->next = particle->next;
  } else {
    m_live = particle->next;
  }
  particle->next = m_free;
  m_free = particle;
  --m_numParticles;
}

void ParticleInstance::ReleaseAll() {
  while (m_live) Release(m_live, nullptr);
  m_sprites.clear();
}

void ParticleInstance::ReleaseBuffers(IRenderer* renderer) {
  if (!renderer) return;
  for (rend::IbHandle& ib : m_meshIbs) {
    if (ib >= 0) renderer->ReleaseIb(ib);
  }
  m_meshIbs.clear();
  if (m_ib >= 0) renderer->ReleaseIb(m_ib);
  m_ib = rend::INVALID_HANDLE;
}
