/*
 * Draws a button as a check box: the background is a square as wide as the window is high, and the
 * caption gets the rest. The checked flag alone picks the box's pane and the background colour, so
 * the hover and pressed states it inherits do not show there.
 */
#include "engine/ui/CheckWnd.h"

#include "engine/ui/GfxServer.h"
#include "engine/ui/Skin.h"

RT_IMPLEMENT_CLASS(CheckWnd, ButtonWnd, nullptr)

namespace {

// Room kept free right of the caption.
constexpr float kCaptionGap = 4.0f;

}  // namespace

CheckWnd::CheckWnd() {
  m_paneName = "defaultCheck";
  m_paneFlags = GfxServer::PANE_BACKGROUND;
}

CheckWnd::CheckWnd(const CheckWnd& other) : ButtonWnd(other) {}

Object* CheckWnd::Clone() const { return new CheckWnd(*this); }

uint32_t CheckWnd::Create(const CStrW& caption, uint32_t style, const CRect& rect, int32_t id) {
  const uint32_t created = Wnd::Create(caption, style, rect, id);
  // Cleared after the window is created, so the caption is not centred even when the caller's
  // style asks for it.
  m_style &= ~static_cast<uint32_t>(WND_CENTERX);
  m_wrap = 2;
  m_checked = 0;
  return created;
}

void CheckWnd::DrawBackground(const DrawContext& ctx, uint32_t colour) {
  GfxServer* server = GetGfxServer();
  if (!server) return;
  const CRect box(m_rect.h, m_rect.h);
  server->DrawFrame(ctx, box, colour, m_paneFlags, m_paneName, m_checked ? SKIN_DOWN : SKIN_OUT);
}

uint32_t CheckWnd::Draw(const DrawContext& ctx) {
  PaintBackground(ctx, m_checked ? GfxServer::CLR_MOUSEOVER : GfxServer::CLR_DEFAULT);
  DrawContext beside = ctx;
  // With a height of 20 and a context 120 wide, the caption starts 20 further right and has 120 -
  // 24 = 96 left.
  beside.x += m_rect.h;
  beside.w -= m_rect.h + kCaptionGap;
  DrawCaption(beside);
  return 1;
}
