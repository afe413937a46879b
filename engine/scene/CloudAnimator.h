#pragma once
// CloudAnimator: the sky's cloud layer, a 256 x 256 render target made on the graphics card
// from three octaves of value noise (64, 128 and 256 texels per side). Each octave cross-fades
// between two noise textures over its own period and then draws fresh noise into the one it
// faded away from; every update combines the three cross-fades into the cloud texture, the
// two finer octaves sliding in opposite directions.
//
// The world makes one when it loads the level's environment, calls Update once a frame and
// Release before freeing it. Drawing goes through the application's renderer and its
// screen-quad helper; without an application or renderer every operation does nothing.

#include <cstdint>

#include "core/IRenderer.h"

class vokApplication;

class CloudAnimator {
 public:
  static constexpr int kOctaves = 3;
  static constexpr int kQuadVertices = 6;
  static constexpr int kCloudSide = 256;

  // A screen-space vertex of the octave quads (vertex type 4, 28 bytes).
  struct QuadVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
  };

  explicit CloudAnimator(vokApplication* application);
  CloudAnimator(const CloudAnimator&) = delete;
  CloudAnimator& operator=(const CloudAnimator&) = delete;

  // Makes the buffer and the eleven textures, the noise ones filled with noise of seeds 0
  // (fading in) and -1 (fading out); always 1.
  int Init();
  // Advances the animation by dt milliseconds of game time and redraws the cloud texture.
  void Update(int32_t dt);
  // Frees the device resources; every handle is -1 afterwards.
  void Release();

  // Fresh noise into the octave's fading-in texture, seeded by seed.
  void FillNoise(int32_t seed, int octave);
  // Each octave's target = fading-out noise x (255 - a) / 255 + fading-in noise x a / 255.
  void BlendOctave();
  // The three octave targets combined into the cloud texture.
  void Compose();

  // The texture the sky draws the cloud fan with.
  rend::TexHandle GetCloudTexture() const { return m_cloudTextureCopy; }
  rend::TexHandle GetNoiseA(int octave) const { return m_noiseA[octave]; }
  rend::TexHandle GetNoiseB(int octave) const { return m_noiseB[octave]; }
  rend::TexHandle GetOctaveTarget(int octave) const { return m_octaveTargets[octave]; }
  const QuadVertex* GetQuad(int octave) const { return m_quads[octave]; }
  int32_t GetElapsed(int octave) const { return m_elapsed[octave]; }
  int32_t GetRunningTime() const { return m_runningTime; }
  // The side of an octave's textures: 64, 128, 256.
  static int OctaveSide(int octave) { return kCloudSide >> (2 - octave); }
  // One noise texel: c is the row's running counter.
  static uint8_t NoiseTexel(int32_t c);

 private:
  void WriteQuads();
  void FillNoiseInto(rend::TexHandle texture, int32_t seed);
  void ReleaseTexture(rend::TexHandle& texture);

  vokApplication* m_application;
  IRenderer* m_renderer;
  rend::TexHandle m_noiseA[kOctaves] = {rend::INVALID_HANDLE, rend::INVALID_HANDLE, rend::INVALID_HANDLE};
  rend::TexHandle m_noiseB[kOctaves] = {rend::INVALID_HANDLE, rend::INVALID_HANDLE, rend::INVALID_HANDLE};
  rend::TexHandle m_octaveTargets[kOctaves] = {rend::INVALID_HANDLE, rend::INVALID_HANDLE, rend::INVALID_HANDLE};
  rend::TexHandle m_cloudTexture = rend::INVALID_HANDLE;
  rend::TexHandle m_cloudTextureCopy = rend::INVALID_HANDLE;
  float m_scrollSteps[kOctaves] = {};
  QuadVertex m_quads[kOctaves][kQuadVertices] = {};
  int32_t m_elapsed[kOctaves] = {};
  int32_t m_periods[kOctaves] = {};
  int32_t m_runningTime = 0;
  rend::VbHandle m_vb = rend::INVALID_HANDLE;
  int32_t m_startVertex = 0;
};
