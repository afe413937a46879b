#pragma once
// The three vertex layouts of the application's 2D drawing, as the renderer's stream buffers
// hold them: tightly packed 32-bit little-endian fields, colours ARGB.

#include <cstdint>

#include "core/IRenderer.h"

// rend::VT_TRANSFORMED: a screen position in pixels with its reciprocal w.
struct ScreenVertex {
  float x;
  float y;
  float z;
  float rhw;
  uint32_t colour;
  float u;
  float v;
};

// rend::VT_PCT: a world position.
struct WorldVertex {
  float x;
  float y;
  float z;
  uint32_t colour;
  float u;
  float v;
};

// rend::VT_PC: a world position without texture coordinates, for lines.
struct LineVertex {
  float x;
  float y;
  float z;
  uint32_t colour;
};

static_assert(sizeof(ScreenVertex) == 28, "screen vertices are 28 bytes");
static_assert(sizeof(WorldVertex) == 24, "world vertices are 24 bytes");
static_assert(sizeof(LineVertex) == 16, "line vertices are 16 bytes");
