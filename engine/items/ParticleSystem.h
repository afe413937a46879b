#pragma once
// ParticleSystem: the definition of one particle effect, shared by every scene node that shows
// it. It says where particles appear, how long they live, which generators push, pull and spin
// them, how their colour and size follow their age and how they are drawn; it owns the renderer
// resources it names (a texture and, for model particles, a model's buffers). The moving state
// of each node is a ParticleInstance.
//
// A definition comes from a PS XML file (root "PSEditor", first child "PS") written by the
// effect editor, or from a record of the precompiled effects file (EffectsFile.h).

#include <cstdint>
#include <vector>

#include "core/CMatrix.h"
#include "core/CVector.h"
#include "core/IRenderer.h"
#include "core/stringvok.h"

class GSModel;
class XmlDocument;
struct ParticleInstance;
struct Particle;

// A value generator: random between Min and Max, or a function of the instance time.
struct ParticleRange {
  float min = 0.0f;
  float max = 0.0f;
  float frequency = 0.0f;  // radians per second: pi / period
  int32_t funcMode = 0;    // 0 random, otherwise periodic
};
static_assert(sizeof(ParticleRange) == 16);

// When an attribute record, or the system itself, emits; seconds.
struct EmissionTiming {
  float phase = 0.0f;
  float emitLength = 0.5f;
  float repeatPeriod = 4.0f;

  // Stores the triple as the files give it, held to phase >= 0, emitLength >= 0 and
  // repeatPeriod >= emitLength.
  void Set(float phaseIn, float emitLengthIn, float repeatPeriodIn);
  // Whether an attribute record with this timing acts at instance time t.
  bool IsActive(float t) const;
};

enum ParticleWorkMode : int32_t { PWM_VELOCITY = 0, PWM_ACCELERATION = 1 };
enum ParticleSystemMode : int32_t { PSM_CARTESIAN = 0, PSM_SPHERICAL = 1 };

struct ParticlePointAttr {
  ParticleRange strength;
  CStr name;
  CVector pos;
  EmissionTiming timing;
  int32_t timeMode = 0;
  int32_t workMode = PWM_ACCELERATION;
  uint8_t present = 0;
};

struct ParticlePointRotAttr {
  CStr name;
  ParticleRange value[3];
  EmissionTiming timing;
  int32_t timeMode = 0;
  int32_t workMode = PWM_ACCELERATION;
  uint8_t present = 0;
  uint8_t emitterOn = 0;
};

struct ParticleSpaceAttr {
  CStr name;
  uint8_t present = 0;
  uint8_t emitterOn = 0;
  EmissionTiming timing;
  int32_t timeMode = 0;
  ParticleRange value[3];
  int32_t workMode = PWM_ACCELERATION;
  int32_t systemMode = PSM_CARTESIAN;
};

// Draw modes (the definition's TrailType).
enum ParticleDrawMode : int32_t {
  PDM_FACING_QUADS = 0,
  PDM_FLAT_QUADS = 1,
  PDM_STRIPS = 2,
  PDM_TRAILS = 3,
  PDM_CURTAINS = 4,
  PDM_RIBBON = 7,
  PDM_EMITTER_MESH = 10,
  PDM_GROUND_DECALS = 11,
  PDM_LINES = 12,
  PDM_MODELS = 13,
};

enum ParticleBlend : int32_t { PB_ADD = 0, PB_ALPHA_TEST = 1, PB_SOFT_ADD = 2 };

inline constexpr int32_t kParticleKeys = 20;
inline constexpr int32_t kParticleAttrs = 3;
inline constexpr int32_t kParticleCapacity = 200;
inline constexpr int32_t kParticleMaxTrailLen = 14;
// Emitter point lists hold at least one point and at most this many.
inline constexpr int32_t kParticleMaxPoints = 4096;
// A colour key slot with every bit set holds no key.
inline constexpr uint32_t kParticleNoKey = 0xFFFFFFFFu;
// The exact single-precision 0.1 that selects burst emission.
inline constexpr float kParticleBurstLength = 0.1f;

class ParticleSystem {
 public:
  ParticleSystem();
  ~ParticleSystem();
  ParticleSystem(const ParticleSystem&) = delete;
  ParticleSystem& operator=(const ParticleSystem&) = delete;

  // 1 when the PS file was read; 0 with "Error: PS: ..." in the log, the fields unchanged.
  int Load(const char* path);
  // Reads the PS element of a parsed document; what Load does after parsing. The path only
  // names the model folder of PartsModel.
  void Parse(XmlDocument& document);
  // Releases the texture, the model and its buffers; the definition can then be freed.
  void Clear();

