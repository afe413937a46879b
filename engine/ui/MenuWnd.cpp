/*
 * Shows a tree of menu items as columns placed side by side and posts the command of the leaf the
 * user clicks. m_columns holds the chain of opened items, starting with the root; the children of
 * each entry form one visible column, and layout, hit testing and drawing walk that chain. While
 * closed, the menu shows the first level; a press runs it modally, mouse moves then rebuild the
 * chain through UpdateHover, and a click ends in ChooseAt. Rectangles and captions are written
 * into the items themselves.
 */
#include "engine/ui/MenuWnd.h"

#include <algorithm>

#include "engine/app/vokApplication.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/WndStation.h"

RT_IMPLEMENT_CLASS(MenuWnd, ModalWnd, nullptr)

namespace {

constexpr uint32_t kMenuStyle = WND_VISIBLE | WND_TAKEFOCUS;
constexpr int32_t kMenuFont = GfxServer::FONT_TITLE;
// Room around a caption: width and height added to its measure.
constexpr float kItemPadX = 8.0f;
constexpr float kItemPadY = 2.0f;
// The caption stands this far right of its item's left edge.
constexpr float kCaptionIndent = 2.0f;

// The caption's size with its padding, or nothing when the key has no UI string.
CVector2 MeasureItem(MenuItem& item) {
  WndStation* station = GetWndStation();
  GfxServer* server = GetGfxServer();
  // The caption is looked up again at each layout and stored in the item, where DrawItem reads it.
  // A key without a string gives a zero size, so the item takes no room.
  if (!station || !station->FindString(item.caption, item.key)) return CVector2(0.0f, 0.0f);
  if (!server) return CVector2(kItemPadX, kItemPadY);
  const CVector2 size = server->MeasureText(item.caption, kMenuFont, 0, 0, false, false);
  return CVector2(size.x + kItemPadX, size.y + kItemPadY);
}

}  // namespace

MenuWnd::MenuWnd() {
  Wnd::Create(CStrW(), 0, CRect(), 0);
  m_style = kMenuStyle;
}

// The item tree is not taken over, so a clone needs its own SetRoot.
MenuWnd::MenuWnd(const MenuWnd& other) : ModalWnd(other) { m_style = other.m_style; }

Object* MenuWnd::Clone() const { return new MenuWnd(*this); }

void MenuWnd::SetRoot(MenuItem* root) {
  // The pointer is kept, not a copy of the tree, so the items must stay alive as long as the menu
  // uses them.
  m_root = root;
  m_hoverItem = nullptr;
  ShowFirstLevel();
  if (m_root) LayoutColumn(m_root->firstChild);
}

void MenuWnd::ShowFirstLevel() {
  m_columns.clear();
  if (!m_root) return;
  m_columns.push_back(m_root);
  // The root is laid out too, because its width is where the first level's column starts.
  LayoutColumn(m_root);
}

void MenuWnd::LayoutColumn(MenuItem* first) {
  float widest = 0.0f;
  float y = 0.0f;
  for (MenuItem* item = first; item; item = item->next) {
    const CVector2 size = MeasureItem(*item);
    item->rect = CRect(0.0f, y, 0.0f, y + size.y);
    y += size.y;
    widest = std::max(widest, size.x);
  }
  float xOffset = 0.0f;
  // A column starts where the opened ones end, so the item being opened must already be in
  // m_columns. With a root 0 wide and opened items 80 and 60 wide, the next column starts at x =
  // 140.
  for (const MenuItem* open : m_columns) xOffset += open->rect.w;
  // A submenu's top lines up with the item that opens it.
  const float yOffset = first && first->parent ? first->parent->rect.y : 0.0f;
  for (MenuItem* item = first; item; item = item->next) {
    item->rect.x = xOffset;
    item->rect.w = widest;
    item->rect.y += yOffset;
  }
  FitToOpenColumns();
}

void MenuWnd::FitToOpenColumns() {
  float right = 0.0f;
  float bottom = 0.0f;
  for (const MenuItem* open : m_columns) {
    for (const MenuItem* item = open->firstChild; item; item = item->next) {
      right = std::max(right, item->rect.x + item->rect.w);
      bottom = std::max(bottom, item->rect.y + item->rect.h);
    }
  }
  SetRect(CRect(0.0f, 0.0f, right, bottom));
}

int MenuWnd::OnInitModal() {
  m_hoverItem = nullptr;
  ShowFirstLevel();
  if (m_root) LayoutColumn(m_root->firstChild);
  return 1;
}

