// vokConsole's drawing: the open panel with its lines and input line, and the overlay of the
// newest lines while the console is closed. Everything goes through the application's
// drawing seam; text is drawn one character per fixed-width cell, all of a frame's texts in
// one text bracket so that the host can draw them together.

#include <algorithm>
#include <cstring>

#include "core/CVar.h"
#include "core/Console.h"
#include "core/ConsoleDraw.h"
#include "core/IRenderer.h"
#include "core/Kernel.h"
#include "core/Timer.h"

namespace {

// The console shows the build of its own source unit.
constexpr const char* kBanner = "Ostragar release build v1.2 (" __DATE__ " " __TIME__ ")";
constexpr const char* kFontFace = "Lucida Console";
constexpr float kFontSize = 11.0f;
constexpr int32_t kFontFlags = 1;

constexpr uint32_t kBackgroundColour = 0xA0000000u;
constexpr uint32_t kEdgeColour = 0x70FFFFFFu;
constexpr uint32_t kBannerColour = 0xFFA8D6FDu;
constexpr uint32_t kLineColour = 0xFFA0A0A0u;
constexpr uint32_t kInputColour = 0xFFE0E0E0u;
constexpr uint32_t kMarkerColour = 0xFFFFFFFFu;
// The scrolled-back marker stands in every fourth column.
constexpr int32_t kMarkerStep = 4;
// The cursor blinks 256 ms on, 256 ms off.
constexpr uint32_t kBlinkBit = 0x100;

void SelectConsoleFont(ConsoleDraw& draw) { draw.SelectGdiFont(CStr(kFontFace), kFontSize, kFontFlags, 0); }

// Characters outside 33 to 127 leave their cell empty.
bool IsDrawable(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return c > 32 && c <= 127;
}

}  // namespace

void vokConsole::Draw() {
  if (m_state == STATE_NONE || !m_drawHost || !m_text.IsLaidOut()) return;
  IRenderer* renderer = m_drawHost->GetRenderer();
  if (!renderer) return;
  if (m_state == STATE_CLOSED) {
    if (m_overlay) DrawOverlay(*m_drawHost, *renderer);
    return;
  }
  DrawPanel(*m_drawHost, *renderer);
}

void vokConsole::DrawPanel(ConsoleDraw& draw, IRenderer& renderer) {
  // The panel follows conSize.
  if (const CVar* size = FindVariable("conSize")) {
    if (m_text.GetSize() != size->GetFloat()) m_text.SetSize(size->GetFloat());
  }
  const int32_t width = m_text.GetScreenWidth();
  const int32_t screenHeight = m_text.GetScreenHeight();
  const int32_t height =
      std::min(static_cast<int32_t>(static_cast<float>(screenHeight) * m_text.GetSize()), screenHeight);
  if (height < 1) return;
  const int32_t cellW = m_text.GetCellWidth();
  const int32_t cellH = m_text.GetCellHeight();

  renderer.PushZbState(rend::ZB_OFF);
  renderer.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE);
  renderer.SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  renderer.SetAlphaTest(0);
  SelectConsoleFont(draw);
  renderer.PushBlend(rend::BM_ALPHA);
  renderer.SetTexture(0, rend::INVALID_HANDLE, -1.0);
  const auto right = static_cast<float>(width);
  const auto bottom = static_cast<float>(height);
  draw.DrawTexRect(0.0f, 0.0f, 0.0f, 0.0f, right, bottom, 1.0f, 1.0f, kBackgroundColour);
  draw.DrawTexRect(0.0f, bottom - 2.0f, 0.0f, 0.0f, right, bottom, 1.0f, 1.0f, kEdgeColour);
  renderer.PopBlend();

  draw.BeginText();

  // The banner ends at the right edge just above the panel's bottom.
  const CVector2 bannerSize = draw.MeasureText(draw.ToWide(CStr(kBanner)));
  const auto bannerLength = static_cast<int32_t>(std::strlen(kBanner));
  DrawTextFixed(draw, width - bannerLength * cellW, height - static_cast<int32_t>(bannerSize.y) - 3, cellW, kBanner,
                kBannerColour, 0);

  m_text.SetDrawnHeight(height);
  int32_t visible = height / cellH - 2;
  int32_t y = height - 3 * cellH;
  const int32_t current = m_text.GetCurrentLine();
  const int32_t columns = m_text.GetColumns();
  if (m_text.GetViewLine() != current) {
    for (int32_t column = 0; column < columns; column += kMarkerStep) {
      DrawCharFixed(draw, (column + 1) * cellW, y + 4, cellW, '^', kMarkerColour);
    }
    y -= cellH;
    --visible;
  }
  int32_t drawn = 0;
  for (int32_t n = m_text.GetViewLine(); drawn < visible && n >= 0 && current - n < m_text.GetRows(); --n, ++drawn) {
    if (const char* line = m_text.Line(n)) DrawTextFixed(draw, cellW, y, cellW, line, kLineColour, columns);
    y -= cellH;
  }
  DrawInputLine(draw);
  draw.EndText();
  renderer.PopZbState();
}

