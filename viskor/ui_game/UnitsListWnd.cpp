/*
 * Draws the rows of a hire list and turns presses on them into commands. The list measures and
 * places each row window. A row asks its parent list whether it is locked and selected each time
 * it needs to know, and keeps no copy of either state. A press on an open row notifies the list,
 * whose OnCommand hands the command on to its own parent.
 */
#include "viskor/ui_game/UnitsListWnd.h"

#include "engine/ui/GfxServer.h"
#include "engine/ui/WndStation.h"

namespace {

constexpr const char16_t* kLockedColour = u"@ff7f7f7f";
constexpr const char16_t* kOpenColour = u"@ffffffff";

}  // namespace

int UnitsListWnd::OnCommand(Wnd* sender, int32_t id, int32_t param) { return PassCommandToParent(sender, id, param); }

bool UnitsListWnd::MeasureItem(int32_t index, CRect& rect) {
  const Wnd* row = GetItem(index).windows[0];
  if (!row) return false;
  // The slot is 20 taller than the row, so a row 64 high takes 84. PlaceItem moves only x and y,
  // so the extra height stays as a gap between rows.
  rect = RectAt(0.0f, 0.0f, row->m_rect.w, row->m_rect.h + 20.0f);
  return true;
}

bool UnitsListWnd::PlaceItem(int32_t index, const CVector2& offset, const DrawContext&) {
  Wnd* row = GetItem(index).windows[0];
  if (!row) return false;
  row->m_rect.x = offset.x;
  row->m_rect.y = offset.y;
  return true;
}

UnitItemWnd::UnitItemWnd(const TroopOffer& offer, const CStrW& name) : m_offer(offer), m_name(name) {
  m_paneName = CStr("wnd3");
}

// A row whose parent is not a UnitsListWnd counts as open.
bool UnitItemWnd::IsLocked() const {
  const auto* list = dynamic_cast<const UnitsListWnd*>(GetParentWnd());
  return list && list->m_locked;
}

void UnitItemWnd::DrawBackground(const DrawContext& ctx, uint32_t) {
  GfxServer* server = GetGfxServer();
  if (!server) return;
  const auto* list = dynamic_cast<const ItemListWnd*>(GetParentWnd());
  const int32_t look = list && list->GetSelected() == m_index ? 1 : 0;
  server->DrawFrame(ctx, CRect(m_rect.w, m_rect.h), IsLocked() ? GfxServer::CLR_WNDDISABLE : GfxServer::CLR_DEFAULT, 7,
                    m_paneName, look);
}

// For a price of 120 the result is the name, a bar that breaks the line, then the "Price" string
// and ": 120".
CStrW UnitItemWnd::Text() const {
  WndStation* station = GetWndStation();
  const CStrW price = station ? station->GetString(CStr("Price")) : CStrW();
  return m_name + CStrW(u"|") + price + CStrW(u": ") + CStrW(m_offer.price);
}

uint32_t UnitItemWnd::Draw(const DrawContext& ctx) {
  Wnd::Draw(ctx);
  GfxServer* server = GetGfxServer();
  if (!server) return 1;
  const bool locked = IsLocked();
  const CRect icon = RectAt(kIconX, (m_rect.h - kIconSize) / 2.0f, kIconSize, kIconSize);
  server->DrawFrame(ctx, icon, locked ? GfxServer::CLR_WNDDISABLE : GfxServer::CLR_DEFAULT, GfxServer::PANE_BACKGROUND,
                    CStr("SmallBg"), 0);
  if (m_offer.icon >= 0) server->DrawImage(ctx, icon, 0xFFFFFFFFu, m_offer.icon);
  // Text() gives two lines, so the height of a two-line sample is enough to centre it vertically.
  const float lines = server->MeasureText(CStrW(u"A|A"), m_font, m_wrap, static_cast<int32_t>(m_rect.w), true, true).y;
  const CStrW text = CStrW(locked ? kLockedColour : kOpenColour) + Text();
  server->DrawText(ctx, CVector2(kTextX, (m_rect.h - lines) / 2.0f), text, m_font, m_wrap, true, true);
  return 1;
}

int UnitItemWnd::OnLButton(int pressed, const CVector2& point) {
  // The lock stops only the notification; the base handler still gets the press.
  if (pressed && !IsLocked()) NotifyParent(kBuyCommand);
  return Wnd::OnLButton(pressed, point);
}

int UnitItemWnd::OnRButton(int pressed, const CVector2& point) {
  if (pressed && !IsLocked()) NotifyParent(kDetailsCommand);
  return Wnd::OnLButton(pressed, point);
}
