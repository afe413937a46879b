/*
 * Stacks items made of child windows from top to bottom, and turns clicks, wheel steps and step
 * codes into one selected index. Layout gives each unmeasured item its content position; ViewRect
 * and Draw subtract the scroll offset from it to get view coordinates. Code that reads positions
 * therefore needs a Layout after items are added, removed or marked unmeasured. The measuring and
 * placing come from the derived class.
 */
#include "viskor/ui_game/ItemListWnd.h"

#include <algorithm>
#include <cmath>

#include "core/Kernel.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/ScrollWnd.h"

// The caption is dropped. A repeated call keeps the bar it already has, and a bar that cannot be
// made still gives 1, so m_vScroll may stay null.
uint32_t ItemListWnd::Create(const CStrW&, uint32_t style, const CRect& rect, int32_t id) {
  if (!Wnd::Create(CStrW(), style != 0 ? style : kDefaultStyle, rect, id)) return 0;
  if (m_vScroll) return 1;
  Object* created = Kernel::Instance()->New("ScrollWnd");
  ScrollWnd* bar = RT_DYNCAST(created, ScrollWnd);
  if (!bar) {
    delete created;
    return 1;
  }
  bar->Create(CRect(), 1);
  AddChild(bar);
  m_vScroll = bar;
  PlaceBar();
  return 1;
}

void ItemListWnd::SetRect(const CRect& rect) {
  Wnd::SetRect(rect);
  PlaceBar();
}

void ItemListWnd::PlaceBar() { LayoutVScrollBar(); }

float ItemListWnd::GetItemWidth() const { return GetClientWidth(); }

CVector2 ItemListWnd::ScrollOffset() const { return GetScrollPos(); }

// Heights 20, 30 and 25 give positions 0, 20 and 50 and a total of 75. A measured item keeps its
// position, but its height still counts towards the items below it.
void ItemListWnd::Layout() {
  float total = 0.0f;
  float widest = 0.0f;
  for (int32_t i = 0; i < GetCount(); ++i) {
    ListItem& item = GetItem(i);
    if (!item.measured) {
      MeasureItem(i, item.rect);
      item.position = CVector2(0.0f, total);
      item.measured = true;
    }
    total += item.rect.h;
    widest = std::max(widest, item.rect.w);
  }
  const auto width = static_cast<int32_t>(widest);
  const auto height = static_cast<int32_t>(total);
  for (ScrollWnd* bar : {m_hScroll, m_vScroll}) {
    if (bar) bar->SetContentSize(width, height);
  }
  // A bar is enabled only while the content exceeds the list in that direction; an exact fit
  // leaves it disabled.
  if (m_vScroll) m_vScroll->Enable(m_rect.h < total);
  if (m_hScroll) m_hScroll->Enable(m_rect.w < widest);
}

// The width is the list's client width, not the measured one, so highlight and hit test cover the
// whole row.
CRect ItemListWnd::ViewRect(int32_t index) const {
  const ListItem& item = GetItem(index);
  const CVector2 offset = ScrollOffset();
  return RectAt(item.rect.x + item.position.x - offset.x, item.rect.y + item.position.y - offset.y, GetItemWidth(),
               item.rect.h);
}

void ItemListWnd::BringIntoView(int32_t index) {
  if (index < 0 || index >= GetCount() || !m_vScroll) return;
  const ListItem& item = GetItem(index);
  const float height = m_rect.h;
  const float top = item.rect.y + item.position.y - ScrollOffset().y;
  // An item that overlaps the middle half of the list stays where it is.
  if (top + item.rect.h >= height / 4.0f && top <= height * 3.0f / 4.0f) return;
  // In a list 400 high, an unscrolled item at 500 lies below the middle half (100 to 300); the
  // target 300 puts its top at 200.
  const float target = item.position.y - height / 2.0f;
  if (!std::isfinite(target)) return;
  // The clamp keeps the float inside the int32_t range, since converting a value outside it is
  // undefined.
  m_vScroll->SetPosition(static_cast<int32_t>(std::clamp(target, -1.0e9f, 1.0e9f)));
}

void ItemListWnd::SelectItem(int32_t index) {
  if (index < 0 || index >= GetCount()) return;
  m_selected = index;
  BringIntoView(index);
}

