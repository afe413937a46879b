#pragma once
// The renderer benchmark's geometry: the full-screen quad of the fill-rate tests and the tube
// of the transform-and-lighting tests, made in memory.

#include <cstdint>
#include <vector>

#include "core/CMatrix.h"
#include "engine/app/Vertex2D.h"

// rend::VT_PNT: position, normal, one texture coordinate; 32 bytes.
struct LitVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(LitVertex) == 32, "the benchmark's vertices are 32 bytes");

namespace benchmark_scene {

inline constexpr int32_t kRings = 1201;
inline constexpr int32_t kRingVertices = 6;
inline constexpr int32_t kVertexCount = kRings * kRingVertices;  // 7206
inline constexpr int32_t kStripIndices = 13201;
inline constexpr int32_t kTriangleCount = kStripIndices - 2;  // 13199
inline constexpr int32_t kListIndices = kTriangleCount * 3;   // 39597

// The quad that covers the viewport under Projection(): four corners, drawn as a strip.
void FillQuad(WorldVertex* out);
// The tube: rings of six vertices along x.
std::vector<LitVertex> TubeVertices();
// The serpentine strip over the tube's rings, turned into a triangle list.
std::vector<uint16_t> TubeTriangles();
// Looking from the origin down -z, y up.
CMatrix View();
// x and y from -500..500 to -1..1, z from -1000..1000 to 0..1.
CMatrix Projection();

}  // namespace benchmark_scene
