// The static-model server: building the static batch of the sample props (through the
// tests' recording renderer, so only the server's own copying and bookkeeping is timed), and
// drawing 1,000 placed props in one run, on the real renderer plug-in headless and on the
// recording renderer (what the server itself costs per draw).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/HeadlessApp.h"
#include "bench/SampleFolder.h"
#include "core/CMatrix.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "engine/app/DataServer.h"
#include "engine/app/vokApplication.h"
#include "engine/items/GSModel.h"
#include "engine/items/StaticModelsServer.h"
#include "support/FakeRenderer.h"
#include "support/NullApplication.h"
#include "support/Perspective.h"

namespace {

constexpr int kInstances = 1000;
constexpr const char* kList = "file:data\\models\\staticmodels.xml";
const char* const kProps[] = {"Rock", "Tree", "House", "Chest"};

using bench_support::Headless;
using bench_support::SampleFolder;

SampleFolder& Folder() {
  static SampleFolder folder("viskord-bench-static");
  return folder;
}

bool AddProps(StaticModelsServer& server) {
  for (const char* id : kProps) {
    if (server.AddItem(kList, id) < 0) return false;
  }
  return true;
}

// 1,000 places on a 40 by 25 grid, cycling through the props.
std::vector<CMatrix> Placements() {
  std::vector<CMatrix> worlds;
  for (int i = 0; i < kInstances; ++i) {
    worlds.push_back(CMatrix::Translation(static_cast<float>(i % 40) * 4.0f - 80.0f, static_cast<float>(i / 40) * 4.0f,
                                          0.0f));
  }
  return worlds;
}

void DrawAll(StaticModelsServer& server, const std::vector<CMatrix>& worlds) {
  const int count = server.GetItemCount();
  server.RenderItem(DS_BEGIN_BATCH, nullptr);
  for (int i = 0; i < kInstances; ++i) {
    StaticDrawRecord record{&worlds[static_cast<std::size_t>(i)], 1.0f, rend::CULL_CCW};
    server.RenderItem(i % count, &record);
  }
  server.RenderItem(DS_END_BATCH, nullptr);
}

// Every iteration adds one more prop, so the next RenderItem rebuilds the whole batch.
void BuildBatch(benchmark::State& state) {
  Folder();
  FakeRenderer renderer;
  renderer.RecordCalls(false);
  StaticModelsServer server(&renderer, nullptr);
  if (!AddProps(server)) {
    state.SkipWithError("the sample props did not load");
    return;
  }
  int vertices = 0;
  for (int item = 0; item < server.GetItemCount(); ++item) vertices += static_cast<int>(server.GetModel(item)->GetVertexCount());
  for (auto _ : state) {
    state.PauseTiming();
    server.Done();
    server.Init();
    AddProps(server);
    state.ResumeTiming();
    server.RenderItem(DS_PRECACHE, nullptr);
  }
  state.counters["vertices"] = vertices;
}
BENCHMARK(BuildBatch)->Unit(benchmark::kMicrosecond);

void DrawThousandFake(benchmark::State& state) {
  Folder();
  FakeRenderer renderer;
  StaticModelsServer server(&renderer, nullptr);
  if (!AddProps(server)) {
    state.SkipWithError("the sample props did not load");
    return;
  }
  const std::vector<CMatrix> worlds = Placements();
  server.RenderItem(DS_PRECACHE, nullptr);
  // Unrecorded, the renderer's calls cost next to nothing: what is timed is the server.
  renderer.RecordCalls(false);
  for (auto _ : state) DrawAll(server, worlds);
  state.SetItemsProcessed(state.iterations() * kInstances);
}
BENCHMARK(DrawThousandFake)->Unit(benchmark::kMicrosecond);

void DrawThousandReal(benchmark::State& state) {
  // The application on the real plug-ins, its own static-model server holding the props.
  Headless headless(Folder(), "data\\models\\servers.xml");
  vokApplication* app = headless.App();
  if (!app) {
    state.SkipWithError("the application did not start");
    return;
  }
  auto* server = static_cast<StaticModelsServer*>(app->GetServer(SERVER_STATIC_MODELS));
  IRenderer* renderer = app->GetRenderer();
  CMatrix view;
  view.LookAt(CVector(0.0f, -30.0f, 60.0f), CVector(0.0f, 50.0f, 0.0f), CVector(0.0f, 0.0f, 1.0f));
  const std::vector<CMatrix> worlds = Placements();
  for (auto _ : state) {
    renderer->BeginScene();
    renderer->ClearViewport(static_cast<rend::ClearFlags>(rend::CLEAR_TARGET | rend::CLEAR_ZBUFFER), 0xFF000000u);
    renderer->MatSetProj(testing_support::Perspective(0.785f, 4.0f / 3.0f, 1.0f, 500.0f));
    renderer->MatSet(view);
    DrawAll(*server, worlds);
    renderer->EndScene();
    renderer->PresentScene();
  }
  state.SetItemsProcessed(state.iterations() * kInstances);
}
BENCHMARK(DrawThousandReal)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
