// Markup text and the console, with the sample list font "Default" (20 pixels, two pages).
//
// - WrapAndDrawParagraphFake: wrapping and drawing a 4 KB paragraph into the quad batch of
//   an application on the tests' FakeRenderer: the engine's own CPU work, with the indexed
//   draws the text needs per page as a counter.
// - WrapParagraph: the wrapping alone (lines per page as a counter).
// - DrawParagraphReal: a whole scene with the paragraph on the real renderer plug-in
//   (SDL's offscreen driver, Mesa's software rasteriser), presented each time.
// - ConsoleFrame/0 and /1: one application frame with the console closed, and open over the
//   whole screen (800 by 600) showing 40 full lines: the console's cost is the difference.
// - ConsoleGlyphs/0 and /1: the characters of those 40 lines alone, one DrawText each at the
//   console's cells in a scene of their own: /0 draws every character at once (a draw call
//   each, as the console did), /1 gathers them in a text batch (as the console does now).
// The real-renderer cases run in one headless application, started like the game in a
// temporary copy of the sample data and shut down after the last case. The console cases
// give real time, which includes the rasteriser's own threads; their CPU column is the main
// thread alone, where the drawing calls run.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/SampleFolder.h"
#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "engine/app/ConsoleDrawHost.h"
#include "engine/app/vokApplication.h"
#include "engine/items/ApplicationItemServers.h"
#include "engine/ui/Font.h"
#include "engine/ui/FontManager.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/TCharDictionary.h"
#include "support/FakeRenderer.h"
#include "support/FakeScreen.h"
#include "support/FullScreen.h"
#include "support/NullApplication.h"

namespace {

constexpr size_t kParagraphBytes = 4096;

// About 4 KB of interface text: words, colour codes, escapes and a forced break now and then.
CStrW Paragraph() {
  const std::u16string sentence =
      u"The @ffffd040northern@ffffffff garrison reports #@ 12 riders on the ridge; supplies last "
      u"three days and the #| gate holds. ";
  std::u16string text;
  for (int i = 0; text.size() < kParagraphBytes / sizeof(char16_t); ++i) {
    text += sentence;
    if (i % 4 == 3) text += u"|";
  }
  text.resize(kParagraphBytes / sizeof(char16_t));
  return CStrW(text.c_str());
}

bool HeightIs20(const XmlNode* item) {
  const char* height = item->GetAttribute("height");
  return height && std::string(height) == "20";
}

// An application on the FakeRenderer whose current font is the sample "Default" 20.
struct FakeWorld : testing_support::FakeScreen {
  bool ready = false;

  FakeWorld() {
    // The sample fonts describe the characters of the sample dictionary as well.
    static const bool dictionary =
        GetCharDictionary().Load(CStr(VISKORD_SOURCE_DIR "/data/if/fonts/charDictionary.xml"));
    CStr error;
    ref_ptr<XmlDocument> fonts = ReadXmlFile(VISKORD_SOURCE_DIR "/data/if/fonts/fonts.xml", &error);
    if (!dictionary || !fonts) return;
    ref_ptr<XmlNode> item = fonts->CreateNode(XML_NONE, nullptr);
    if (!fonts->FirstChild(item.get(), "Fonts") || !item->FirstChild(item.get(), "Item")) return;
    while (!HeightIs20(item.get())) {
      if (!item->NextSibling(item.get(), "Item")) return;
    }
    auto font = std::make_unique<Font>(&fake);
    if (!font->CreateFromXml(item.get())) return;
    int32_t handle = gfx.GetFontManager()->AddFont(std::move(font));
    ready = gfx.SetFont(handle) != 0;
  }
};

void WrapAndDrawParagraphFake(benchmark::State& state) {
  FakeWorld world;
  if (!world.ready) {
    state.SkipWithError("the sample font did not load");
    return;
  }
  const CStrW text = Paragraph();
  for (auto _ : state) {
    world.fake.ClearCalls();
    world.app.DrawMarkupText(CVector2(8.0f, 8.0f), text, testing_support::FullScreen(), 2);
  }
  // Arguments of each draw: type, first vertex, vertex count, ...
  int quads = 0;
  for (const FakeRenderer::Call& call : world.fake.CallsNamed("DrawIndexedPrimitive")) {
    quads += std::stoi(call.args.substr(call.args.find(',', call.args.find(',') + 1) + 1)) / 4;
  }
  state.counters["draw_calls_per_page"] = world.fake.Count("DrawIndexedPrimitive");
  state.counters["glyph_quads_per_page"] = quads;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kParagraphBytes));
}

