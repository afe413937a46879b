// WndStation: the per-frame pass over the window tree (update and draw, front-most child
// last), the hover and tooltip upkeep, and the mouse cursor drawn over everything.

#include <algorithm>
#include <vector>

#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/app/vokApplication.h"
#include "engine/ui/Cursor.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/WndStation.h"

namespace {

// No overlap gives the empty rectangle.
CRect Intersect(const CRect& a, const CRect& b) {
  const float left = std::max(a.x, b.x);
  const float top = std::max(a.y, b.y);
  const float right = std::min(a.x + a.w, b.x + b.w);
  const float bottom = std::min(a.y + a.h, b.y + b.h);
  if (right <= left || bottom <= top) return CRect();
  return CRect(left, top, right, bottom);
}

bool IsEmpty(const CRect& rect) { return rect.w <= 0.0f || rect.h <= 0.0f; }

// Stages 0 and 1 without textures, stage 0 modulating, stage 1 off.
void ResetStages(IRenderer& renderer) {
  renderer.SetTexture(0, -1, -1.0);
  renderer.SetTexture(1, -1, -1.0);
  renderer.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE);
  renderer.SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_MODULATE);
  renderer.SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TS_DISABLE);
  renderer.SetStageState(1, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
}

}  // namespace

int WndStation::DrawAll() {
  IRenderer* renderer = UiRenderer();
  if (renderer) {
    renderer->PushZbState(rend::ZB_OFF);
    renderer->PushLighting(false);
    renderer->PushBlend(rend::BM_OFF);
  }
  DrawWindow(this, m_rect, renderer);
  SetHover(RedirectToModal(MouseTarget(m_mousePos)));
  if (m_tipOwner && m_tipOwner != m_hover) HideTooltip();
  if (renderer) {
    DrawCursor(*renderer);
    renderer->PopBlend();
    renderer->PopZbState();
    renderer->PopLighting();
  }
  return 1;
}

// Children are collected by handle before any of them runs: an update may destroy windows.
void WndStation::DrawWindow(Wnd* wnd, const CRect& clip, IRenderer* renderer) {
  const Timer* timer = g_Kernel->GetTimer();
  const WndHandle handle = wnd->GetHandle();
  wnd->Update(timer->m_realTime, timer->m_realFrameTime);
  if (Wnd::FromHandle(handle) != wnd) return;
  const CRect screen = wnd->RectToScreen(wnd->m_rect.AtOrigin());
  const bool drawn = (wnd->m_rect.w != 0.0f || wnd->m_rect.h != 0.0f) && !wnd->HasStyle(WND_NODRAW) &&
                     wnd->HasStyle(WND_VISIBLE);
  const CRect visible = Intersect(screen, clip);
  if (drawn && !IsEmpty(visible)) {
    if (renderer) ResetStages(*renderer);
    wnd->Draw(DrawContext::Of(wnd, screen, visible));
  }
  // A window without a size only groups its children; it does not clip them away.
  const CRect& childClip = wnd->m_rect.w == 0.0f && wnd->m_rect.h == 0.0f ? clip : screen;
  std::vector<WndHandle> children;
  for (Wnd* child = wnd->GetFirstChildWnd(); child; child = child->GetNextWnd()) children.push_back(child->GetHandle());
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (Wnd* child = Wnd::FromHandle(*it)) DrawWindow(child, childClip, renderer);
  }
}

void WndStation::DrawCursor(IRenderer& renderer) {
  vokApplication* application = GetApplication();
  if (!application || !m_hover || !m_hover->m_showCursor) return;
  renderer.SetBlend(rend::BM_ALPHA, false);
  renderer.SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_TEXTURE);
  Cursor cursor;
  if (!m_hover->GetCursor(cursor) && m_cursor) cursor.Assign(*m_cursor);
  ResetStages(renderer);
  cursor.Draw(static_cast<float>(application->GetMouseX()), static_cast<float>(application->GetMouseY()));
}
