// The map views and the message log on the real plug-ins, headless, in a copy of the sample
// data: the minimap's unit drawing with 2,000 units and 40 own troops (a quarter of the
// units the player's, the others spread over the map so that some are seen), beside the
// sight test alone; and the log's new line with 10,000 lines added before, beside putting a
// 10,000-line text into the log's text box as a log without a bound would each line.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/HeadlessApp.h"
#include "bench/MapBenchWorld.h"
#include "viskor/ui_game/WindowFakes.h"
#include "bench/SampleFolder.h"
#include "engine/ui/TextBoxWnd.h"
#include "viskor/client/GameWindowList.h"
#include "viskor/ui_game/FadingMsgList.h"
#include "viskor/ui_game/IconTable.h"
#include "viskor/ui_game/LogMenu.h"
#include "viskor/ui_game/MapViews.h"

namespace {

constexpr int kUnits = 2000;
constexpr int kOwnTroops = 40;
constexpr int kLogLines = 10000;

ui_game_tests::FakeMapWorld MakeWorld() { return bench_support::MakeMapBenchWorld(kUnits, kOwnTroops); }

struct Bench {
  Bench() : folder("viskord-bench-mapwindows"), headless(folder) {}
  bench_support::SampleFolder folder;
  bench_support::Headless headless;
};

std::unique_ptr<Bench> g_bench;

vokApplication* App() {
  if (!g_bench) g_bench = std::make_unique<Bench>();
  return g_bench->headless.App();
}

void MinimapDrawUnits(benchmark::State& state) {
  vokApplication* app = App();
  if (!app) {
    state.SkipWithError("the application did not start");
    return;
  }
  IRenderer* renderer = app->GetRenderer();
  IconTable icons(*renderer);
  ui_game_tests::FakeMapWorld world = MakeWorld();
  GameWindowList windows(*app);
  MinimapWnd minimap(world, &icons, windows);
  minimap.Init();
  minimap.UpdateCamera();
  renderer->BeginScene();
  for (auto _ : state) minimap.DrawUnits();
  renderer->EndScene();
  windows.HideGameWnd(&minimap);
}

// The sight test of every unit, drawing nothing.
void SightTestPlain(benchmark::State& state) {
  const ui_game_tests::FakeMapWorld world = MakeWorld();
  for (auto _ : state) {
    int seen = 0;
    for (const MapUnit& unit : world.units) {
      if (unit.belong == 1) {
        ++seen;
        continue;
      }
      for (const MapSight& troop : world.ownTroops) {
        const float dx = unit.position.x - troop.position.x;
        const float dy = unit.position.y - troop.position.y;
        if (dx * dx + dy * dy <= 150.0f * 150.0f) {
          ++seen;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(seen);
  }
}

std::u16string Line(int i) { return u"Line " + std::u16string(CStrW(i).c_str()) + u": riders seen on the ridge"; }

void LogAddLine(benchmark::State& state) {
  vokApplication* app = App();
  if (!app) {
    state.SkipWithError("the application did not start");
    return;
  }
  ui_game_tests::FadingSettings settings;
  GameWindowList windows(*app);
  ui_game_tests::NullLogHost host;
  FadingMsgList fading(windows, settings.show, settings.fade, settings.count);
  LogMenu log(CStr(LogMenu::kDialogFile), windows, host, &fading);
  for (int i = 0; i < kLogLines; ++i) log.AddLine(CStrW(Line(i).c_str()));
  int next = kLogLines;
  for (auto _ : state) log.AddLine(CStrW(Line(next++).c_str()));
  state.counters["lines_kept"] = log.LineCount();
  fading.RemoveAll();
  windows.HideGameWnd(&log);
}

// What each line of a log without a bound costs at 10,000 lines: the whole text laid out anew.
void UnboundedLogTextPlain(benchmark::State& state) {
  if (!App()) {
    state.SkipWithError("the application did not start");
    return;
  }
  std::u16string text;
  for (int i = 0; i < kLogLines; ++i) text += u"|@ffffffff-" + Line(i);
  TextBoxWnd box;
  box.Create(CRect(6.0f, 38.0f, 394.0f, 226.0f), 0);
  const CStrW caption(text.c_str());
  for (auto _ : state) {
    box.SetCaption(caption);
    box.SetScrollPercent(100);
  }
}

}  // namespace

BENCHMARK(MinimapDrawUnits)->Unit(benchmark::kMicrosecond);
BENCHMARK(SightTestPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(LogAddLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(UnboundedLogTextPlain)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  g_bench.reset();
  benchmark::Shutdown();
  return 0;
}
