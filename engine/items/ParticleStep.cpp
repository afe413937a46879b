// ParticleSystem: stepping an instance (emission, generators, integration, keys) and
// restarting it.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/items/ItemServerHost.h"
#include "engine/items/ParticleInstance.h"
#include "engine/items/ParticleSystem.h"

namespace {

constexpr float kDegrees = 0.017453292f;
constexpr float kTinySquared = 0.00001f;
// One key slot's share of a life, 1 / 20; it has to agree with kParticleKeys.
constexpr float kKeyStep = 0.05f;

// For space and rotation attributes, velocity sets a particle's speed at birth and acceleration
// acts in every step of the time window. Point attributes act on live particles in both states.
enum AttrState : int32_t { ATTR_OFF = 0, ATTR_VELOCITY = 1, ATTR_ACCELERATION = 2 };

float Periodic(const ParticleRange& range, float t) { return std::fabs(std::sin(t * range.frequency)); }

// A range of 0 to 0 returns before the generator is touched, so it uses up no random number. With
// a funcMode the value swings between -min and min, and max does not set its size.
float Component(const ParticleRange& range, float t) {
  if (range.min == 0.0f && range.max == 0.0f) return 0.0f;
  if (range.funcMode != 0) return range.min * std::sin(t * range.frequency);
  return ParticleRandom::Between(range.min, range.max);
}

// Three statements rather than three arguments: C++ leaves the order of argument evaluation open,
// and a replay from a seed needs x, y and z drawn in this order.
CVector EvalCartesian(const ParticleRange ranges[3], float t) {
  const float x = Component(ranges[0], t);
  const float y = Component(ranges[1], t);
  const float z = Component(ranges[2], t);
  return CVector(x, y, z);
}

// Unlike Component, the periodic form moves between min and max: for 2 to 6 and a sine of -0.5 it
// gives 4.
float SphericalComponent(const ParticleRange& range, float t) {
  if (range.min == 0.0f && range.max == 0.0f) return 0.0f;
  if (range.funcMode != 0) return range.min + Periodic(range, t) * (range.max - range.min);
  return ParticleRandom::Between(range.min, range.max);
}

// r is the length, a the angle in the xy plane from y towards x, and b the angle up towards z, in
// degrees: r = 10, a = 90, b = 0 gives (10, 0, 0). Two zero angles give the zero vector whatever r
// is.
CVector EvalSpherical(const ParticleRange ranges[3], float t) {
  const float r = SphericalComponent(ranges[0], t);
  const float a = SphericalComponent(ranges[1], t);
  const float b = SphericalComponent(ranges[2], t);
  if (a == 0.0f && b == 0.0f) return CVector();
  const float angleA = a * kDegrees;
  const float angleB = b * kDegrees;
  return CVector(std::sin(angleA) * std::cos(angleB) * r, std::cos(angleA) * std::cos(angleB) * r,
                 std::sin(angleB) * r);
}

float Scalar(const ParticleRange& range, float t) {
  if (range.funcMode != 0) return range.min + Periodic(range, t) * (range.max - range.min);
  return ParticleRandom::Between(range.min, range.max);
}

CVector EvalBySystemMode(const ParticleRange ranges[3], int32_t mode, float t, const CVector& direction) {
  if (mode == PSM_CARTESIAN) return EvalCartesian(ranges, t);
  if (mode == PSM_SPHERICAL) return EvalSpherical(ranges, t);
  return direction * Scalar(ranges[0], t);
}

CVector Normalised(const CVector& v) {
  const float squared = dot(v, v);
  if (!(squared > kTinySquared)) return CVector();
  return v * (1.0f / std::sqrt(squared));
}

int32_t StateOf(uint8_t present, const EmissionTiming& timing, int32_t workMode, float t) {
  if (!present || !timing.IsActive(t)) return ATTR_OFF;
  return workMode == PWM_VELOCITY ? ATTR_VELOCITY : ATTR_ACCELERATION;
}

// A float count truncated toward zero and held to 0 .. the pool size.
int32_t CountOf(float value) {
  if (!(value > 0.0f)) return 0;
  // Compared as a float before the cast, since converting an out-of-range float to an integer is
  // undefined.
  return value >= static_cast<float>(kParticleCapacity) ? kParticleCapacity : static_cast<int32_t>(value);
}

CVector Translation(const CMatrix& m) { return CVector(m.m[12], m.m[13], m.m[14]); }

struct AttrStates {
  int32_t space[kParticleAttrs];
  int32_t point[kParticleAttrs];
  int32_t rot[kParticleAttrs];
};

}  // namespace

