/*
 * Draws a two-state button and reports presses to its parent: OnLButton flips m_toggle and raises
 * the expand command, and the next DrawBackground picks the look from the new value.
 */
#include "viskor/ui_game/PlusButtonWnd.h"

#include "engine/ui/GfxServer.h"

PlusButtonWnd::PlusButtonWnd() { m_paneName = CStr("plusBtn"); }

uint32_t PlusButtonWnd::Create(const CStrW& caption, uint32_t style, const CRect& rect, int32_t id) {
  const uint32_t result = ButtonWnd::Create(caption, style, rect, id);
  m_style = (m_style & ~static_cast<uint32_t>(WND_TABSTOP)) | WND_PASSTOPARENT;
  m_paneName = CStr("plusBtn");
  return result;
}

void PlusButtonWnd::DrawBackground(const DrawContext& ctx, uint32_t colour) {
  GfxServer* server = GetGfxServer();
  if (!server) return;
  const uint32_t state = HasStyle(WND_DISABLED) ? GfxServer::CLR_WNDDISABLE : colour;
  server->DrawFrame(ctx, CRect(m_rect.w, m_rect.h), state, GfxServer::PANE_BACKGROUND, m_paneName, m_toggle == 0 ? 1 : 0);
}

int PlusButtonWnd::OnLButton(int pressed, const CVector2& point) {
  // A release leaves the state alone, so one click flips it once: 1 becomes 0 on the press and
  // stays 0.
  if (pressed) {
    m_toggle = m_toggle ? 0 : 1;
    NotifyParent(kExpandCommand);
  }
  return Wnd::OnLButton(pressed, point);
}
