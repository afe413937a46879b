// The terrain tile pass on the sample level at the level file's camera, with clampCells 2 and
// 32: on the tests' recording renderer (what the pass itself costs), against a plain loop that
// writes the same tiles' vertices, and on the real renderer plug-in headless (a frame holding
// the terrain pass alone). Each run reports the draw calls of one pass.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/CMatrix.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/scene/Frustum.h"
#include "engine/scene/Landscape.h"
#include "engine/scene/TerrainPass.h"
#include "engine/scene/vokLevel.h"
#include "engine/scene/TerrainTestSupport.h"
#include "support/FakeRenderer.h"
#include "support/Perspective.h"
#include "bench/HeadlessApp.h"
#include "bench/SampleFolder.h"

namespace {

using bench_support::Headless;
using bench_support::SampleFolder;
using terrain_tests::CellListSource;
using terrain_tests::HeldValue;

// Radians per degree, for the level camera's angles. The field of view below is already in
// radians.
constexpr float kDegrees = 3.14159265f / 180.0f;
constexpr float kFovY = 0.8f;
constexpr float kAspect = 4.0f / 3.0f;
// Used, like kFovY and kAspect, both for choosing the cells and for the real renderer's
// projection. Changing it in one place only would make the cell list disagree with the picture.
constexpr float kFar = 5000.0f;

// Some benchmarks call this only for its effect, so that the folder exists before the level is
// opened by its relative path.
SampleFolder& Folder() {
  static SampleFolder folder("viskord-bench-terrain");
  return folder;
}

// The sample level's terrain on a renderer, lit as the level says, with the scene cells the
// level file's camera (position, yaw and pitch in degrees) has in view.
class SampleTerrain {
 public:
  // Each failed load returns early and leaves m_pass null, which is what Ready reports. The order
  // matters: the level feeds the landscape, the loaded maps and the view feed the cell list, and
  // the pass is made last.
  explicit SampleTerrain(IRenderer* renderer) {
    LevelCamera camera;
    if (m_level.LoadLevel("data\\maps\\greenvale.ssl", camera) != 1) return;
    m_land = std::make_unique<Landscape>(renderer);
    m_land->SetLevel(&m_level);
    if (m_land->LoadMaps() != 1) return;
    const float yaw = camera.yaw * kDegrees, pitch = camera.pitch * kDegrees;
    const CVector eye(camera.x, camera.y, camera.z);
    // Unit view direction with z up: yaw 0 and pitch 0 look along +x, yaw 90 along +y. A pitch of
    // exactly 90 or -90 degrees would be parallel to the up vector passed to LookAt.
    const CVector look(std::cos(pitch) * std::cos(yaw), std::cos(pitch) * std::sin(yaw), std::sin(pitch));
    m_view.LookAt(eye, eye + look, CVector(0.0f, 0.0f, 1.0f));
    ListCellsInView(eye);
    m_source.ambient = m_level.m_lsColor;
    m_source.diffuse = m_level.m_lsDiffuse;
    m_source.textureFactor = m_level.m_lsTFactor;
    m_source.sun = CVector(-3000.0f, 3500.0f, 6000.0f);
    m_pass = std::make_unique<TerrainPass>(*m_land, m_source);
  }

  bool Ready() const { return m_pass != nullptr; }
  // Valid only once Ready has returned true, since it dereferences the pointer unchecked.
  TerrainPass& Pass() { return *m_pass; }
  Landscape& Land() { return *m_land; }
  const CMatrix& View() const { return m_view; }
  size_t Cells() const { return m_source.cells.size(); }
  // The tile layers one pass draws.
  int64_t Layers() {
    int64_t layers = 0;
    for (const auto& [cx, cy] : m_source.cells) {
      // A scene cell covers 4 by 4 tiles, so cell (2, 1) holds tiles 8 to 11 across and 4 to 7
      // down.
      for (int ty = 4 * cy; ty < 4 * cy + 4; ++ty) {
        for (int tx = 4 * cx; tx < 4 * cx + 4; ++tx) layers += m_land->GetTile(tx, ty)->layerCount;
      }
    }
    return layers;
  }

  // What the pass's vertex assembly comes down to, written plainly: 25 vertices for every layer
  // of every tile in view, one after the other.
  void WritePlain(std::vector<TerrainVertex>& out) {
    // The caller must size the output to at least Layers() * 25, because the writes below are not
    // bounds-checked.
    const Landscape& land = *m_land;
    const int stride = land.SamplesPerSide() + 1;
    size_t n = 0;
    for (const auto& [cx, cy] : m_source.cells) {
      for (int ty = 4 * cy; ty < 4 * cy + 4; ++ty) {
        for (int tx = 4 * cx; tx < 4 * cx + 4; ++tx) {
          const LandscapeTile& tile = *m_land->GetTile(tx, ty);
          // The layer number does not enter the vertex, so a tile with three layers writes the
          // same 25 vertices three times.
          for (int k = 0; k < tile.layerCount; ++k) {
            for (int j = 0; j < 5; ++j) {
              for (int i = 0; i < 5; ++i) {
                // A tile spans four sample steps and so has five samples a side, sharing its edges
                // with its neighbours: tile 2 ends at sample 12, where tile 3 begins. Samples are
                // 20 units apart, which makes a tile 80 units wide.
                const int a = 4 * tx + i, b = 4 * ty + j;
                const size_t index = static_cast<size_t>(a + b * stride);
                const CVector& normal = land.m_normals[index];
                // The mask keeps the rotation within the four coordinate tables, which are indexed
                // by row and then column. The same pair fills both texture coordinate sets of the
                // vertex.
                const float* uv = land.m_rotatedTexCoords[tile.rotation & 3][j][i];
                out[n++] = TerrainVertex{20.0f * static_cast<float>(a), 20.0f * static_cast<float>(b),
                                         land.m_heights[index], normal.x, normal.y, normal.z,
                                         land.m_colorMap[index], uv[0], uv[1], uv[0], uv[1]};
              }
            }
          }
        }
      }
    }
  }