namespace {
// An age fraction held to 0 .. 1; a fraction that is not a number counts as 0.
float HeldAge(float a) { return a > 0.0f ? std::min(a, 1.0f) : 0.0f; }

// The key slot of an age fraction: 0 .. 19.
int32_t KeySlot(float a) { return std::min(static_cast<int32_t>(HeldAge(a) * kParticleKeys), kParticleKeys - 1); }
}  // namespace

namespace {

// For each key slot the nearest slot at or below it and at or above it that holds a key, -1
// and kParticleKeys where none does: found once per step rather than for every particle.
struct KeyNeighbours {
  // One sweep upward and one downward. With keys in slots 3 and 10 only, slot 5 gets 3 and 10,
  // slot 1 gets -1 and 3, and slot 15 gets 10 and 20.
  explicit KeyNeighbours(const uint32_t* colours) {
    int8_t last = -1;
    for (int32_t i = 0; i < kParticleKeys; ++i) {
      if (colours[i] != kParticleNoKey) last = static_cast<int8_t>(i);
      below[i] = last;
    }
    last = kParticleKeys;
    for (int32_t i = kParticleKeys - 1; i >= 0; --i) {
      if (colours[i] != kParticleNoKey) last = static_cast<int8_t>(i);
      above[i] = last;
    }
  }
  int8_t below[kParticleKeys];
  int8_t above[kParticleKeys];
};

// A slot with a key returns it unblended and without colourFactor; otherwise the colour lies
// between the nearest keys. With keys in slots 4 and 8, age 0.3 falls in slot 6 and the fraction
// is (0.3 - 0.2) / (0.4 - 0.2) = 0.5, so channel values 100 and 200 give 150 times colourFactor.
uint32_t BlendKeys(const uint32_t* colours, const KeyNeighbours& keys, float age, float colourFactor) {
  const float a = HeldAge(age);
  const int32_t i = KeySlot(a);
  if (colours[i] != kParticleNoKey) return colours[i];
  const int32_t j = keys.below[i];
  const int32_t k = keys.above[i];
  // An end without a key takes the nearest key; no key at all is opaque white.
  if (j < 0 && k >= kParticleKeys) return 0xFFFFFFFFu;
  if (j < 0) return colours[k];
  if (k >= kParticleKeys) return colours[j];
  // Slot i has no key here, so j < i < k and the divisor cannot be 0.
  const float fraction = (a - kKeyStep * static_cast<float>(j)) /
                         (kKeyStep * static_cast<float>(k) - kKeyStep * static_cast<float>(j));
  uint32_t colour = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float cj = static_cast<float>((colours[j] >> shift) & 0xFFu);
    const float ck = static_cast<float>((colours[k] >> shift) & 0xFFu);
    const float value = colourFactor * (cj + (ck - cj) * fraction);
    // Each channel is held to 0 .. 255 before the shift, or it would spill into its neighbour.
    colour |= static_cast<uint32_t>(value > 0.0f ? std::min(value, 255.0f) : 0.0f) << shift;
  }
  return colour;
}

// The age fraction of a particle; a particle of no life stands at its end.
float AgeOf(const Particle& particle) {
  if (!(particle.totalLife > 0.0f)) return 1.0f;
  return HeldAge((particle.totalLife - particle.life) / particle.totalLife);
}

}  // namespace

uint32_t ParticleSystem::KeyColour(float age, float colourFactor) const {
  return BlendKeys(m_colours, KeyNeighbours(m_colours), age, colourFactor);
}

