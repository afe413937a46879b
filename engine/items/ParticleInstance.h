#pragma once
// ParticleInstance: the moving state of one scene node's particle effect: a fixed pool of
// particles with a live and a free list, the emitter's own motion, the emitter point lists and
// an index buffer. The definition it runs is shared (ParticleSystem).
//
// ParticleRandom: the particle code's own generator, one state for every instance, so that an
// effect replays exactly from a known seed.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/CMatrix.h"
#include "core/CVector.h"
#include "core/IRenderer.h"

namespace ParticleRandom {
// state = state * 214013 + 2531011; the draw is (state >> 16) / 65535, in [0, 1].
float Next();
// a + (b - a) * Next().
float Between(float a, float b);
void Seed(uint32_t state);
uint32_t State();
}  // namespace ParticleRandom

// The fields a trail snapshot copies: 26 words.
// What drawing reads comes first: with the particle's link, one cache line.
struct ParticleState {
  CVector position;  // in the system's space, before the node transform
  CVector origin;    // the node's world position at birth (every step with UpdateXForm)
  float size = 0.0f;
  uint32_t colour = 0;
  CVector angularVelocity;
  CVector angularAcceleration;
  CVector velocity;
  CVector acceleration;
  CVector direction;  // unit vector of the spawn offset, or zero
  CVector spawnPosition;
};
static_assert(sizeof(ParticleState) == 104);

inline constexpr int32_t kParticleTrailSlots = 15;

struct ParticleTrail {
  ParticleState snapshots[kParticleTrailSlots] = {};
  uint8_t valid[kParticleTrailSlots] = {};
};

// On a cache line of its own: a walk through the live list reads the link, the place, the
// size and the colour of each from the one line.
struct alignas(64) Particle {
  Particle* next = nullptr;
  ParticleState state;
  int32_t trailSlot = -1;
  std::unique_ptr<ParticleTrail> trail;  // draw mode 3 only
  float birthTime = 0.0f;
  float life = 0.0f;
  float totalLife = 0.0f;
  uint8_t keyed = 0;
};

// What the quad and line writers read of a live particle. The step that keys the particles
// copies it out in live-list order, so drawing walks one small array instead of the pool's
// lines, which the births and deaths of the particles leave in no order.
struct ParticleSprite {
  CVector position;
  CVector origin;
  float size = 0.0f;
  uint32_t colour = 0;
};

// One emitter point: position, then texture coordinates at bytes 16 to 23.
struct ParticleEmitterPoint {
  CVector position;
  float unused = 0.0f;
  float u = 0.0f;
  float v = 0.0f;
  float pad[2] = {};
};
static_assert(sizeof(ParticleEmitterPoint) == 32);

// A mesh the emitter takes its points (and, in draw mode 10, its faces) from.
struct ParticleEmitterMesh {
  const CMatrix* transform = nullptr;
  const ParticleEmitterPoint* points = nullptr;
  const uint16_t* faces = nullptr;  // three per face
  int32_t pointCount = 0;
  int32_t faceCount = 0;
};

struct ParticleInstance {
  ParticleInstance();
  ~ParticleInstance();
  ParticleInstance(const ParticleInstance&) = delete;
  ParticleInstance& operator=(const ParticleInstance&) = delete;

  // The emitter's own list: n points on a circle of radius R in the xy plane, or on the line
  // from P1 to P2 when R is 0. n is held to 1 .. kParticleMaxPoints.
  void BuildEmitterPoints(int32_t count, float radius, const CVector& point1, const CVector& point2);
  // Meshes given from outside (a unit's model); they stay the giver's.
  void SetEmitterMeshes(const std::vector<ParticleEmitterMesh>& meshes);
  bool HasPointLists() const { return !m_meshes.empty() && m_meshes[0].pointCount > 0; }
  // Moves a live particle back to the free list.
  void Release(Particle* particle, Particle* previous);
  void ReleaseAll();
  // Frees the renderer's buffers of the instance.
  void ReleaseBuffers(IRenderer* renderer);

  uint8_t m_ownsPoints = 0;
  int32_t m_capacity = 0;
  int32_t m_numParticles = 0;
  std::vector<Particle> m_pool;
  Particle* m_live = nullptr;
  Particle* m_free = nullptr;
  std::vector<Particle*> m_drawList;
  // The live list's sprites as the last step left them.
  std::vector<ParticleSprite> m_sprites;
  float m_time = 0.0f;
  float m_spriteAngle = 0.0f;
  uint8_t m_active = 0;
  CMatrix m_nodeMatrix;
  std::vector<ParticleEmitterMesh> m_meshes;
  int32_t m_currentMesh = 0;
  std::vector<rend::IbHandle> m_meshIbs;
  CVector m_emitterVelocity;
  CVector m_emitterAcceleration;
  CVector m_emitterOffset;
  CVector m_emitterAngle;
  CVector m_emitterAngularVelocity;
  CVector m_emitterAngularAcceleration;
  rend::IbHandle m_ib = rend::INVALID_HANDLE;
  float m_randomPhase = 0.0f;
  float m_delayElapsed = 0.0f;
  float m_startDelay = 0.0f;
  CVector m_lineEnd;

 private:
  std::vector<ParticleEmitterPoint> m_ownPoints;
};
