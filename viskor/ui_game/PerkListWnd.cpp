/*
 * Draws and stacks the rows of buyable perks and opens or closes the details under the selected
 * one. The list keeps one Item of five windows per perk, and a row finds its sibling buttons
 * through the list by its own index. A press selects an item; ToggleSelected works on that
 * selection and ends in Layout, which places everything from the current heights. Items are
 * removed only from the end, so the indexes held by the remaining rows stay valid.
 */
#include "viskor/ui_game/PerkListWnd.h"

#include <algorithm>

#include "engine/ui/GfxServer.h"
#include "engine/ui/Skin.h"
#include "engine/ui/WndStation.h"

namespace {

constexpr float kTextLeft = 30.0f;
constexpr float kTextInset = 5.0f;
constexpr float kPictureSize = 75.0f;
constexpr float kCaptionGap = 5.0f;

float BorderOf(const CStr& paneName) {
  GfxServer* server = GetGfxServer();
  const SkinPane* pane = server ? server->FindPane(paneName) : nullptr;
  return pane && pane->frames[0] ? static_cast<float>(pane->frames[0]->barWidth) : 0.0f;
}

void Move(Wnd* wnd, float dy) {
  if (!wnd) return;
  CRect rect = wnd->m_rect;
  rect.y += dy;
  wnd->SetRect(rect);
}

}  // namespace

void PerkItemWnd::DrawBackground(const DrawContext& ctx, uint32_t) {
  GfxServer* server = GetGfxServer();
  if (!server) return;
  const int32_t look = m_List.GetSelected() == m_Index ? 1 : 0;
  server->DrawFrame(ctx, m_rect.AtOrigin(), 0, 7, m_PaneName, look);
}

// The caption starts right of the expand button. With a button 92 wide and a border of 4, left is
// 92 + 5 + 4 = 101, and the width shrinks by the same amount so that the right edge stays put.
uint32_t PerkItemWnd::Draw(const DrawContext& ctx) {
  PaintBackground(ctx, 0);
  GfxServer* server = GetGfxServer();
  if (!server || !server->FindPane(m_PaneName)) return 0;
  const Wnd* expand = static_cast<std::size_t>(m_Index) < m_List.Count() ? m_List.At(m_Index).expand : nullptr;
  const float left = (expand ? expand->m_rect.w : 0.0f) + kCaptionGap + ((m_paneFlags & 2) ? BorderOf(m_PaneName) : 0.0f);
  DrawContext shifted = ctx;
  shifted.x += left;
  shifted.w -= left;
  DrawCaption(shifted);
  return 1;
}

int PerkItemWnd::OnLButton(int pressed, const CVector2& point) {
  Wnd::OnLButton(pressed, point);
  if (pressed) m_List.Select(m_Index);
  if (WndStation* station = GetWndStation(); station && static_cast<std::size_t>(m_Index) < m_List.Count()) {
    station->Activate(m_List.At(m_Index).buy);
    station->Activate(m_List.At(m_Index).expand);
  }
  return 1;
}

int PerkItemWnd::OnRButton(int pressed, const CVector2& point) {
  // OnLButton still uses this row after the command has gone out, so the handler of kBuy must not
  // empty or rebuild the list.
  if (pressed) NotifyParent(PerkListWnd::kBuy);
  return OnLButton(pressed, point);
}

uint32_t PerkTextWnd::Draw(const DrawContext& ctx) {
  PaintBackground(ctx, static_cast<uint32_t>(m_color));
  DrawContext inset = ctx;
  inset.x += kTextLeft;
  inset.y += kTextInset;
  inset.w -= kTextLeft + kTextInset;
  inset.h -= 2.0f * kTextInset;
  DrawCaption(inset);
  return 1;
}

// The row and the description must not be null, because Layout reads both unchecked; the other
// three windows may be.
void PerkListWnd::AddItem(const Item& item) {
  m_Items.push_back(item);
  for (Wnd* wnd : {static_cast<Wnd*>(item.expand), static_cast<Wnd*>(item.buy), static_cast<Wnd*>(item.row),
                   item.picture, static_cast<Wnd*>(item.description)}) {
    if (wnd) AddChild(wnd);
  }
  Layout();
}

bool PerkListWnd::RemoveItem() {
  if (m_Items.empty()) return false;
  const Item item = m_Items.back();
  m_Items.pop_back();
  for (Wnd* wnd : {static_cast<Wnd*>(item.row), static_cast<Wnd*>(item.description), item.picture,
                   static_cast<Wnd*>(item.expand), static_cast<Wnd*>(item.buy)}) {
    delete wnd;
  }
  // With three items and index 2 selected, removal leaves two items and 2 >= 2 resets the
  // selection; index 1 would stay selected.
  if (m_Selected >= static_cast<int32_t>(m_Items.size())) m_Selected = -1;
  return true;
}

void PerkListWnd::Clear() {
  while (RemoveItem()) {
  }
}

float PerkListWnd::ItemHeight(const Item& item) const {
  const float below = std::max(item.picture ? item.picture->m_rect.h : 0.0f, item.description->m_rect.h);
  return item.row->m_rect.h + below + m_Spacing;
}

void PerkListWnd::Layout() {
  float y = 0.0f;
  for (Item& item : m_Items) {
    // One offset for the whole item keeps its windows in place relative to the row.
    const float dy = y - item.row->m_rect.y;
    for (Wnd* wnd : {static_cast<Wnd*>(item.row), static_cast<Wnd*>(item.description), item.picture,
                     static_cast<Wnd*>(item.expand), static_cast<Wnd*>(item.buy)}) {
      Move(wnd, dy);
    }
    item.measured = true;
    y += ItemHeight(item);
  }
}

void PerkListWnd::ToggleSelected() {
  if (m_Selected < 0 || static_cast<std::size_t>(m_Selected) >= m_Items.size()) return;
  Item& item = m_Items[m_Selected];
  PerkTextWnd* text = item.description;
  Wnd* picture = item.picture;
  if (text->HasStyle(WND_VISIBLE)) {
    for (Wnd* wnd : {static_cast<Wnd*>(text), picture}) {
      if (!wnd) continue;
      // ItemHeight ignores visibility, so the height must become 0 for the items below to move up.
      wnd->m_rect.h = 0.0f;
      wnd->m_style &= ~WND_VISIBLE;
    }
  } else {
    GfxServer* server = GetGfxServer();
    // The 35 is what PerkTextWnd::Draw takes off the width (30 left, 5 right); the 10 added to the
    // height below is its top and bottom inset.
    const float width = text->m_rect.w - 35.0f - 4.0f;
    const float textHeight =
        server ? server->MeasureText(text->GetCaption(), text->m_font, text->m_wrap, static_cast<int32_t>(width), false,
                                     false)
                     .y
               : 0.0f;
    text->m_rect.h = textHeight + 10.0f;
    text->m_style |= WND_VISIBLE;
    if (picture) {
      picture->m_rect.h = kPictureSize;
      picture->m_style |= WND_VISIBLE;
    }
  }
  Layout();
}

int PerkListWnd::OnCommand(Wnd* sender, int32_t id, int32_t param) {
  // The flags are cleared before the parent acts, so a Layout it triggers, as for kExpand, leaves
  // them set.
  for (Item& item : m_Items) item.measured = false;
  return PassCommandToParent(sender, id, param);
}