// Advances one instance by dt. Live particles age and move first, then the emitter moves, then
// particles are born at its new place, and last all get their colour and size; a newborn is thus
// listed at its birthplace before it first moves. The timing uses t, the time at the start of the
// step, and m_time grows only at the end. The drawing code reads the lists made here.
int ParticleSystem::Step(ParticleInstance& instance, float dt, float colourFactor) {
  if (!instance.m_active) return 1;
  if (instance.m_delayElapsed < instance.m_startDelay) {
    instance.m_delayElapsed += dt;
    return 1;
  }
  if (m_trailType == PDM_EMITTER_MESH) {
    instance.m_time += dt;
    return 1;
  }
  // With no reset time the instance restarts once, at its first step, so that its index
  // pattern, start offset, delay and emitter points are made.
  if (m_resetTime != 0.0f && instance.m_time > m_resetTime) {
    Restart(instance);
    // Restart has drawn a new start delay; with the elapsed part cleared, the steps after this one
    // wait it out.
    instance.m_delayElapsed = 0.0f;
    instance.m_randomPhase = ParticleRandom::Next();
  } else if (instance.m_time == 0.0f) {
    Restart(instance);
    instance.m_randomPhase = ParticleRandom::Next();
  }
  const float t = instance.m_time;
  AttrStates states;
  for (int32_t i = 0; i < kParticleAttrs; ++i) {
    states.space[i] = StateOf(m_spaceAttrs[i].present, m_spaceAttrs[i].timing, m_spaceAttrs[i].workMode, t);
    states.point[i] = StateOf(m_pointAttrs[i].present, m_pointAttrs[i].timing, m_pointAttrs[i].workMode, t);
    states.rot[i] = StateOf(m_pointRotAttrs[i].present, m_pointRotAttrs[i].timing, m_pointRotAttrs[i].workMode, t);
  }
  const auto orient = [this](const CVector& v) { return m_orient ? m_nodeMatrix.RotateVector(v) : v; };
  const float scaledDt = dt * m_scaleParts;
  const CVector nodeOrigin = Translation(instance.m_nodeMatrix);

  // Live particles: forces, ageing, trails, motion.
  Particle* previous = nullptr;
  for (Particle* particle = instance.m_live; particle;) {
    ParticleState& s = particle->state;
    for (int32_t i = 0; i < kParticleAttrs; ++i) {
      const ParticleSpaceAttr& attr = m_spaceAttrs[i];
      if (states.space[i] != ATTR_ACCELERATION || attr.emitterOn) continue;
      // Added to an acceleration that is not cleared between steps, so the effect builds up for as
      // long as the attribute is active.
      s.acceleration += orient(EvalBySystemMode(attr.value, attr.systemMode, t, s.direction)) * scaledDt;
    }
    for (int32_t i = 0; i < kParticleAttrs; ++i) {
      const ParticlePointAttr& attr = m_pointAttrs[i];
      if (states.point[i] == ATTR_OFF || attr.strength.min == 0.0f || attr.strength.max == 0.0f) continue;
      // d points from the attribute's point to the particle, so a positive strength pushes away
      // and a negative one pulls in. Closer than 1 unit the particle's life ends.
      const CVector d = s.position - attr.pos;
      const float r = d.length();
      if (r < 1.0f) particle->life = 0.0f;
      const float strength = Scalar(attr.strength, t);
      // A particle on the point itself has no direction to be pulled along.
      if (!(dot(d, d) > kTinySquared)) continue;
      const CVector n = d / r;
      if (states.point[i] == ATTR_ACCELERATION) {
        // Falls with the square of the distance: strength 100 at distance 5 gives 4.
        s.acceleration += n * (strength / (r * r)) * scaledDt;
      } else {
        s.velocity += n * strength * scaledDt;
      }
    }
    for (int32_t i = 0; i < kParticleAttrs; ++i) {
      if (states.rot[i] != ATTR_ACCELERATION || m_pointRotAttrs[i].emitterOn) continue;
      s.angularAcceleration += EvalCartesian(m_pointRotAttrs[i].value, t) * dt;
    }
    // A stop time of 0 means no stop. With m_localStop it counts from each particle's birth,
    // otherwise on the instance's own time.
    if (m_stopTime != 0.0f &&
        (m_localStop ? t - particle->birthTime >= m_stopTime : m_stopTime <= t)) {
      s.velocity = CVector();
      s.angularVelocity = CVector();
    }
    particle->life = std::fmax(particle->life - dt, 0.0f);
    // keyed is set at the end of the step of birth, so even a particle born without life has been
    // listed for drawing once before it goes.
    if (particle->life <= 0.0f && particle->keyed) {
      // Read before Release, which links the particle into the free list. previous stays as it is,
      // since it now stands directly before next.
      Particle* next = particle->next;
      instance.Release(particle, previous);
      particle = next;
      continue;
    }
    if (m_trailType == PDM_TRAILS && particle->trail && particle->totalLife > 0.0f) {
      const float p = particle->life / particle->totalLife;
      const float q = (particle->life - dt) / particle->totalLife;
      // The slot grows with age: with m_trailLen 8, a total life of 2, 1 left and dt 0.1, q is
      // 0.45 and k is trunc(0.55 * 8) = 4. k can equal m_trailLen, which must therefore stay below
      // kParticleTrailSlots.
      const int32_t k = std::clamp(CountOf((1.0f - q) * static_cast<float>(m_trailLen)), 0, m_trailLen);
      // Both are equal when dt is 0, and no snapshot is left. The state is copied before the
      // motion below, so it keeps the place being left.
      if (p != q) {
        particle->trail->snapshots[k] = s;
        particle->trail->valid[k] = 1;
        particle->trailSlot = k;
      }
    }
    s.velocity += s.acceleration * dt;
    s.angularVelocity += s.angularAcceleration * dt;
    const CVector moved = s.position + s.velocity * dt;
    if (s.angularVelocity.x == 0.0f && s.angularVelocity.y == 0.0f && s.angularVelocity.z == 0.0f) {
      s.position = moved;
    } else {
      CMatrix rx;
      CMatrix ry;
      CMatrix rz;
      // The turn is about the origin of the particle's space, not about the particle itself, so
      // spin swings particles round that origin.
      rx.SetRotationX(dt * s.angularVelocity.x);
      ry.SetRotationY(dt * s.angularVelocity.y);
      rz.SetRotationZ(dt * s.angularVelocity.z);
      s.position = ((ry * rx) * rz).TransformPoint(moved);
    }
    if (m_updateXForm) s.origin = nodeOrigin;
    previous = particle;
    particle = particle->next;
  }

  // How many particles this step emits.
  const float length = m_timing.emitLength;
  int32_t count = 0;
  if (t == 0.0f && length == kParticleBurstLength) {
    count = CountOf(m_emitAtPeriod);
  } else if (t >= 0.0f && length != kParticleBurstLength && length > 0.0f) {
    // Steady emission: k whole lengths have passed, f is the part of the current one, and s is the
    // spacing of births. With length 1 and m_emitAtPeriod 10, s is 0.1: dt 0.25 emits trunc(2.5) =
    // 2, while dt 0.03 emits 1 only when it crosses a multiple of s, as from 0.28 to 0.31.
    const float k = std::trunc(t / length);
    const float f = (t - k * length) / length;
    if (f < length) {
      float r = std::fmin(dt / length, 1.0f);
      if (r + f > length) r = length - f;
      const float s = length / m_emitAtPeriod;
      if (s < r) {
        count = CountOf(r / s);
      } else {
        count = std::trunc(f / s) != std::trunc((f + r) / s) ? 1 : 0;
      }
    }
  }
  if (t == 0.0f && count == 0) count = 1;
  const float repeat = m_timing.repeatPeriod;
  // Only the first part of each repeat period emits: with repeat 3 and length 1, t 6.5 gives 0.5
  // and emits, while t 7.5 gives 1.5 and does not.
  const float inPeriod = repeat > 0.0f ? t - std::trunc(t / repeat) * repeat : t;
  if (t < 0.0f || !(inPeriod < length)) count = 0;
  const int32_t target = instance.m_numParticles + count;

  // The emitter's own motion.
  for (int32_t i = 0; i < kParticleAttrs; ++i) {
    const ParticleSpaceAttr& attr = m_spaceAttrs[i];
    if (states.space[i] == ATTR_OFF || !attr.emitterOn) continue;
    const CVector v = orient(EvalBySystemMode(attr.value, attr.systemMode, t, CVector())) * m_scaleParts;
    if (states.space[i] == ATTR_ACCELERATION) {
      instance.m_emitterAcceleration += v;
    } else {
      instance.m_emitterVelocity = v;
    }
  }
  for (int32_t i = 0; i < kParticleAttrs; ++i) {
    if (states.rot[i] != ATTR_ACCELERATION || !m_pointRotAttrs[i].emitterOn) continue;
    instance.m_emitterAngularAcceleration += EvalCartesian(m_pointRotAttrs[i].value, t) * dt;
  }
  // Done before spawning, so that births use the emitter's new offset and angle.
  instance.m_emitterVelocity += instance.m_emitterAcceleration * dt;
  instance.m_emitterAngularVelocity += instance.m_emitterAngularAcceleration * dt;
  instance.m_emitterAngle += instance.m_emitterAngularVelocity * dt;
  instance.m_emitterOffset += instance.m_emitterVelocity * dt;

  // Spawning.
  const bool pointLists = instance.HasPointLists();
  while (instance.m_numParticles < instance.m_capacity && instance.m_numParticles < target && instance.m_free) {
    const ParticleEmitterMesh* mesh = nullptr;
    if (pointLists) {
      instance.m_currentMesh = std::clamp(instance.m_currentMesh, 0, static_cast<int32_t>(instance.m_meshes.size()) - 1);
      mesh = &instance.m_meshes[static_cast<std::size_t>(instance.m_currentMesh)];
      const int32_t n = mesh->pointCount;
      // The cursor either wraps or bounces. With m_back and 4 points it runs 0 1 2 3 2 1 0 1: it
      // turns to the neighbour, so that an end point is not used twice running. It belongs to the
      // shared ParticleSystem, so instances of one system move the same cursor.
      if (m_cursor > n - 1 && m_forv && !m_back) {
        m_cursor = 0;
        m_cursorBackward = 0;
      } else if (m_cursor < 0 && !m_forv && !m_back) {
        m_cursor = n - 1;
        m_cursorBackward = 1;
      } else if (m_cursor < 0 && m_back) {
        m_cursor = 1;
        m_cursorBackward = 0;
      } else if (m_cursor > n - 1 && m_back) {
        m_cursor = n - 2;
        m_cursorBackward = 1;
      }
      // Fewer than three points bounce outside the list: the cursor stays on it.
      m_cursor = std::clamp(m_cursor, 0, std::max(n - 1, 0));
    }
    Particle* particle = instance.m_free;
    instance.m_free = particle->next;
    // New particles go to the head, so the live list runs from the youngest to the oldest; strips
    // and ribbons are joined in that order.
    particle->next = instance.m_live;
    instance.m_live = particle;
    ++instance.m_numParticles;
    ParticleState& s = particle->state;
    particle->life = ParticleRandom::Between(m_ageMin, m_ageMax);
    particle->totalLife = particle->life;
    particle->birthTime = t;
    particle->keyed = 0;
    // Evaluated even when a mesh point replaces it below: the direction still comes from this
    // offset, and its random draws are still used up.
    CVector p = (m_spawnType == PSM_CARTESIAN ? EvalCartesian(m_spawn, t) : EvalSpherical(m_spawn, t)) +
                instance.m_emitterOffset;
    s.direction = Normalised(p);
    if (mesh && mesh->points && mesh->pointCount > 0) p = mesh->points[m_cursor].position + instance.m_emitterOffset;
    // The pool slot may hold the state of an earlier particle, so the motion fields have to be
    // reset here and below.
    s.velocity = CVector();
    s.angularVelocity = CVector();
    for (int32_t i = 0; i < kParticleAttrs; ++i) {
      const ParticleSpaceAttr& attr = m_spaceAttrs[i];
      if (states.space[i] != ATTR_VELOCITY || attr.emitterOn) continue;
      s.velocity += orient(EvalBySystemMode(attr.value, attr.systemMode, t, s.direction)) * m_scaleParts;
    }
    for (int32_t i = 0; i < kParticleAttrs; ++i) {
      const ParticlePointAttr& attr = m_pointAttrs[i];
      if (states.point[i] != ATTR_VELOCITY || m_spaceAttrs[i].emitterOn || attr.strength.funcMode != 0) continue;
      if (pointLists && (attr.strength.min == 0.0f || attr.strength.max == 0.0f)) continue;
      // The number is not used: the draw only moves the generator on, and removing it would change
      // the later values of a seeded replay.
      ParticleRandom::Next();
    }
    for (int32_t i = 0; i < kParticleAttrs; ++i) {
      if (states.rot[i] != ATTR_VELOCITY || m_pointRotAttrs[i].emitterOn) continue;
      s.angularVelocity = EvalCartesian(m_pointRotAttrs[i].value, t);
    }
    const CVector scaled = p * m_scaleParts;
    const float theta = pointLists ? dt * instance.m_emitterAngle.z : instance.m_emitterAngle.z;
    const float c = std::cos(theta);
    const float sn = std::sin(theta);
    s.position = CVector(scaled.x * c - scaled.y * sn, scaled.x * sn + scaled.y * c, scaled.z);
    s.spawnPosition = s.position;
    s.acceleration = CVector();
    s.angularAcceleration = CVector();
    if (m_trailType == PDM_TRAILS) {
      particle->trail = std::make_unique<ParticleTrail>();
      particle->trailSlot = 0;
    } else {
      particle->trail.reset();
      particle->trailSlot = -1;
    }
    s.origin = nodeOrigin;
    m_cursor += m_cursorBackward ? -1 : 1;
    // Outside a burst a ribbon gains one particle per step at most, however many are due.
    if (m_trailType == PDM_RIBBON && length != kParticleBurstLength) break;
  }

  // Colour and size by age; the draw list in live-list order.
  instance.m_drawList.clear();
  instance.m_sprites.clear();
  const KeyNeighbours keys(m_colours);
  for (Particle* particle = instance.m_live; particle; particle = particle->next) {
    const float a = AgeOf(*particle);
    particle->state.colour = BlendKeys(m_colours, keys, a, colourFactor);
    const int32_t i = KeySlot(a);
    // The place within the slot, 0 to 1: age 0.325 is slot 6 with fraction 0.5, halfway from
    // m_sizes[6] to m_sizes[7]. The last slot keeps its size to the end.
    const float fraction = (a - static_cast<float>(i) * kKeyStep) * kParticleKeys;
    float size = m_sizes[i];
    if (i + 1 < kParticleKeys && fraction != 0.0f) size = m_sizes[i] + fraction * (m_sizes[i + 1] - m_sizes[i]);
    particle->state.size = size * m_scaleParts;
    particle->keyed = 1;
    instance.m_drawList.push_back(particle);
    const ParticleState& drawn = particle->state;
    instance.m_sprites.push_back(ParticleSprite{drawn.position, drawn.origin, drawn.size, drawn.colour});
  }
  // While the time is still 0 the next step restarts the instance, so a first step with dt 0 is
  // simply repeated.
  instance.m_time += dt;
  instance.m_spriteAngle += dt * m_spriteAngle;
  return 1;
}

