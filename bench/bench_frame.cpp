// One frame of the sample level from its level camera, at 800 x 600 on the real plug-ins
// headless: the whole frame, and each of its passes drawn alone (sky and depth guard, terrain,
// ground shadows, scene nodes, reflection, water, lens flares). Each run reports the draw
// calls and the render, stage and sampler states that reached the device per frame; the
// plain clear and present of an empty frame is the floor every figure stands on.

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <memory>

#include "brantor/TestHooks.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/scene/LensFlare.h"
#include "engine/scene/SceneClasses.h"
#include "engine/scene/SkyBox.h"
#include "engine/scene/ViewCamera.h"
#include "engine/scene/World.h"
#include "engine/scene/vokLevel.h"
#include "bench/HeadlessApp.h"
#include "bench/SampleFolder.h"

namespace {

using bench_support::Headless;
using bench_support::SampleFolder;

constexpr float kNear = 5.0f;

enum FramePart : int64_t {
  FRAME_EMPTY = 0,
  FRAME_WHOLE,
  FRAME_SKY,
  FRAME_TERRAIN,
  FRAME_SHADOWS,
  FRAME_NODES,
  FRAME_REFLECTION,
  FRAME_WATER,
  FRAME_FLARES,
};

const char* PartName(int64_t part) {
  static const char* const names[] = {"empty", "whole", "sky", "terrain", "shadows", "nodes", "reflection", "water",
                                      "flares"};
  return names[part];
}

SampleFolder& Folder() {
  static SampleFolder folder("viskord-bench-frame");
  return folder;
}

// The device layer's counters of the plug-in the application loaded.
d3d::TestControl* PluginControl() {
  void* library = dlopen(VISKORD_PLUGIN_DIR "/brantel.so", RTLD_NOW | RTLD_NOLOAD);
  if (!library) return nullptr;
  auto hooks = reinterpret_cast<BrantelTestHooksFunc>(dlsym(library, "brantelTestHooks"));
  dlclose(library);
  return hooks ? hooks()->control : nullptr;
}

uint64_t StatesSent(const d3d::CallCounters& c) { return c.renderStates + c.stageStates + c.samplerStates; }

// The application, the sample level loaded into a world and the level camera.
class SampleFrame {
 public:
  SampleFrame() {
    Folder();
    SupplySceneClasses();
    m_headless = std::make_unique<Headless>(Folder());
    vokApplication* app = m_headless->App();
    if (!app) return;
    m_renderer = app->GetRenderer();
    m_world = std::make_unique<World>(m_renderer);
    m_ready = m_world->Load(CStr("data\\maps\\greenvale.ssl"), m_camera, true) == 1;
    if (m_ready) m_world->Update();
  }
  ~SampleFrame() {
    if (m_world) m_world->Unload();
  }

  bool Ready() const { return m_ready; }

  // One presented frame holding the part; the whole frame's visibility runs first for every
  // part, so each pass sees what it sees in a real frame.
  void Draw(int64_t part) {
    IRenderer& r = *m_renderer;
    r.BeginScene();
    r.ClearViewport(static_cast<rend::ClearFlags>(rend::CLEAR_TARGET | rend::CLEAR_ZBUFFER), 0xFF000000u);
    const rend::Viewport viewport = r.GetViewport();
    const float aspect = static_cast<float>(viewport.Width) / static_cast<float>(viewport.Height);
    r.MatSetProj(m_camera.Projection(aspect, kNear, static_cast<float>(m_world->m_viewCells + 2) * 320.0f));
    r.MatSet(m_camera.ViewMatrix());
    if (part == FRAME_WHOLE) {
      m_world->Render();
    } else if (part != FRAME_EMPTY) {
      DrawPart(part);
    }
    r.EndScene();
    r.PresentScene();
  }

 private:
  void DrawPart(int64_t part) {
    World& world = *m_world;
    IRenderer& r = *m_renderer;
    world.UpdateVisibility(true);
    switch (part) {
      case FRAME_SKY:
        world.GetSky()->FillSkyBuffer(world.GetLevel()->m_skyColor, world.CellsPerSide());
        world.GetSky()->DrawSky(*world.GetLevel(), 1.0);
        world.GetSky()->DrawDepthGuard(world.m_viewCells, world.CellsPerSide());
        break;
      case FRAME_TERRAIN:
        r.SetCull(rend::CULL_CCW, false);
        r.SetZbState(rend::ZB_ON, false);
        world.DrawTerrain(false, false);
        break;
      case FRAME_SHADOWS:
        world.DrawGroundShadows();
        break;
      case FRAME_NODES:
        r.SetZbState(rend::ZB_ON, false);
        world.GetSceneGraph().CollectVisible(false, &world.GetFrustum());
        world.GetSceneGraph().RenderPass(0);
        break;
      case FRAME_REFLECTION:
        world.DrawReflection();
        break;
      case FRAME_WATER:
        r.SetCull(rend::CULL_NONE, false);
        r.PushZbState(rend::ZB_READONLY);
        world.DrawWater();
        r.PopZbState();
        break;
      default: {
        FlareFrame flare{r, *m_headless->App(), &world.GetTracer(), 1000};
        world.GetFlare().Draw(FLARE_KIND_FLARES | FLARE_OCCLUSION | FLARE_GLOW_AND_FLASH, world.GetSunPosition(0.0f),
                              1.0f, 1.0f, flare);
        break;
      }
    }
  }

  std::unique_ptr<Headless> m_headless;
  IRenderer* m_renderer = nullptr;
  std::unique_ptr<World> m_world;
  ViewCamera m_camera;
  bool m_ready = false;
};

void Frame(benchmark::State& state) {
  const int64_t part = state.range(0);
  state.SetLabel(PartName(part));
  SampleFrame frame;
  d3d::TestControl* control = PluginControl();
  if (!frame.Ready() || !control) {
    state.SkipWithError("the sample level or the plug-in's counters are not there");
    return;
  }
  frame.Draw(part);
  const d3d::CallCounters before = control->counters;
  for (auto _ : state) frame.Draw(part);
  const d3d::CallCounters after = control->counters;
  const double frames = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["draws/frame"] = static_cast<double>(after.draws - before.draws) / frames;
  state.counters["states/frame"] = static_cast<double>(StatesSent(after) - StatesSent(before)) / frames;
  state.counters["textures/frame"] = static_cast<double>(after.textures - before.textures) / frames;
}
BENCHMARK(Frame)->DenseRange(FRAME_EMPTY, FRAME_FLARES)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