 private:
  void ListCellsInView(const CVector& eye) {
    Frustum frustum;
    // The horizontal angle is taken as the vertical one times the aspect, about 1.07 radians.
    frustum.Build(eye, m_view, kFovY * kAspect, kFovY, Frustum::NEAR_DISTANCE, kFar);
    const int cells = m_land->CellsPerSide();
    for (int cy = 0; cy < cells; ++cy) {
      for (int cx = 0; cx < cells; ++cx) {
        const CellBounds& bounds = m_land->m_sceneCellBounds[static_cast<size_t>(cx + cy * cells)];
        // Smallest corner first, then the largest. Cell (3, 2) spans x 960 to 1280 and y 640 to
        // 960, with its height range taken from the cell's own bounds.
        const float box[6] = {320.0f * static_cast<float>(cx), 320.0f * static_cast<float>(cy), bounds.minHeight,
                              320.0f * static_cast<float>(cx + 1), 320.0f * static_cast<float>(cy + 1),
                              bounds.maxHeight};
        // Cells that are only partly in view are kept too; just those wholly outside are skipped.
        if (frustum.ClassifyBox(0, box, CVector()) != FRUSTUM_OUTSIDE) m_source.cells.emplace_back(cx, cy);
      }
    }
  }

  // Members are destroyed in reverse order, so the pass goes before the source and landscape it
  // was built from, and the landscape before its level.
  vokLevel m_level;
  std::unique_ptr<Landscape> m_land;
  CellListSource m_source;
  std::unique_ptr<TerrainPass> m_pass;
  CMatrix m_view;
};

void PassOnRecordingRenderer(benchmark::State& state) {
  Folder();
  // Set before the terrain is built, and given a name so that it lives until the function returns;
  // an unnamed temporary would end with this statement.
  HeldValue clamp(g_Kernel->GetEngineCfg().m_clampCells, static_cast<int32_t>(state.range(0)));
  FakeRenderer renderer;
  SampleTerrain terrain(&renderer);
  if (!terrain.Ready()) {
    state.SkipWithError("the sample level did not load");
    return;
  }
  // Discards the calls made while loading, so the single untimed pass that follows gives the draw
  // calls of exactly one pass.
  renderer.ClearCalls();
  terrain.Pass().DrawTerrain(false, false);
  state.counters["draw_calls"] = renderer.Count("DrawIndexedPrimitive");
  state.counters["cells"] = static_cast<double>(terrain.Cells());
  state.counters["tile_layers"] = static_cast<double>(terrain.Layers());
  // Unrecorded, the renderer's calls cost next to nothing: what is timed is the pass.
  renderer.RecordCalls(false);
  // Drops the vertices streamed by the counting pass, so the timed loop starts empty.
  renderer.ClearVbWrites();
  for (auto _ : state) {
    terrain.Pass().DrawTerrain(false, false);
    // The vertex record must be emptied each time or it would keep growing, but that is the
    // recording renderer's work, so the clock is stopped for it.
    state.PauseTiming();
    renderer.ClearVbWrites();
    state.ResumeTiming();
  }
}
BENCHMARK(PassOnRecordingRenderer)->Arg(2)->Arg(32)->Unit(benchmark::kMicrosecond);

void PlainVertexWrites(benchmark::State& state) {
  Folder();
  // Needed only to construct the landscape; the timed loop never draws.
  FakeRenderer renderer;
  SampleTerrain terrain(&renderer);
  if (!terrain.Ready()) {
    state.SkipWithError("the sample level did not load");
    return;
  }
  // Sized once, 25 vertices per layer, so the loop measures the writes and no allocation.
  std::vector<TerrainVertex> vertices(static_cast<size_t>(terrain.Layers() * 25));
  for (auto _ : state) {
    terrain.WritePlain(vertices);
    benchmark::DoNotOptimize(vertices.data());
  }
  state.counters["tile_layers"] = static_cast<double>(terrain.Layers());
}
BENCHMARK(PlainVertexWrites)->Unit(benchmark::kMicrosecond);

void PassOnRealRenderer(benchmark::State& state) {
  HeldValue clamp(g_Kernel->GetEngineCfg().m_clampCells, static_cast<int32_t>(state.range(0)));
  Headless headless(Folder());
  vokApplication* app = headless.App();
  if (!app) {
    state.SkipWithError("the application did not start");
    return;
  }
  IRenderer* renderer = app->GetRenderer();
  // Declared after the application whose renderer it uses, so it is destroyed first.
  SampleTerrain terrain(renderer);
  if (!terrain.Ready()) {
    state.SkipWithError("the sample level did not load");
    return;
  }
  for (auto _ : state) {
    // The time covers the whole frame, including clearing, setting the matrices and presenting,
    // and not the terrain pass by itself.
    renderer->BeginScene();
    renderer->ClearViewport(static_cast<rend::ClearFlags>(rend::CLEAR_TARGET | rend::CLEAR_ZBUFFER), 0xFF000000u);
    renderer->MatSetProj(testing_support::Perspective(kFovY, kAspect, 10.0f, kFar));
    renderer->MatSet(terrain.View());
    renderer->SetZFunc(rend::CMP_LESSEQUAL, false);
    terrain.Pass().DrawTerrain(false, false);
    renderer->EndScene();
    renderer->PresentScene();
  }
  state.counters["cells"] = static_cast<double>(terrain.Cells());
}
BENCHMARK(PassOnRealRenderer)->Arg(2)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