void WrapParagraph(benchmark::State& state) {
  FakeWorld world;
  if (!world.ready) {
    state.SkipWithError("the sample font did not load");
    return;
  }
  const CStrW text = Paragraph();
  std::vector<TextLine> lines;
  for (auto _ : state) {
    world.app.WrapMarkupText(lines, CVector2(8.0f, 8.0f), text, testing_support::FullScreen(), 2);
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["lines_per_page"] = static_cast<double>(lines.size());
}

// The game's side of the headless application: draws nothing of its own.
class HeadlessApp final : public testing_support::NullApplication {
 public:
  int RunFrame() { return Frame(); }
};

// The application started in a copy of the sample data, entered as the working folder.
class Headless {
 public:
  Headless() : m_folder("viskord-bench-text") {
    vokApplication::SetPluginFolder(VISKORD_PLUGIN_DIR);
    InstallItemServers();
    m_app = std::make_unique<HeadlessApp>();
    m_started =
        m_app->init(CStr("data\\config.cfg"), nullptr, CStr((m_folder.Root() / "ostragar.log").c_str()), CStr(""));
    if (m_started) m_app->SelectListFont(CStr("Default"), 20.0f);
  }
  ~Headless() {
    if (m_started) m_app->Shutdown();
    m_app.reset();
  }
  Headless(const Headless&) = delete;
  Headless& operator=(const Headless&) = delete;

  HeadlessApp* App() { return m_started ? m_app.get() : nullptr; }

 private:
  bench_support::SampleFolder m_folder;
  std::unique_ptr<HeadlessApp> m_app;
  bool m_started = false;
};

std::unique_ptr<Headless> g_headless;

HeadlessApp* Harness() {
  if (!g_headless) g_headless = std::make_unique<Headless>();
  return g_headless->App();
}

void DrawParagraphReal(benchmark::State& state) {
  HeadlessApp* app = Harness();
  if (!app) {
    state.SkipWithError("the application did not start");
    return;
  }
  IRenderer* renderer = app->GetRenderer();
  const CStrW text = Paragraph();
  for (auto _ : state) {
    renderer->BeginScene();
    renderer->ClearViewport(rend::CLEAR_TARGET, 0xFF000000u);
    app->DrawMarkupText(CVector2(8.0f, 8.0f), text, testing_support::FullScreen(), 2);
    renderer->EndScene();
    renderer->PresentScene();
  }
}

constexpr int kConsoleLines = 40;

// A log line of 77 characters: one row of the console at 800 by 600 (78 columns), unwrapped.
std::string ConsoleLine(int i) {
  return "[" + std::to_string(1000 + i) + "] garrison report: riders seen on the ridge, supplies for three days, ok";
}

// The console of the started application with 40 lines written, covering the whole screen
// so that it shows all of them; null when there is none.
vokConsole* FilledConsole() {
  vokConsole* console = g_Kernel->GetEngineCfg().m_console;
  if (!console) return nullptr;
  console->ExecuteLine("/conSize 1");
  console->Clear();
  for (int i = 0; i < kConsoleLines; ++i) console->Write((ConsoleLine(i) + "\n").c_str());
  return console;
}

// Arg 0: console closed; 1: open with 40 lines.
void ConsoleFrame(benchmark::State& state) {
  HeadlessApp* app = Harness();
  vokConsole* console = app ? FilledConsole() : nullptr;
  if (!console) {
    state.SkipWithError("the application did not start");
    return;
  }
  console->Show(state.range(0) != 0);
  // The software rasteriser compiles its shaders during the first frames of a new state.
  for (int i = 0; i < 3; ++i) app->RunFrame();
  const uint64_t paintings = ConsolePicturePaintings();
  for (auto _ : state) app->RunFrame();
  state.counters["paintings_per_frame"] = benchmark::Counter(static_cast<double>(ConsolePicturePaintings() - paintings),
                                                             benchmark::Counter::kAvgIterations);
  console->Show(false);
  console->ExecuteLine("/conSize 0.5");
}

// Each character of the 40 lines at the cell the console gives it (10 by 14 pixels from x 10,
// the newest line lowest).
struct PlacedChar {
  float x;
  float y;
  CStrW text;
};

std::vector<PlacedChar> ConsoleChars() {
  std::vector<PlacedChar> chars;
  for (int i = 0; i < kConsoleLines; ++i) {
    const std::string line = ConsoleLine(i);
    const auto y = static_cast<float>(600 - 3 * 14 - (kConsoleLines - 1 - i) * 14);
    for (size_t column = 0; column < line.size(); ++column) {
      if (line[column] == ' ') continue;
      const char16_t wide[2] = {static_cast<char16_t>(line[column]), 0};
      chars.push_back({static_cast<float>(10 + 10 * column + 2), y, CStrW(wide)});
    }
  }
  return chars;
}

void ConsoleGlyphs(benchmark::State& state) {
  HeadlessApp* app = Harness();
  if (!app) {
    state.SkipWithError("the application did not start");
    return;
  }
  const bool batched = state.range(0) != 0;
  IRenderer* renderer = app->GetRenderer();
  const std::vector<PlacedChar> chars = ConsoleChars();
  auto frame = [&] {
    renderer->BeginScene();
    renderer->ClearViewport(rend::CLEAR_TARGET, 0xFF000000u);
    renderer->PushZbState(rend::ZB_OFF);
    app->SelectGdiFont(CStr("Lucida Console"), 11.0f, 1, 0);
    if (batched) app->BeginTextBatch();
    for (const PlacedChar& c : chars) app->DrawText(c.x, c.y, 0xFFA0A0A0u, c.text, 0, -1);
    if (batched) app->EndTextBatch();
    renderer->PopZbState();
    renderer->EndScene();
    renderer->PresentScene();
  };
  for (int i = 0; i < 3; ++i) frame();
  for (auto _ : state) frame();
  state.counters["glyphs"] = static_cast<double>(chars.size());
}

}  // namespace

BENCHMARK(WrapAndDrawParagraphFake)->Unit(benchmark::kMillisecond);
BENCHMARK(WrapParagraph)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawParagraphReal)->Unit(benchmark::kMillisecond);
BENCHMARK(ConsoleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ConsoleGlyphs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  // Headless unless told otherwise, as the tests run.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // The application goes before the Kernel and the statics it uses.
  g_headless.reset();
  benchmark::Shutdown();
  return 0;
}