// The node matrix is kept: the server has just copied the node's, and the particles born in
// the restarting step take their origin from it (an identity here put a whole burst at the
// world's origin).
void ParticleSystem::Restart(ParticleInstance& instance) {
  instance.m_emitterVelocity = CVector();
  instance.m_emitterAcceleration = CVector();
  instance.m_emitterOffset = CVector();
  instance.m_emitterAngle = CVector();
  instance.m_emitterAngularVelocity = CVector();
  instance.m_emitterAngularAcceleration = CVector();
  WriteIndexPattern(instance);
  instance.ReleaseAll();
  const float x = ParticleRandom::Between(m_point2.x, m_point2Max.x);
  const float y = ParticleRandom::Between(m_point2.y, m_point2Max.y);
  const float z = ParticleRandom::Between(m_point2.z, m_point2Max.z);
  instance.m_lineEnd = CVector(x, y, z);
  // Has to come before the cursor is placed below, which needs the length of the new list.
  if (m_enable) instance.BuildEmitterPoints(m_points, m_radius, m_point1, instance.m_lineEnd);
  instance.m_time = 0.0f;
  instance.m_emitterOffset += EvalCartesian(m_startOffset, 0.0f);
  if (instance.HasPointLists()) {
    const int32_t n = instance.m_meshes[0].pointCount;
    m_cursor = m_forv ? 0 : n - 1;
    m_cursorBackward = m_forv ? 0 : 1;
  }
  instance.m_startDelay = ParticleRandom::Between(m_phaseMax, m_timing.phase);
  for (const ParticlePointRotAttr& attr : m_pointRotAttrs) {
    // Set here because Step applies only accelerations to the emitter's spin.
    if (attr.workMode == PWM_VELOCITY && attr.emitterOn) instance.m_emitterAngularVelocity = EvalCartesian(attr.value, 0.0f);
  }
}