uint32_t ItemListWnd::Draw(const DrawContext& ctx) {
  Layout();
  if (!HasStyle(WND_NOBACKGROUND)) PaintBackground(ctx, static_cast<uint32_t>(m_color));
  GfxServer* server = GetGfxServer();
  const CVector2 offset = ScrollOffset();
  for (int32_t i = 0; i < GetCount(); ++i) {
    // The highlight is filled before the item is placed, and the layout above must be current for
    // both.
    if (i == m_selected && (m_listFlags & kNoHighlight) == 0 && server) {
      server->FillRect(ctx, ViewRect(i), GfxServer::CLR_SELECTED);
    }
    const ListItem& item = GetItem(i);
    PlaceItem(i, CVector2(item.position.x - offset.x, item.position.y - offset.y), ctx);
  }
  return 1;
}

// A press selects the item under the point; the parent hears of it only on release, by the list's
// id, even when no item was hit.
int ItemListWnd::OnLButton(int pressed, const CVector2& point) {
  if (pressed) {
    Layout();
    for (int32_t i = 0; i < GetCount(); ++i) {
      const CRect view = ViewRect(i);
      // Left and top edges belong to the item, right and bottom ones do not.
      if (!view.Contains(point)) continue;
      SelectItem(i);
      break;
    }
  } else {
    NotifyParent(m_id);
  }
  return Wnd::OnLButton(pressed, point);
}

int ItemListWnd::OnMouseWheel(int steps, const CVector2& point) {
  if (!m_items.empty()) {
    // One event moves the selection by one item, however many steps it carries. The empty check
    // above keeps the clamp's upper bound from becoming -1.
    const int32_t next = steps < 0 ? m_selected + 1 : (steps > 0 ? m_selected - 1 : m_selected);
    SelectItem(std::clamp(next, 0, GetCount() - 1));
  }
  Wnd* parent = GetParentWnd();
  if (HasStyle(WND_PASSTOPARENT) && parent) {
    // Adding the list's corner turns the point into the parent's coordinates.
    parent->OnMouseWheel(steps, CVector2(point.x + m_rect.x, point.y + m_rect.y));
  }
  return 1;
}

// True means that the code is one of the two step codes, even if the selection did not move.
bool ItemListWnd::StepSelection(int32_t code, int32_t flag) {
  if (code != STEP_PREVIOUS && code != STEP_NEXT) return false;
  if (flag == 0 || m_items.empty()) return true;
  SelectItem(std::clamp(m_selected + (code == STEP_NEXT ? 1 : -1), 0, GetCount() - 1));
  return true;
}

bool ItemListWnd::DestroyItem(int32_t index) {
  ListItem& item = GetItem(index);
  for (Wnd*& window : item.windows) {
    if (!window) continue;
    // The window leaves the children before it is deleted, so the list keeps no pointer to freed
    // memory.
    if (IsDirectChild(window)) RemoveChild(window);
    delete window;
    window = nullptr;
  }
  return true;
}

void ItemListWnd::RemoveItem(int32_t index) {
  if (index < 0 || index >= GetCount()) return;
  DestroyItem(index);
  m_items.erase(m_items.begin() + index);
  // Removing the last of three items (index 2) selects index 1; when no item is left there is
  // nothing to select.
  if (index >= GetCount()) {
    if (index - 1 < 0) {
      Layout();
      return;
    }
    --index;
    SelectItem(index);
  }
  // The items after the gap move up, so their stored positions must be computed again.
  ClearMeasured(index);
  Layout();
}

// Going from the end means that no remaining item has to move.
void ItemListWnd::RemoveAll() {
  while (!m_items.empty()) RemoveItem(GetCount() - 1);
}

void ItemListWnd::ClearMeasured(int32_t from) {
  for (int32_t i = std::max(from, 0); i < GetCount(); ++i) GetItem(i).measured = false;
}

int32_t ItemListWnd::FindItemOf(const Wnd* window) const {
  // Unused window slots hold null, so a null search would otherwise match the first item with a
  // free slot.
  if (!window) return -1;
  for (int32_t i = 0; i < GetCount(); ++i) {
    const auto& windows = GetItem(i).windows;
    if (std::find(windows.begin(), windows.end(), window) != windows.end()) return i;
  }
  return -1;
}