// A cursor past the last column scrolls the line so that the cursor stays in the last one.
void vokConsole::DrawInputLine(ConsoleDraw& draw) {
  const int32_t cellW = m_text.GetCellWidth();
  const int32_t columns = m_text.GetColumns();
  const int32_t y = m_text.GetDrawnHeight() - 2 * m_text.GetCellHeight();
  const int32_t cursor = m_input.GetCursor();
  const int32_t start = cursor < columns ? 0 : cursor - columns + 1;
  draw.MarkLiveTexts();
  DrawTextFixed(draw, cellW, y, cellW, m_input.GetLine() + start, kInputColour, columns);
  if (g_Kernel->GetTimer()->GetRealTime() & kBlinkBit) {
    DrawCharFixed(draw, (cursor - start + 1) * cellW, y, cellW, '_', kInputColour);
  }
}

// The newest lines at the top of the screen, without a panel; each line lies inside the
// drawn height, the newest lowest.
void vokConsole::DrawOverlay(ConsoleDraw& draw, IRenderer& renderer) {
  const int32_t cellH = m_text.GetCellHeight();
  const int32_t screenHeight = m_text.GetScreenHeight();
  int32_t height = static_cast<int32_t>(static_cast<float>(screenHeight) * m_text.GetSize());
  height = std::min({height, m_overlayLines * cellH, screenHeight});
  if (height < 1) return;
  renderer.PushZbState(rend::ZB_OFF);
  SelectConsoleFont(draw);
  m_text.SetDrawnHeight(height);
  const int32_t current = m_text.GetCurrentLine();
  const int32_t columns = m_text.GetColumns();
  int32_t y = height;
  int32_t drawn = 0;
  draw.BeginText();
  for (int32_t n = m_text.GetViewLine(); drawn < height / cellH && n >= 0 && current - n < m_text.GetRows();
       --n, ++drawn) {
    y -= cellH;
    if (const char* line = m_text.Line(n)) DrawTextFixed(draw, 3, y, m_text.GetCellWidth(), line, kLineColour, columns);
  }
  draw.EndText();
  renderer.PopZbState();
}

// Ring rows carry no terminator: count bounds the read, and a terminator ends it earlier.
void vokConsole::DrawTextFixed(ConsoleDraw& draw, int32_t x, int32_t y, int32_t cell, const char* text, uint32_t colour,
                               int32_t count) {
  const size_t length = count > 0 ? strnlen(text, static_cast<size_t>(count)) : std::strlen(text);
  float centre = static_cast<float>(x) + static_cast<float>(cell) * 0.5f;
  for (size_t i = 0; i < length; ++i, centre += static_cast<float>(cell)) {
    if (!IsDrawable(text[i])) continue;
    const char single[2] = {text[i], '\0'};
    const CStrW glyph = draw.ToWide(CStr(single));
    const CVector2 size = draw.MeasureText(glyph);
    draw.DrawText(centre - size.x * 0.5f, static_cast<float>(y), colour, glyph);
  }
}

void vokConsole::DrawCharFixed(ConsoleDraw& draw, int32_t x, int32_t y, int32_t cell, char ch, uint32_t colour) {
  const char text[2] = {ch, '\0'};
  DrawTextFixed(draw, x, y, cell, text, colour, 1);
}
