/*
 * Covers the screen with black whose alpha follows real time, either for a cinematic or as a fade
 * of its own. Show takes the timing from the cinematic's state, Start takes period and direction
 * from the caller, and both bring the window to the front of the station. Each Draw then calls
 * GetAlpha, which not only computes the value but also ends the fade and, after a clearing one
 * begun by Start, removes the window.
 */
#include "viskor/ui_game/FadeWnd.h"

#include <algorithm>
#include <cmath>

#include "core/CVar.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/WndStation.h"

namespace {

constexpr uint32_t kOverlayStyle = WND_VISIBLE | WND_TRANSPARENT;
constexpr float kClearAlpha = 1.0f;
constexpr float kBlackAlpha = 255.0f;
// The cinematic stages whose fade clears the screen.
constexpr int32_t kStageEnterClear = 1;
constexpr int32_t kStageExitClear = 4;

uint32_t RealNow() { return g_Kernel->GetTimer()->GetFrameRealTime(); }

// The share of the period gone; a period that is not a positive number is over at once.
float FadeShare(uint32_t elapsedMs, float periodSeconds) {
  if (!std::isfinite(periodSeconds) || periodSeconds <= 0.0f) return 1.0f;
  return static_cast<float>(elapsedMs) / (periodSeconds * 1000.0f);
}

}  // namespace

FadeWnd::FadeWnd(WndStation& station, const CVokaris::State& cinematic, const CVar& period)
    : m_station(station), m_cinematic(cinematic), m_periodVar(period) {
  Create(CStrW(), kOverlayStyle, CRect(0.0f, 0.0f, 1024.0f, 768.0f), 0);
  m_showCursor = 0;
  m_Period = m_periodVar.GetFloat();
}

FadeWnd::~FadeWnd() { Hide(); }

void FadeWnd::Raise() {
  if (!m_station.IsDirectChild(this)) m_station.AddChild(this);
  m_station.LinkChildFirst(this);
}

void FadeWnd::Show() {
  Raise();
  m_UseCinematic = true;
  m_Period = m_periodVar.GetFloat();
  m_Start = static_cast<uint32_t>(m_cinematic.cinematicStageStart);
  m_Running = true;
}

void FadeWnd::Hide() {
  if (m_station.IsDirectChild(this)) m_station.RemoveChild(this);
}

void FadeWnd::Start(float period, int32_t direction) {
  // Any other value keeps the direction of the fade before.
  if (direction == kClear || direction == kDarken) m_Direction = direction;
  Raise();
  m_UseCinematic = false;
  m_Period = period;
  m_Start = RealNow();
  m_Running = true;
  // Capture and cursor are given back in GetAlpha, and only after a clearing fade, so a darkening
  // one holds both until a later clear has run.
  m_station.SetCapture(&m_station);
  m_station.m_showCursor = 0;
}

float FadeWnd::GetAlpha() {
  // The cinematic's start is read afresh each time, so a new stage restarts the fade without
  // another Show.
  const uint32_t start = m_UseCinematic ? static_cast<uint32_t>(m_cinematic.cinematicStageStart) : m_Start;
  const uint32_t now = RealNow();
  // 500 ms into a period of 2 s the share is 0.25 and alpha 63.75, or 191.25 when clearing.
  float alpha = FadeShare(now - start, m_Period) * kBlackAlpha;
  const int32_t stage = m_cinematic.cinematicStage;
  const bool clears = m_UseCinematic ? (stage == kStageEnterClear || stage == kStageExitClear) : m_Direction == kClear;
  if (clears) alpha = kBlackAlpha - alpha;
  if (alpha > kClearAlpha && alpha < kBlackAlpha) return alpha;
  alpha = std::clamp(alpha, kClearAlpha, kBlackAlpha);
  // At the very start alpha is 255 or, clamped, 1, which looks like an end value; without this
  // test the fade would count as finished in its first frame.
  if (now == start) return alpha;
  m_Running = false;
  // A darkening fade stays up as a black screen, and a cinematic one stays until Hide.
  if (alpha == kClearAlpha && !m_UseCinematic) {
    Hide();
    m_station.m_showCursor = 1;
    m_station.SetCapture(nullptr);
  }
  return alpha;
}

uint32_t FadeWnd::Draw(const DrawContext& ctx) {
  m_Alpha = GetAlpha();
  // Alpha is at least 1, so the colour is always above the schema's colour indexes.
  const uint32_t colour = static_cast<uint32_t>(m_Alpha) << 24;
  if (GfxServer* gfx = GetGfxServer()) gfx->FillRect(ctx, CRect(ctx.w, ctx.h), colour);
  return 1;
}