int MenuWnd::OnCloseModal() {
  // Drops the opened submenus but leaves m_hoverItem alone, since ChooseAt still reads it after
  // closing.
  ShowFirstLevel();
  return 1;
}

bool MenuWnd::IsOpen() const {
  const WndStation* station = GetWndStation();
  return station && station->IsModal(this);
}

bool MenuWnd::IsTopModal() const {
  const WndStation* station = GetWndStation();
  return station && station->GetTopModal() == this;
}

MenuItem* MenuWnd::ItemAt(const CVector2& point) const {
  for (const MenuItem* open : m_columns) {
    for (MenuItem* item = open->firstChild; item; item = item->next) {
      if (item->rect.Contains(point)) return item;
    }
  }
  return nullptr;
}

// Depth-first search that leaves the ancestors of target in m_columns, without target itself. An
// item is pushed before its subtree is searched and popped again when the target is not there, so
// a failed search leaves the chain as it was.
bool MenuWnd::AppendPathTo(MenuItem* parent, const MenuItem* target) {
  for (MenuItem* item = parent->firstChild; item; item = item->next) {
    if (item == target) return true;
    m_columns.push_back(item);
    if (AppendPathTo(item, target)) return true;
    m_columns.pop_back();
  }
  return false;
}

void MenuWnd::UpdateHover(const CVector2& point) {
  if (!m_root) return;
  MenuItem* found = ItemAt(point);
  // The same item again needs no new chain or layout.
  if (found == m_hoverItem) return;
  m_columns.clear();
  m_columns.push_back(m_root);
  // For a leaf C under item A the chain becomes root, A. For A itself it is just the root, and the
  // step below adds A to open its submenu. Off the items, the chain falls back to the root.
  if (found) AppendPathTo(m_root, found);
  if (found && found->firstChild) {
    m_columns.push_back(found);
    LayoutColumn(found->firstChild);
  }
  m_hoverItem = found;
}

int MenuWnd::OnMouseMove(const CVector2& point, const CVector2& motion) {
  // With another modal window on top, the open columns stay as they are.
  if (IsTopModal()) UpdateHover(point);
  return Wnd::OnMouseMove(point, motion);
}

int MenuWnd::OnMouseLeave() {
  m_pressed = false;
  return Wnd::OnMouseLeave();
}

// The press that opens the menu is spent on its modal life: the choice is made by a later
// click inside it. The owner may destroy the menu while it runs.
int MenuWnd::OnLButton(int pressed, const CVector2& point) {
  WndStation* station = GetWndStation();
  if (pressed && !IsOpen() && station) {
    const WndHandle self = GetHandle();
    station->DoModal(this);
    // The handle was taken before DoModal so that this test can tell whether the menu still
    // exists; members must not be touched before it.
    if (Wnd::FromHandle(self) != this) return 1;
    m_pressed = false;
    return Wnd::OnLButton(pressed, point);
  }
  // A release counts as a click only after a press that was not cancelled by the mouse leaving the
  // menu.
  if (!pressed && m_pressed) ChooseAt(point);
  m_pressed = pressed != 0;
  return Wnd::OnLButton(pressed, point);
}

// The menu closes whatever the point names; only a leaf sends its command.
void MenuWnd::ChooseAt(const CVector2& point) {
  // Hover is brought up to date first, so the choice follows the release point and not the last
  // mouse move.
  if (IsTopModal()) UpdateHover(point);
  CloseModal(RESULT_NONE);
  vokApplication* application = GetApplication();
  if (!application || !m_hoverItem || m_hoverItem->firstChild) return;
  application->PostEvent(m_hoverItem->command, 0, 0, 0, 0);
}

void MenuWnd::DrawItem(const DrawContext& ctx, const MenuItem& item, uint32_t colour) {
  GfxServer* server = GetGfxServer();
  if (!server) return;
  server->FillRect(ctx, item.rect, colour);
  server->DrawText(ctx, CVector2(item.rect.x + kCaptionIndent, item.rect.y), item.caption, kMenuFont, 0, false, false);
}

uint32_t MenuWnd::Draw(const DrawContext& ctx) {
  if (!m_root) return 1;
  if (!IsOpen()) {
    const uint32_t colour = Wnd::m_hovered ? kClosedHoverColour : kClosedColour;
    for (const MenuItem* item = m_root->firstChild; item; item = item->next) DrawItem(ctx, *item, colour);
    return 1;
  }
  for (const MenuItem* open : m_columns) {
    for (const MenuItem* item = open->firstChild; item; item = item->next) {
      DrawItem(ctx, *item, item == m_hoverItem ? kHoveredColour : kItemColour);
    }
  }
  return 1;
}