  // Texture and model by name, as both loading paths set them (the renderer's if there is one).
  void SetTexture(const CStr& name);
  void SetPartsModel(const CStr& name);

  // ---- Simulation (ParticleStep.cpp) ----
  // Advances the instance by dt seconds; 1.
  int Step(ParticleInstance& instance, float dt, float colourFactor);
  void Restart(ParticleInstance& instance);
  // The colour of the keys at the age fraction a in 0..1, byte by byte between the nearest keys.
  uint32_t KeyColour(float a, float colourFactor) const;

  // ---- Drawing (ParticleDraw.cpp) ----
  void Draw(const CMatrix& world, ParticleInstance& instance);

  std::vector<void*> m_lockedMeshIndexes;
  uint8_t m_enable = 1;
  uint8_t m_weather = 0;
  int32_t m_trailType = 0;
  int32_t m_spareInt = 0;
  float m_radius = 5.0f;
  int32_t m_points = 20;
  CVector m_point1;
  CVector m_point2;
  CVector m_point2Max;
  CStr m_name;
  uint8_t m_loaded = 0;
  CMatrix m_nodeMatrix;
  uint32_t m_colours[kParticleKeys];
  float m_sizes[kParticleKeys];
  int32_t m_blendMode = PB_SOFT_ADD;
  int32_t m_trailLen = 15;
  uint8_t m_forv = 1;
  uint8_t m_back = 1;
  uint8_t m_cursorBackward = 0;
  uint8_t m_spareByte = 0;
  uint8_t m_orient = 0;
  float m_scaleParts = 1.0f;
  uint8_t m_updateXForm = 0;
  GSModel* m_mesh = nullptr;
  CStr m_partsModelName;
  rend::VbHandle m_meshVb = rend::INVALID_HANDLE;
  rend::IbHandle m_meshIb = rend::INVALID_HANDLE;
  float m_spriteAngle = 0.0f;
  float m_texTiling = 0.0f;
  rend::TexHandle m_texture = rend::INVALID_HANDLE;
  CStr m_textureName;
  float m_emitAtPeriod = 10.0f;
  EmissionTiming m_timing{0.0f, 1.0f, 1.0f};
  int32_t m_maxParticles = 0;
  float m_ageMin = 0.0f;
  float m_ageMax = 0.0f;
  float m_resetTime = 0.0f;
  uint8_t m_localStop = 0;
  float m_stopTime = 0.0f;
  float m_phaseMax = 0.0f;
  ParticleRange m_spawn[3];
  int32_t m_spawnType = PSM_SPHERICAL;
  ParticleRange m_startOffset[3];
  ParticlePointAttr m_pointAttrs[kParticleAttrs];
  ParticlePointRotAttr m_pointRotAttrs[kParticleAttrs];
  ParticleSpaceAttr m_spaceAttrs[kParticleAttrs];
  int32_t m_cursor = 0;

 private:
  void ReleaseMesh();
  // The instance's index pattern for the draw mode (ParticleStep.cpp).
  void WriteIndexPattern(ParticleInstance& instance);
  void WriteMeshIndexes(IRenderer& renderer, ParticleInstance& instance);
  // The draw modes (ParticleDraw.cpp).
  void DrawQuads(IRenderer& renderer, const ParticleInstance& instance, const CVector corners[4]);
  void DrawStrips(IRenderer& renderer, ParticleInstance& instance);
  void DrawEmitterMesh(IRenderer& renderer, ParticleInstance& instance);
  void DrawModels(IRenderer& renderer, const ParticleInstance& instance);
  void DrawLines(IRenderer& renderer, const ParticleInstance& instance);
  void DrawTrails(const CMatrix& world, const ParticleInstance& instance, const CVector& eye);
  void DrawRibbon(const CMatrix& world, const ParticleInstance& instance, const CVector& eye);
  // Where a particle is drawn: its position, plus its origin unless the node matrix is on
  // the stack.
  // Inline: the quad writers ask it for every particle.
  CVector DrawPosition(const CVector& position, const CVector& origin) const {
    return m_updateXForm ? position : position + origin;
  }
  // Its position in the world for the quad batch, which draws in world space.
  CVector WorldPoint(const CMatrix& world, const Particle& particle) const;
};

// Adds one quad from A to B to the application's world quad batch, as wide as the two widths
// across the view from the eye. A continued segment starts with the side the previous one
// ended with, so that the quads of one trail join.
void DrawTrailSegment(const CVector& originA, const CVector& originB, const CVector& a, const CVector& b, float widthA,
                      float widthB, uint32_t colourA, uint32_t colourB, const CVector& eye, float uA, float vA, float uB,
                      float vB, bool continued);
