#pragma once
// What the item servers reach outside themselves, for tests: a host on a FakeRenderer that
// records the 3D lines drawn (with the world matrix of the moment), and a ground with a
// settable plane that records what is laid onto it. Each installs itself while it lives.

#include <cstdint>
#include <string>
#include <vector>

#include "core/CMatrix.h"
#include "core/CVector.h"
#include "engine/items/ItemServerHost.h"
#include "engine/scene/SceneGround.h"
#include "support/FakeRenderer.h"

class ItemTestHost final : public ItemServerHost {
 public:
  struct Line {
    CVector from;
    CVector to;
    uint32_t colour = 0;
    CMatrix world;  // the renderer's matrix when the line was drawn
  };

  ItemTestHost() { SetItemServerHost(this); }
  ~ItemTestHost() override { SetItemServerHost(nullptr); }
  ItemTestHost(const ItemTestHost&) = delete;
  ItemTestHost& operator=(const ItemTestHost&) = delete;

  IRenderer* GetRenderer() override { return &m_renderer; }
  uint32_t AddProfiler(const CStr& name) override {
    m_profilers.push_back(name.c_str());
    return kNoProfiler;
  }
  Profiler* GetProfiler(uint32_t) override { return nullptr; }
  void DrawLine3D(const CVector& from, const CVector& to, uint32_t colour) override {
    m_lines.push_back(Line{from, to, colour, m_renderer.MatGet()});
  }

  FakeRenderer m_renderer;
  std::vector<Line> m_lines;
  std::vector<std::string> m_profilers;
};

// Height = base + slopeX * x + slopeY * y.
class PlaneGround final : public SceneGround {
 public:
  struct Projection {
    uint32_t colour = 0;
    CVector centre;
    CVector scale;
    float angle = 0.0f;
  };
  struct Patch {
    float x = 0.0f;
    float y = 0.0f;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    uint32_t colour = 0;
    int32_t a = 0;
    int32_t b = 0;
  };

  explicit PlaneGround(float base = 0.0f, float slopeX = 0.0f, float slopeY = 0.0f)
      : m_base(base), m_slopeX(slopeX), m_slopeY(slopeY) {
    SetSceneGround(this);
  }
  ~PlaneGround() override { SetSceneGround(nullptr); }
  PlaneGround(const PlaneGround&) = delete;
  PlaneGround& operator=(const PlaneGround&) = delete;

  float GetHeight(float x, float y) override { return m_base + m_slopeX * x + m_slopeY * y; }
  void DrawProjectedTexture(uint32_t colour, const CVector& centre, const CVector& scale, float angle) override {
    m_projections.push_back(Projection{colour, centre, scale, angle});
  }
  void DrawTerrainPatch(float x, float y, float halfWidth, float halfHeight, uint32_t colour, int32_t a,
                        int32_t b) override {
    m_patches.push_back(Patch{x, y, halfWidth, halfHeight, colour, a, b});
  }

  std::vector<Projection> m_projections;
  std::vector<Patch> m_patches;

 private:
  float m_base;
  float m_slopeX;
  float m_slopeY;
};

// "Name" "args" pairs of the fake's calls, as one text per call, for comparing sequences.
inline std::vector<std::string> CallTexts(const FakeRenderer& renderer) {
  std::vector<std::string> texts;
  for (const FakeRenderer::Call& call : renderer.Calls()) {
    texts.push_back(call.args.empty() ? call.name : call.name + " " + call.args);
  }
  return texts;
}
