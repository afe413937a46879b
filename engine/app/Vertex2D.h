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

// A screen rectangle from (x0, y0) to (x1, y1) as the four vertices of a batch quad, in the
// order top-left, top-right, bottom-right, bottom-left, with the texture coordinates of the
// top-left (u0, v0) and bottom-right (u1, v1) corners.
inline void WriteScreenQuad(ScreenVertex* v, float x0, float y0, float x1, float y1, float z, float rhw,
                            uint32_t colour, float u0, float v0, float u1, float v1) {
  v[0] = ScreenVertex{x0, y0, z, rhw, colour, u0, v0};
  v[1] = ScreenVertex{x1, y0, z, rhw, colour, u1, v0};
  v[2] = ScreenVertex{x1, y1, z, rhw, colour, u1, v1};
  v[3] = ScreenVertex{x0, y1, z, rhw, colour, u0, v1};
}

static_assert(sizeof(ScreenVertex) == 28, "screen vertices are 28 bytes");
static_assert(sizeof(WorldVertex) == 24, "world vertices are 24 bytes");
static_assert(sizeof(LineVertex) == 16, "line vertices are 16 bytes");
