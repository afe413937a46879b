// The game view's camera update over a rolling landscape of 16 x 16 cells: one frame of the
// free camera with keys held (ground sampling of 11 x 11 points, the map clamp and the
// collision sphere's lift). Beside it the plain work: the same ground samples summed alone.

#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/scene/Landscape.h"
#include "engine/scene/SceneGraph.h"
#include "engine/scene/vokLevel.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/GameCamera.h"

namespace {

// Each benchmark builds its own LandscapeScene before its timed loop. That scene answers height
// and ray queries from one real Landscape and holds no nodes. The camera run carries its view from
// frame to frame, so each update starts where the last one ended, while the plain run calls the
// scene's height function directly.
constexpr int32_t kLevelCells = 16;

class LandscapeScene final : public ViewScene {
 public:
  LandscapeScene() {
    m_land.SetLevel(&m_level);
    m_land.AllocateMaps(kLevelCells);
    // The height array has s + 1 points per side, so both loops include s and a row is s + 1
    // entries long.
    const int32_t s = m_land.SamplesPerSide();
    for (int32_t y = 0; y <= s; ++y) {
      for (int32_t x = 0; x <= s; ++x) {
        // Heights lie between 60 - 50 = 10 and 60 + 50 = 110, so the view's start at 300 is above
        // all ground.
        m_land.m_heights[static_cast<size_t>(x + y * (s + 1))] =
            60.0f + 50.0f * std::sin(static_cast<float>(x) * 0.11f) * std::cos(static_cast<float>(y) * 0.07f);
      }
    }
  }
  CameraLevel Level() override {
    CameraLevel level;
    level.extent = kLevelCells * SceneGraph::CELL_UNITS;
    level.minSafeX = level.minSafeY = 100.0f;
    level.maxSafeX = level.maxSafeY = level.extent - 100.0f;
    level.waterLevel = -1000.0f;
    return level;
  }
  float TerrainHeight(float x, float y) override { return m_land.GetHeight(x, y, -1, true); }
  float GridHeight(int32_t column, int32_t row) override { return m_land.GetGridHeight(column, row); }
  bool TraceRay(const CVector& from, const CVector& to) override {
    // The caller's end point is const, so the trace gets a copy and anything it writes there is
    // dropped.
    CVector end = to;
    return m_land.TraceRay(from, end, false);
  }
  uint8_t FogOfWar(float, float) override { return 1; }
  bool Unproject(const CVector2&, CVector&) override { return false; }
  rend::Viewport Viewport() override { return {}; }
  Node* TraceLine(CVector&, const CVector&, const CVector&, const TraceClassSet&, int32_t, bool) override {
    return nullptr;
  }
  void SelectInRect(NodeSet&, const CVector2&, const CVector2&, const TraceClassSet&) override {}
  int32_t ServerId(const Node*) override { return -1; }
  bool IsLandscape(const Node*) override { return false; }
  Node* MakeSprite(const char*) override { return nullptr; }
  Node* FindNode(int32_t) override { return nullptr; }
  void AddNode(Node*, int32_t) override {}
  void MoveNode(Node*, const CVector&) override {}
  void RemoveNode(Node*) override {}

 private:
  // Declared before m_land, which is given its address, so it is destroyed after it.
  vokLevel m_level;
  Landscape m_land;
};

void BM_CameraUpdate(benchmark::State& state) {
  LandscapeScene scene;
  GameCamera camera;
  camera.flySpeed = 1.0f;
  ViewCamera view;
  view.SetPosition(CVector(2500.0f, 2500.0f, 300.0f));
  view.pitch = 0.4f;
  CameraKeys keys;
  keys.forward = true;
  keys.right = true;
  const CameraSettings settings;
  int32_t frame = 0;
  for (auto _ : state) {
    // Turning keeps the camera on new ground every frame.
    camera.look[0] = 0.01f;
    camera.Update(view, GS_GAME, scene, settings, keys, 0.02f);
    // Only the position goes back, after updates 2000, 4000 and so on; the view's direction is
    // left as it is.
    if (++frame % 2000 == 0) view.SetPosition(CVector(2500.0f, 2500.0f, 300.0f));
    benchmark::DoNotOptimize(view.z);
  }
}
BENCHMARK(BM_CameraUpdate);

void BM_GroundSamplesPlain(benchmark::State& state) {
  LandscapeScene scene;
  float x = 2500.0f;
  for (auto _ : state) {
    float sum = 0.0f;
    // The 121 points lie 10 apart and cover a 100 x 100 square centred on (x, 2500).
    for (int i = 0; i < 11; ++i) {
      for (int j = 0; j < 11; ++j) sum += scene.TerrainHeight(x - 50.0f + 10.0f * i, 2500.0f - 50.0f + 10.0f * j);
    }
    // x runs from 2500 to 3001 and then starts again, so the samples span 2450 to 3051.
    x = x > 3000.0f ? 2500.0f : x + 1.0f;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_GroundSamplesPlain);

}  // namespace

BENCHMARK_MAIN();
