// The scene grid's visible-node collection of one frame, for 100, 1,000 and 5,000 static
// models spread over a level of 16 x 16 cells and seen from a fixed camera:
// - Collection: SceneGraph::CollectVisible, as the frame runs it (the cells were flagged
//   before).
// - BackwardSearch: the same walk and tests, with a node's duplicate check done by searching
//   its class's list from the last entry back instead of by the collection mark: quadratic in
//   the listed nodes. Both list the same nodes.
// - PlainSpheres: the plain work without the grid: every node's sphere tested once against
//   the frustum.
// - FrameVisibility: the whole frame: ring table, cell flags and collection.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/scene/Frustum.h"
#include "engine/scene/NodeStaticModel.h"
#include "engine/scene/SceneClasses.h"
#include "engine/scene/SceneGraph.h"
#include "engine/scene/ViewCamera.h"
#include "support/FakeRenderer.h"

namespace {

constexpr int32_t kLevelSize = 16;
constexpr float kCell = SceneGraph::CELL_UNITS;

// A level of static models on a jittered grid, the camera over its south-west quarter looking
// north-east and down.
struct Scene {
  explicit Scene(int count) {
    RegisterSceneClasses();
    grid.SetLevelSize(kLevelSize);
    grid.SetRenderer(&renderer);
    grid.SetScreenRadius([eye = Eye()](const CVector& centre, float radius) {
      return 600.0f * radius / std::max((centre - eye).length(), 1.0f);
    });
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const float step = kLevelSize * kCell / static_cast<float>(side);
    for (int i = 0; i < count; ++i) {
      auto* node = new NodeStaticModel();
      grid.Root().AddChild(node);
      const float jitter = static_cast<float>((i * 7919) % 97) / 97.0f;
      node->m_origin = CVector((static_cast<float>(i % side) + jitter) * step,
                               (static_cast<float>(i / side) + 1.0f - jitter) * step, 0.0f);
      node->MarkTransformDirty(NODE_DIRTY_ORIGIN);
      node->UpdateTransform(false, true);
      node->m_groupBox.min = CVector(-30.0f, -30.0f, 0.0f);
      node->m_groupBox.max = CVector(30.0f, 30.0f, 60.0f);
      node->m_boundingRadius = 45.0f;
      node->m_boundsDirty = 0;
      grid.Add(node);
      nodes.push_back(node);
    }
    ViewCamera camera;
    const CVector eye = Eye();
    camera.x = eye.x;
    camera.y = eye.y;
    camera.z = eye.z;
    camera.yaw = 0.785f;
    camera.pitch = -0.35f;
    renderer.MatSet(camera.ViewMatrix());
    frustum.Build(eye, camera.ViewMatrix(), 1.3f, 1.0f, 5.0f, 13.0f * kCell);
    grid.CollectVisible(true, &frustum);
    grid.MarkVisibleCells(&frustum, SceneGraph::VIEW_BIT_NORMAL);
  }
  ~Scene() { grid.Clear(); }

  static CVector Eye() { return CVector(1200.0f, 1100.0f, 700.0f); }

  FakeRenderer renderer;
  SceneGraph grid;
  Frustum frustum;
  std::vector<Node*> nodes;
};

// The collection's walk and tests with the duplicate check by backward search.
int CollectWithBackwardSearch(Scene& scene, std::vector<Node*>& list) {
  list.clear();
  SceneGraph& grid = scene.grid;
  const int32_t layer = SceneGraph::LayerOf(*scene.nodes.front());
  grid.ResetRingCursor();
  int32_t x = 0;
  int32_t y = 0;
  int32_t ring = 0;
  bool flagged = false;
  const CVector eye = Scene::Eye();
  while (grid.NextVisibleCell(x, y, flagged, ring)) {
    if (!flagged) continue;
    for (Node* node : grid.NodesInCell(x, y, layer)) {
      if (list.size() >= SceneGraph::VISIBLE_LIST_LIMIT) return static_cast<int>(list.size());
      bool listed = false;
      for (auto it = list.rbegin(); it != list.rend() && !listed; ++it) listed = *it == node;
      if (listed) continue;
      const CVector centre = node->m_worldPos + CVector(0.0f, 0.0f, 30.0f);
      if (!scene.frustum.TestSphere(centre, 2.0f * node->m_boundingRadius)) continue;
      if (!scene.frustum.TestSphere(centre, node->m_boundingRadius)) continue;
      if (600.0f * node->m_boundingRadius / std::max((centre - eye).length(), 1.0f) < SceneGraph::MIN_SCREEN_RADIUS) {
        continue;
      }
      list.push_back(node);
    }
  }
  return static_cast<int>(list.size());
}

void Collection(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  const int32_t layer = SceneGraph::LayerOf(*scene.nodes.front());
  for (auto _ : state) {
    scene.grid.CollectVisible(false, &scene.frustum);
    benchmark::DoNotOptimize(scene.grid.GetVisibleCount(layer));
  }
  state.counters["listed"] = scene.grid.GetVisibleCount(layer);
}

void BackwardSearch(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  std::vector<Node*> list;
  list.reserve(SceneGraph::VISIBLE_LIST_SIZE);
  int listed = 0;
  for (auto _ : state) {
    listed = CollectWithBackwardSearch(scene, list);
    benchmark::DoNotOptimize(listed);
  }
  scene.grid.CollectVisible(false, &scene.frustum);
  const int32_t layer = SceneGraph::LayerOf(*scene.nodes.front());
  state.counters["listed"] = listed;
  if (listed != scene.grid.GetVisibleCount(layer)) state.SkipWithError("the two collections list different nodes");
}

void PlainSpheres(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  int inside = 0;
  for (auto _ : state) {
    inside = 0;
    for (const Node* node : scene.nodes) inside += scene.frustum.TestSphere(node->m_worldPos, node->m_boundingRadius);
    benchmark::DoNotOptimize(inside);
  }
  state.counters["inside"] = inside;
}

void FrameVisibility(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scene.grid.CollectVisible(true, &scene.frustum);
    scene.grid.MarkVisibleCells(&scene.frustum, SceneGraph::VIEW_BIT_NORMAL);
    scene.grid.CollectVisible(false, &scene.frustum);
  }
}

BENCHMARK(Collection)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BackwardSearch)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainSpheres)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameVisibility)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
