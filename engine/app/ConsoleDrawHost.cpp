#include "engine/app/ConsoleDrawHost.h"

#include "core/Console.h"
#include "core/ConsoleDraw.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/app/Codepage.h"
#include "engine/app/vokApplication.h"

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
    app->MeasureText(text, size, -1, nullptr, nullptr, nullptr);
    app->GetRenderer()->RelToAbs(size.x, size.y);
    return size;
  }

  void DrawText(float x, float y, uint32_t colour, const CStrW& text) override {
    if (vokApplication* app = GetApplication()) app->DrawText(x, y, colour, text, 0, -1);
  }

  CStrW ToWide(const CStr& text) override {
    CStrW wide;
    return wide.FromCStr(text, GetEngineCodepage());
  }
};

ApplicationDraw g_draw;

}  // namespace

void InstallConsoleDrawHost(Kernel& kernel) {
  vokConsole* console = kernel.GetEngineCfg().m_console;
  if (console && !console->GetDrawHost()) console->SetDrawHost(&g_draw);
}

void RemoveConsoleDrawHost(Kernel& kernel) {
  vokConsole* console = kernel.GetEngineCfg().m_console;
  if (console && console->GetDrawHost() == &g_draw) console->SetDrawHost(nullptr);
}
