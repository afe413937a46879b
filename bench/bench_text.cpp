// Markup text and the console, with the sample list font "Default" (20 pixels, two pages).
//
// - WrapAndDrawParagraphFake: wrapping and drawing a 4 KB paragraph into the quad batch of
//   an application on the tests' FakeRenderer: the engine's own CPU work, with the indexed
//   draws the text needs per page as a counter.
// - WrapParagraph: the wrapping alone (lines per page as a counter).
// - DrawParagraphReal: a whole scene with the paragraph on the real renderer plug-in
//   (SDL's offscreen driver, Mesa's software rasteriser), presented each time.
// - ConsoleFrame/0 and /1: one application frame with the console closed and open.
// The real-renderer cases run in one headless application, started like the game in a
// temporary copy of the sample data and shut down after the last case.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "engine/app/vokApplication.h"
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
  Headless() : m_root(std::filesystem::temp_directory_path() / "viskord-bench-text") {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::remove_all(m_root, error);
    fs::create_directories(m_root, error);
    fs::copy(fs::path(VISKORD_SOURCE_DIR) / "data", m_root / "data", fs::copy_options::recursive, error);
    m_previous = fs::current_path(error);
    fs::current_path(m_root, error);
    g_Kernel->GetFileSystem()->Reset("data\\datasources.txt", true);
    vokApplication::SetPluginFolder(VISKORD_PLUGIN_DIR);
    m_app = std::make_unique<HeadlessApp>();
    m_started = m_app->init(CStr("data\\config.cfg"), nullptr, CStr((m_root / "ostragar.log").c_str()), CStr(""));
    if (m_started) m_app->SelectListFont(CStr("Default"), 20.0f);
  }
  ~Headless() {
    if (m_started) m_app->Shutdown();
    m_app.reset();
    std::error_code error;
    std::filesystem::current_path(m_previous, error);
    std::filesystem::remove_all(m_root, error);
  }
  Headless(const Headless&) = delete;
  Headless& operator=(const Headless&) = delete;

  HeadlessApp* App() { return m_started ? m_app.get() : nullptr; }

 private:
  std::filesystem::path m_root;
  std::filesystem::path m_previous;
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

// Arg 0: console closed; 1: open with a full panel of lines.
void ConsoleFrame(benchmark::State& state) {
  HeadlessApp* app = Harness();
  vokConsole* console = g_Kernel->GetEngineCfg().m_console;
  if (!app || !console) {
    state.SkipWithError("the application did not start");
    return;
  }
  console->Clear();
  for (int i = 0; i < 40; ++i) console->Write("garrison report: riders on the ridge, supplies for three days\n");
  console->Show(state.range(0) != 0);
  for (auto _ : state) app->RunFrame();
  console->Show(false);
}

}  // namespace

BENCHMARK(WrapAndDrawParagraphFake)->Unit(benchmark::kMillisecond);
BENCHMARK(WrapParagraph)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawParagraphReal)->Unit(benchmark::kMillisecond);
BENCHMARK(ConsoleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