// Fills the index buffer for the whole pool at once: the pattern depends on the draw mode and not
// on the particle count, so a draw uses as much of it as it needs. Emitter meshes get buffers of
// their own, and models draw with m_meshIb.
void ParticleSystem::WriteIndexPattern(ParticleInstance& instance) {
  IRenderer* renderer = ItemRenderer();
  if (!renderer) return;
  if (m_trailType == PDM_EMITTER_MESH) {
    WriteMeshIndexes(*renderer, instance);
    return;
  }
  if (m_trailType == PDM_MODELS || instance.m_ib < 0) return;
  auto* indexes = static_cast<uint16_t*>(renderer->LockIb(instance.m_ib, 0, 0, 0));
  if (!indexes) return;
  for (uint32_t p = 0; p < static_cast<uint32_t>(kParticleCapacity); ++p) {
    // Vertex numbers have to fit 16 bits, which allows at most 16384 particles of four vertices.
    const auto base = static_cast<uint16_t>(4 * p);
    if (m_trailType == PDM_LINES) {
      indexes[2 * p] = static_cast<uint16_t>(2 * p);
      indexes[2 * p + 1] = static_cast<uint16_t>(2 * p + 1);
    } else if (m_trailType == PDM_STRIPS || m_trailType == PDM_CURTAINS) {
      for (uint16_t k = 0; k < 4; ++k) indexes[4 * p + k] = static_cast<uint16_t>(base + k);
    } else {
      const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
      // Two triangles sharing the diagonal from corner 0 to corner 2; particle 1 gets 4 5 6 and 6
      // 7 4.
      for (uint16_t k = 0; k < 6; ++k) indexes[6 * p + k] = static_cast<uint16_t>(base + quad[k]);
    }
  }
  renderer->UnlockIb(instance.m_ib);
}

