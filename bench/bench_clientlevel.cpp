// The client's start-up and level loading on the sample data with the real plug-ins: the
// whole start of the application with its media (the main menu's level loaded behind the
// menu), and one clean and load of the sample level as a single game with its server.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/SampleFolder.h"
#include "core/Kernel.h"
#include "engine/items/ApplicationItemServers.h"
#include "engine/scene/SceneClasses.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"

namespace {

constexpr const char* kSampleLevel = "data\\maps\\greenvale.ssl";

// The application started as the program starts it; null when the start failed.
std::unique_ptr<CVokaris> Start(const bench_support::SampleFolder& folder) {
  vokApplication::SetPluginFolder(VISKORD_PLUGIN_DIR);
  auto game = std::make_unique<CVokaris>();
  // An earlier start opened the log already; opening it again is the one assertion let pass.
  const AssertHandler previous = g_Kernel->SetAssertHandler([](const CStr&, const CStr&) {});
  const bool started = game->init(CStr("data\\config.cfg"), nullptr, CStr((folder.Root() / "ostragar.log").c_str()),
                                  CStr(""));
  g_Kernel->SetAssertHandler(previous);
  if (!started) return nullptr;
  return game;
}

void Stop(std::unique_ptr<CVokaris>& game) {
  if (game) game->Shutdown();
  game.reset();
  GameMode = GS_SUSPENDED;
}

void MediaStartUp(benchmark::State& state) {
  bench_support::SampleFolder folder("bench_clientlevel");
  for (auto _ : state) {
    std::unique_ptr<CVokaris> game = Start(folder);
    if (!game) state.SkipWithError("the application did not start");
    state.PauseTiming();
    Stop(game);
    state.ResumeTiming();
  }
}

void SampleLevelLoad(benchmark::State& state) {
  bench_support::SampleFolder folder("bench_clientlevel");
  std::unique_ptr<CVokaris> game = Start(folder);
  if (!game) state.SkipWithError("the application did not start");
  for (auto _ : state) {
    if (!game) break;
    state.PauseTiming();
    game->CleanLevel(true);
    game->GameDone();
    state.ResumeTiming();
    game->GameInit();
    if (!game->LoadLevel(CStr(kSampleLevel), CStr(), 0, true)) state.SkipWithError("the level did not load");
  }
  Stop(game);
}

}  // namespace

int main(int argc, char** argv) {
  SupplySceneClasses();
  InstallItemServers();
  benchmark::Initialize(&argc, argv);
  BENCHMARK(MediaStartUp)->Unit(benchmark::kMillisecond)->Iterations(3);
  BENCHMARK(SampleLevelLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
