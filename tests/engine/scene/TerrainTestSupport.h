#pragma once
// What the terrain tests share: a world side for the terrain pass with a fixed list of cells in
// view, a configuration value held for one test, and the draw calls of the terrain read back
// from the recording renderer with the vertices each one drew.

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/CVar.h"
#include "engine/scene/TerrainPass.h"
#include "support/FakeRenderer.h"

namespace terrain_tests {

class CellListSource final : public TerrainSource {
 public:
  uint32_t TerrainAmbient() override { return ambient; }
  uint32_t TerrainDiffuse() override { return diffuse; }
  float TerrainTextureFactor() override { return textureFactor; }
  CVector TerrainSunPosition() override { return sun; }
  int32_t TerrainViewCells() override { return viewCells; }
  void StartTerrainCells(int32_t ringLimit) override {
    ringLimits.push_back(ringLimit);
    m_next = 0;
  }
  bool NextTerrainCell(int32_t& cx, int32_t& cy) override {
    if (m_next >= cells.size()) return false;
    cx = cells[m_next].first;
    cy = cells[m_next].second;
    ++m_next;
    return true;
  }

  uint32_t ambient = 0xFF787C82u;
  uint32_t diffuse = 0xFFFFFAEEu;
  float textureFactor = 0.0f;
  CVector sun{-3000.0f, 3500.0f, 6000.0f};
  int32_t viewCells = 5;
  std::vector<std::pair<int32_t, int32_t>> cells;
  std::vector<int32_t> ringLimits;

 private:
  size_t m_next = 0;
};

// Sets an integer configuration variable and gives it its old text back at the end.
class HeldValue {
 public:
  HeldValue(CVar& var, int32_t value) : m_var(var), m_old(var.GetText()) { m_var.SetInt(value); }
  ~HeldValue() { m_var.SetValue(m_old.c_str()); }
  HeldValue(const HeldValue&) = delete;
  HeldValue& operator=(const HeldValue&) = delete;

 private:
  CVar& m_var;
  std::string m_old;
};

// One indexed draw of the recording renderer, with the textures bound at the time and the
// vertices of the lock before it.
struct Draw {
  int32_t texture0 = -1;
  int32_t texture1 = -1;
  unsigned vertexCount = 0;
  unsigned primitives = 0;
  int32_t baseVertex = 0;
  std::vector<uint8_t> bytes;

  template <typename Vertex>
  std::vector<Vertex> Vertices() const {
    std::vector<Vertex> vertices(bytes.size() / sizeof(Vertex));
    if (!vertices.empty()) std::memcpy(vertices.data(), bytes.data(), vertices.size() * sizeof(Vertex));
    return vertices;
  }
};

inline std::vector<int> ArgInts(const std::string& args) {
  std::vector<int> values;
  size_t from = 0;
  while (from <= args.size()) {
    const size_t comma = args.find(',', from);
    const std::string item = args.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    values.push_back(std::stoi(item));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return values;
}

// Every lock of the vertex buffer is followed by its draw, so the writes pair with the draws.
inline std::vector<Draw> Draws(const FakeRenderer& renderer) {
  std::vector<Draw> draws;
  int32_t bound[2] = {-1, -1};
  int32_t base = 0;
  const std::vector<FakeRenderer::VbWrite>& writes = renderer.VbWrites();
  for (const FakeRenderer::Call& call : renderer.Calls()) {
    if (call.name == "SetTexture") {
      const std::vector<int> args = ArgInts(call.args);
      if (args[0] < 2) bound[args[0]] = args[1];
    } else if (call.name == "SetIndices") {
      base = ArgInts(call.args)[1];
    } else if (call.name == "DrawIndexedPrimitive") {
      const std::vector<int> args = ArgInts(call.args);
      Draw draw;
      draw.texture0 = bound[0];
      draw.texture1 = bound[1];
      draw.vertexCount = static_cast<unsigned>(args[2]);
      draw.primitives = static_cast<unsigned>(args[4]);
      draw.baseVertex = base;
      if (draws.size() < writes.size()) draw.bytes = writes[draws.size()].bytes;
      draws.push_back(draw);
    }
  }
  return draws;
}

}  // namespace terrain_tests