// Makes one index buffer for each mesh with faces. A mesh that has had none keeps an invalid
// handle, which DrawEmitterMesh passes over.
void ParticleSystem::WriteMeshIndexes(IRenderer& renderer, ParticleInstance& instance) {
  const std::size_t meshes = instance.m_meshes.size();
  if (instance.m_meshIbs.size() != meshes) instance.m_meshIbs.assign(meshes, rend::INVALID_HANDLE);
  m_lockedMeshIndexes.assign(meshes, nullptr);
  // A valid first handle means that an earlier call has made the buffers, so repeated restarts do
  // not build them again.
  if (meshes == 0 || instance.m_meshIbs[0] != rend::INVALID_HANDLE) return;
  for (std::size_t m = 0; m < meshes; ++m) {
    const ParticleEmitterMesh& mesh = instance.m_meshes[m];
    rend::IbHandle& ib = instance.m_meshIbs[m];
    if (ib >= 0) renderer.ReleaseIb(ib);
    if (mesh.faceCount <= 0 || !mesh.faces) continue;
    ib = renderer.AddIb(3 * mesh.faceCount, false);
    m_lockedMeshIndexes[m] = renderer.LockIb(ib, 0, 3 * mesh.faceCount, 0);
    if (!m_lockedMeshIndexes[m]) continue;
    std::memcpy(m_lockedMeshIndexes[m], mesh.faces, sizeof(uint16_t) * 3 * static_cast<std::size_t>(mesh.faceCount));
    renderer.UnlockIb(ib);
  }
}
