#include "engine/app/ConsoleDrawHost.h"

#include "core/Console.h"
#include "core/ConsoleDraw.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/app/Codepage.h"
#include "engine/app/ConsoleCellCache.h"
#include "engine/app/ConsolePicture.h"
#include "engine/app/vokApplication.h"
#include "engine/ui/GfxServer.h"

namespace {

// Everything goes to the application object of the moment; without one nothing is drawn.
class ApplicationDraw final : public ConsoleDraw {
 public:
  IRenderer* GetRenderer() override {
    vokApplication* app = GetApplication();
    return app ? app->GetRenderer() : nullptr;
  }

  bool SelectGdiFont(const CStr& face, float size, int32_t flags, int32_t charSet) override {
    vokApplication* app = GetApplication();
    return app && app->SelectGdiFont(face, size, flags, charSet);
  }

  void DrawTexRect(float x0, float y0, float tu0, float tv0, float x1, float y1, float tu1, float tv1,
                   uint32_t colour) override {
    if (vokApplication* app = GetApplication()) app->DrawTexRect(x0, y0, tu0, tv0, x1, y1, tu1, tv1, colour);
  }

  // The application measures in UI units; the console places text in pixels.
  CVector2 MeasureText(const CStrW& text) override {
    vokApplication* app = GetApplication();
    CVector2 size;
    if (!app || !app->GetRenderer()) return size;
    const Font* font = CurrentFont();
    if (const CVector2* known = m_cells.FindSize(text, font)) return *known;
    app->MeasureText(text, size, -1, nullptr, nullptr, nullptr);
    app->GetRenderer()->RelToAbs(size.x, size.y);
    m_cells.StoreSize(text, font, size);
    return size;
  }

  // Inside a bracket the texts are recorded for the picture.
  void DrawText(float x, float y, uint32_t colour, const CStrW& text) override {
    if (m_inText) {
      m_picture.Record(x, y, colour, text);
      return;
    }
    if (vokApplication* app = GetApplication()) app->DrawText(x, y, colour, text, 0, -1);
  }

  // The console's characters come to the screen as a kept picture, or as one text batch: a
  // draw per glyph page, not per glyph. Inside a bracket, each character's conversion and
  // size are worked out once.
  void BeginText() override {
    m_cells.Open();
    m_picture.Begin();
    m_inText = true;
  }

  void MarkLiveTexts() override {
    if (m_inText) m_picture.MarkLive();
  }

  void EndText() override {
    m_inText = false;
    if (vokApplication* app = GetApplication()) m_picture.End(*app);
    m_cells.Close();
  }

  CStrW ToWide(const CStr& text) override {
    if (const CStrW* known = m_cells.FindWide(text)) return *known;
    CStrW wide;
    wide.FromCStr(text, GetEngineCodepage());
    m_cells.StoreWide(text, wide);
    return wide;
  }

  ConsolePicture& Picture() { return m_picture; }

 private:
  static const Font* CurrentFont() {
    GfxServer* gfx = GetGfxServer();
    return gfx ? gfx->GetCurrentFont() : nullptr;
  }

  ConsoleCellCache m_cells;
  ConsolePicture m_picture;
  bool m_inText = false;
};

ApplicationDraw g_draw;

}  // namespace

void InstallConsoleDrawHost(Kernel& kernel) {
  vokConsole* console = kernel.GetEngineCfg().m_console;
  if (console && !console->GetDrawHost()) console->SetDrawHost(&g_draw);
}

void RemoveConsoleDrawHost(Kernel& kernel) {
  g_draw.Picture().Release(GetApplication());
  vokConsole* console = kernel.GetEngineCfg().m_console;
  if (console && console->GetDrawHost() == &g_draw) console->SetDrawHost(nullptr);
}

void KeepConsolePicture(bool keep) { g_draw.Picture().SetEnabled(keep); }

void ForgetConsolePicture() { g_draw.Picture().Forget(); }

uint64_t ConsolePicturePaintings() { return g_draw.Picture().Paintings(); }
