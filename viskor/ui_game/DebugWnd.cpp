/*
 * Prints a set of figures as coloured text over a filled rectangle. Each Draw asks the source once
 * for a DebugFigures, Lines turns that into strings with positions, and Draw prints them in order,
 * so all lines of a frame come from the same snapshot. Lines is static and uses only its argument,
 * so it works without a window.
 */
#include "viskor/ui_game/DebugWnd.h"

#include "engine/ui/GfxServer.h"
#include "viskor/client/CVokaris.h"
#include "viskor/ui_game/HudText.h"

namespace {

constexpr uint32_t kStyle = WND_DRAGGABLE;
constexpr int32_t kId = 4097;
constexpr int32_t kFont = 3;
constexpr int32_t kNoWrap = 0;
constexpr float kColumn = 184.0f;

const char16_t* ModeName(int32_t mode) {
  static const char16_t* const names[] = {u"GAME", u"FOLLOW MODE", u"CINEMATIC", u"MENU", u"NET WAIT"};
  // A mode outside 0 to 4, such as the default -1, gives an empty name. A further mode needs a
  // name and a higher bound here.
  return mode >= 0 && mode < 5 ? names[mode] : u"";
}

// The triangles of a second at the frame's rate, toward zero and within the int's range.
int32_t PerSecond(int32_t perFrame, float fps) { return hud::Whole(static_cast<double>(perFrame) * fps); }

// Nothing here checks the values against the format, so each must match its specifier in type and
// order.
CStrW Text(const char16_t* format, auto... values) {
  CStrW text;
  text.Format(format, values...);
  return text;
}

}  // namespace

CStrW ToWideUnsigned(uint32_t value) { return Text(u"%u", value); }

DebugWnd::DebugWnd(CVokaris& game, FigureSource source) : m_Game(game), m_Source(std::move(source)) {
  Create(CStrW(u"debug"), kStyle, CRect(32.0f, 32.0f, 400.0f, 210.0f), kId);
  m_Game.ShowGameWnd(this);
}

// The game is held by reference and called here, so it has to outlive the window.
DebugWnd::~DebugWnd() { m_Game.HideGameWnd(this); }

std::vector<DebugLine> DebugWnd::Lines(const DebugFigures& f) {
  std::vector<DebugLine> lines;
  // Without statistics the top row stays blank; the other lines have fixed positions and do not
  // move up.
  if (!f.statistics.empty()) lines.push_back({0.0f, 0.0f, f.statistics});
  lines.push_back({0.0f, 16.0f, Text(u"@ffff0000tpf: @ffffffff%d", f.trianglesPerFrame)});
  lines.push_back({kColumn, 16.0f, Text(u"@ffff0000tps: @ffffffff%d", PerSecond(f.trianglesPerFrame, f.framesPerSecond))});
  lines.push_back({0.0f, 32.0f,
                   Text(u"time: @ffff0000eng@ffffffff %u @ffff0000srv@ffffffff %u [U:%d T:%d O:%u]%s", f.clientMs,
                        f.serverMs, f.pathSteps, f.troopPathSteps, f.objects, f.serverFlag ? u" A" : u" ")});
  lines.push_back({0.0f, 48.0f, Text(u"BPS from server: %d", f.bytesPerSecond)});
  lines.push_back({0.0f, 64.0f, CStrW(u"Build mode: RELEASE")});
  lines.push_back({kColumn, 64.0f, Text(u"@ffff0000Time scale: @ffffffff%.3f", static_cast<double>(f.timeScale))});
  lines.push_back({0.0f, 80.0f, Text(u"Camera mode: @ff80ff80%s", ModeName(f.gameMode))});
  const CVector& p = f.cameraPosition;
  const CVector& r = f.cameraRotation;
  lines.push_back({0.0f, 96.0f, Text(u"Cam pos: %.3f %.3f %.3f", static_cast<double>(p.x), static_cast<double>(p.y),
                                     static_cast<double>(p.z))});
  lines.push_back({0.0f, 112.0f, Text(u"Cam rot: %.3f %.3f %.3f", static_cast<double>(r.x), static_cast<double>(r.y),
                                      static_cast<double>(r.z))});
  // 125 seconds give "2 m 5 s".
  lines.push_back({0.0f, 128.0f, Text(u"Elapsed Time: %u m %u s", f.elapsedSeconds / 60u, f.elapsedSeconds % 60u)});
  lines.push_back({0.0f, 144.0f, Text(u"Cinematic: %d", f.cinematicCounter)});
  return lines;
}

uint32_t DebugWnd::Draw(const DrawContext& ctx) {
  GfxServer* server = GetGfxServer();
  if (!server) return 1;
  server->FillRect(ctx, m_rect.AtOrigin(), kFill);
  // Calling an empty std::function throws, so a window without a source shows the default figures.
  const DebugFigures figures = m_Source ? m_Source() : DebugFigures();
  for (const DebugLine& line : Lines(figures)) {
    // The prefix makes text white up to the line's first colour code. The line is passed as a
    // value, not as the format, so a percent sign in it is printed as it is.
    server->DrawText(ctx, CVector2(line.x, line.y), Text(u"@ffffffff%s", line.text.c_str()), kFont, kNoWrap, false,
                     false);
  }
  return 1;
}
