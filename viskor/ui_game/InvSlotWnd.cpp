/*
 * Draws an item slot and runs its side of a drag. A press records the slot in the global
 * DraggedSlot, saves its position in m_Home and captures the mouse; a release gives the capture
 * back but leaves DraggedSlot for the owning window to clear. ReturnHome relies on m_Home having
 * been set.
 */
#include "viskor/ui_game/InvSlotWnd.h"

#include "engine/ui/GfxServer.h"
#include "engine/ui/WndStation.h"

int32_t DraggedSlot = -1;

namespace {

constexpr int32_t kAmountFont = 1;
constexpr int32_t kAmountWrap = 2;
constexpr const char16_t* kAmountColour = u"@ff00ff00";

}  // namespace

InvSlotWnd::~InvSlotWnd() {
  // A slot may be destroyed in the middle of its drag, so neither DraggedSlot nor the mouse
  // capture may still refer to it.
  if (DraggedSlot == m_SlotIndex && m_SlotIndex != -1) DraggedSlot = -1;
  WndStation* station = GetWndStation();
  if (station && station->GetCapture() == this) station->SetCapture(nullptr);
}

uint32_t InvSlotWnd::Draw(const DrawContext& ctx) {
  GfxServer* gfx = GetGfxServer();
  if (!gfx) return 1;
  const CRect area = m_rect.AtOrigin();
  const auto look = static_cast<uint32_t>(m_color);
  gfx->DrawFrame(ctx, area, look, GfxServer::PANE_BACKGROUND, CStr("SmallBg"), m_paneVariant);
  gfx->DrawImage(ctx, area, look, GetImage());
  if (m_Amount == 1) return 1;
  CStrW amount;
  amount.Format(u"%d", m_Amount);
  gfx->DrawText(ctx, CVector2(1.0f, 16.0f), CStrW(kAmountColour) + amount, kAmountFont, kAmountWrap, false, false);
  return 1;
}

int InvSlotWnd::OnLButton(int pressed, const CVector2& point) {
  WndStation* station = GetWndStation();
  if (pressed) {
    DraggedSlot = m_SlotIndex;
    // Saved before the drag moves the window, since m_rect follows the mouse from then on.
    m_Home = m_rect.GetOrigin();
    if (Wnd* parent = GetParentWnd()) parent->LinkChildFirst(this);
    // The release may come outside the window (a drop on the ground): the slot keeps the
    // mouse until then.
    if (station) station->SetCapture(this);
  } else if (station && station->GetCapture() == this) {
    station->SetCapture(nullptr);
  }
  return Wnd::OnLButton(pressed, point);
}

void InvSlotWnd::ReturnHome() {
  WndStation* station = GetWndStation();
  if (station && station->GetCapture() == this) station->SetCapture(nullptr);
  CRect rect = m_rect;
  rect.x = m_Home.x;
  rect.y = m_Home.y;
  SetRect(rect);
}
