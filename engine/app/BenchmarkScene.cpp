/*
 * Builds the vertices, indices and matrices of two test shapes in memory; nothing here draws or
 * keeps state. TubeVertices lays out the rings, and TubeStrip numbers a path through them, which
 * TubeTriangles unrolls into separate triangles. The index and vertex functions agree only through
 * kRings and kRingVertices: vertex j of ring i has index i * kRingVertices + j.
 */
#include "engine/app/BenchmarkScene.h"

#include <cmath>

namespace benchmark_scene {

namespace {

// ARGB.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// Each band adds 11 indices to the first one: 1 + 1200 * 11 = 13201. Even bands run up the columns
// and odd ones down, so a band's last index also starts the next: band 0 ends 5, 11 and band 1
// goes on 17, 10, 16.
std::vector<uint16_t> TubeStrip() {
  std::vector<uint16_t> strip;
  strip.reserve(kStripIndices);
  strip.push_back(0);
  for (int32_t band = 0; band < kRings - 1; ++band) {
    const int32_t ring = band * kRingVertices;
    const int32_t next = ring + kRingVertices;
    const bool even = band % 2 == 0;
    strip.push_back(static_cast<uint16_t>(even ? next : next + 5));
    for (int32_t j = 1; j <= 5; ++j) {
      const int32_t column = even ? j : 5 - j;
      strip.push_back(static_cast<uint16_t>(ring + column));
      strip.push_back(static_cast<uint16_t>(next + column));
    }
  }
  return strip;
}

}  // namespace

// out must have room for four vertices.
void FillQuad(WorldVertex* out) {
  out[0] = WorldVertex{-500, -500, 0, Argb(127, 0, 0, 255), 0, 0};
  out[1] = WorldVertex{500, -500, 0, Argb(127, 0, 255, 0), 1, 0};
  out[2] = WorldVertex{-500, 500, 0, Argb(127, 255, 0, 255), 0, 1};
  out[3] = WorldVertex{500, 500, 0, Argb(127, 255, 0, 0), 1, 1};
}

std::vector<LitVertex> TubeVertices() {
  std::vector<LitVertex> vertices;
  vertices.reserve(kVertexCount);
  for (int32_t i = 0; i < kRings; ++i) {
    // The step is about pi / 20, so 40 rings make a turn and the 1201 rings make 30. A ring's six
    // vertices share one angle and differ only in x and u.
    const float a = static_cast<float>(i) * 0.15707636f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    for (int32_t j = 0; j < kRingVertices; ++j) {
      const float x = static_cast<float>(j) * 0.008f + static_cast<float>(i) * 0.0027083333f - 1.625f;
      vertices.push_back(LitVertex{x, 0.05f * c, 0.05f * s, 0.0f, c, s, static_cast<float>(j) * 0.2f,
                                   static_cast<float>(i) * 0.00083333335f});
    }
  }
  return vertices;
}

// Triangle n of a strip is (s[n-2], s[n-1], s[n]) for even n and (s[n-1], s[n-2], s[n]) for
// odd n, so that every triangle keeps the winding of the first.
std::vector<uint16_t> TubeTriangles() {
  const std::vector<uint16_t> strip = TubeStrip();
  std::vector<uint16_t> list;
  list.reserve(kListIndices);
  for (size_t n = 2; n < strip.size(); ++n) {
    // The strip 0, 6, 1, 7 gives (0, 6, 1) for n = 2 and (1, 6, 7) for n = 3.
    const bool even = n % 2 == 0;
    list.push_back(even ? strip[n - 2] : strip[n - 1]);
    list.push_back(even ? strip[n - 1] : strip[n - 2]);
    list.push_back(strip[n]);
  }
  return list;
}

CMatrix View() {
  CMatrix view;
  view.LookAt(CVector(0, 0, 0), CVector(0, 0, -100), CVector(0, 1, 0));
  return view;
}

CMatrix Projection() {
  CMatrix projection;
  for (float& element : projection.m) element = 0.0f;
  projection.m[0] = 0.002f;
  projection.m[5] = 0.002f;
  // z = -1000 gives -0.5 + 0.5 = 0 and z = 1000 gives 0.5 + 0.5 = 1.
  projection.m[10] = 0.0005f;
  projection.m[14] = 0.5f;
  projection.m[15] = 1.0f;
  return projection;
}

}  // namespace benchmark_scene
