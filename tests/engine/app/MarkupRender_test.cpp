// Markup text and the open console drawn headless through the real renderer plug-in, read
// back and compared with reference images under tests/data/ (see ReferenceImage.h for how
// to renew them).

#include <gtest/gtest.h>

#include "support/ReferenceImage.h"
#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/ui/GfxServer.h"
#include "support/AppHarness.h"

namespace {

using reference_images::Crop;
using reference_images::ExpectMatchesReference;
using testing_support::AppHarness;
using testing_support::TestImage;

// Rasterisation of the software renderer is exact; a little room for filtering.
constexpr int kMarkupTolerance = 8;

DrawContext Context(float width, const CRect& clip) { return DrawContext::Of(nullptr, CRect(width, 768.0f), clip); }

CStrW Wide(const char16_t* text) { return CStrW(text); }

// A page of the sample list font: colours, escapes, forced breaks and an empty line, word
// and character wrapping, and lines cut by their clip rectangle on every side.
void DrawPage(AppHarness& app) {
  IRenderer* renderer = app.GetRenderer();
  renderer->PushZbState(rend::ZB_OFF);
  const CRect page(0.0f, 0.0f, 512.0f, 280.0f);
  app.DrawMarkupText(CVector2(16.0f, 12.0f),
                     Wide(u"@ffffd040Markup text:@ffffffff colour codes, escapes #| #@ #$ ##, and words wrapped to "
                          u"the width of @ff80ff80the context|A forced break, then @ff8080ffa blue line||after an "
                          u"empty line."),
                     Context(300.0f, page), 2);
  app.DrawMarkupText(CVector2(340.0f, 12.0f), Wide(u"@ff80c0ffCharacters wrap anywhere in a word."),
                     Context(150.0f, page), 1);
  app.DrawMarkupText(CVector2(16.0f, 284.0f), Wide(u"@ffff8040Cut on the left and on the right"),
                     Context(512.0f, CRect(40.0f, 280.0f, 250.0f, 340.0f)), 0);
  app.DrawMarkupText(CVector2(16.0f, 312.0f), Wide(u"Cut at the top and @ff40ffffat the bottom"),
                     Context(512.0f, CRect(0.0f, 318.0f, 512.0f, 328.0f)), 0);
  renderer->PopZbState();
}

TEST(MarkupRenderTest, PageOfMarkupAndOpenConsoleMatchTheirReferences) {
  AppHarness app;
  ASSERT_TRUE(app.Started());
  GfxServer* gfx = GetGfxServer();
  ASSERT_NE(gfx, nullptr);
  ASSERT_TRUE(app.SelectListFont(CStr("Default"), 20.0f));

  const TestImage page = app.DrawScene([&] { DrawPage(app); }, 0xFF202830u);
  ExpectMatchesReference(Crop(page, 0, 0, 512, 340), "markup_page", kMarkupTolerance);

  // The console over a cleared screen: a few lines and a typed input line. Its banner (the
  // build time) stands right of the crop; the blinking cursor is skipped.
  vokConsole* console = g_Kernel->GetEngineCfg().m_console;
  ASSERT_NE(console, nullptr);
  console->Clear();
  console->Write("viskord console\n");
  console->Write("second line, with a tab:\tand more\n");
  console->Write("@ffff0000 is no markup here\n");
  for (const char ch : std::string("print(42)")) console->OnKey(ch);
  ASSERT_TRUE(console->Show(true));
  const TestImage open = app.DrawScene([&] { console->Draw(); }, 0xFF305030u);
  console->Show(false);
  ExpectMatchesReference(Crop(open, 0, 0, 512, 392), "console_open", kMarkupTolerance, {{96, 348, 24, 30}});
}

}  // namespace
