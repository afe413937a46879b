#pragma once
// LensFlare: the sun of a level drawn as a screen-space sprite and, while it is in view and
// not hidden by terrain or models, a chain of six coloured flares across the screen centre,
// a glow around it and a white flash over the screen, stronger the nearer the sun is to the
// centre of the view. The world's frame draws the disc right after the sky (kind 1) and the
// rest at the end of the frame (kind 14: flares, occlusion, glow and flash); the visibility
// fades in and out over 500 ms.

#include <cstdint>

#include "core/CVector.h"

class IRenderer;
class LineTracer;
class vokApplication;

// Bits of the kind of a Draw call; without them the kind selects the disc (1) or the flares.
inline constexpr int32_t FLARE_KIND_DISC = 1;
inline constexpr int32_t FLARE_KIND_FLARES = 2;
inline constexpr int32_t FLARE_OCCLUSION = 4;
inline constexpr int32_t FLARE_GLOW_AND_FLASH = 8;

// What one Draw call draws with. tracer null: nothing hides the sun. nowMs: the multimedia
// timer's milliseconds.
struct FlareFrame {
  IRenderer& renderer;
  vokApplication& app;
  LineTracer* tracer = nullptr;
  uint32_t nowMs = 0;
};

class LensFlare {
 public:
  void Reset();
  // sun: the sun as a point seen from the eye (the world's sun position); size is held to
  // 0.1 ... 1.0; intensity scales the flare colours. The triangles drawn (2 per sprite).
  int Draw(int32_t kind, const CVector& sun, float size, float intensity, FlareFrame& frame);

  // The sun's projected position in pixels, written by every Draw.
  float m_screenX = 0.0f;
  float m_screenY = 0.0f;
  // The sun's square of half-size s / 2 overlaps the viewport.
  uint8_t m_discOnScreen = 0;
  // Smoothed fraction of the sun that is not hidden, 0 to 1.
  float m_visibility = 0.0f;
  // Milliseconds of the last frame in which the visibility had reached its target.
  uint32_t m_timeStamp = 0;
  // The square of half-size 2 s overlaps the viewport.
  uint8_t m_glowOnScreen = 0;

 private:
  // 0 to 1 by 0.25: the share of four rays near the sun's screen point that hit nothing.
  float TraceVisibility(float s, FlareFrame& frame) const;
  void Smooth(float target, uint32_t nowMs);
  int DrawDisc(float s, float width, float height, FlareFrame& frame) const;
  int DrawFlares(int32_t kind, float s, float intensity, float width, float height, FlareFrame& frame);
};
