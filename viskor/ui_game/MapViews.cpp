/*
 * Gives the map layer its two windows. Each view sets its sizes, creates its window from them,
 * draws the layer after its own background and offers right clicks to the layer's move order.
 * GetMapRect is the map area inside the view, and GetScreenRect the same area on the screen for
 * drawing. Each view clears its marks in its destructor, while it can still detach them.
 */
#include "viskor/ui_game/MapViews.h"

#include "core/Kernel.h"
#include "engine/ui/WndStation.h"
#include "viskor/client/GameWindowList.h"
#include "viskor/ui_game/MinimapMarkWnd.h"
#include "viskor/ui_game/UiText.h"

namespace {

constexpr float kScreenWidth = 1024.0f;
constexpr float kScreenHeight = 768.0f;

// A right-button event that orders: a press on the map area with troops selected.
bool OrdersAt(MapLayer& layer, int pressed, const CVector2& point) {
  return pressed && layer.GetWorld().HasSelection() && layer.InMapArea(point.x, point.y);
}

// What the base window does with a right-button event it passes on: to the parent, in its
// coordinates, for a window of style 0x20.
void PassOnRButton(Wnd& wnd, int pressed, const CVector2& point) {
  Wnd* parent = wnd.GetParentWnd();
  if (!wnd.HasStyle(WND_PASSTOPARENT) || !parent) return;
  const CRect rect = wnd.GetRect();
  parent->OnRButton(pressed, CVector2(point.x + rect.x, point.y + rect.y));
}

// Marks of towns go last among the children (drawn behind), the others first (in front).
void AttachTo(Wnd& view, MinimapMarkWnd* mark) {
  view.AddChild(mark);
  if (mark->Info().townMark == 0) view.LinkChildFirst(mark);
}

// The order matters: the units must lie over the map picture, and the view field over both.
void DrawLayer(MapLayer& layer) {
  layer.DrawMap();
  layer.DrawUnits();
  layer.DrawFov();
}

}  // namespace

// ---- MinimapWnd ----

MinimapWnd::MinimapWnd(MapWorld& world, const IconTable* icons, GameWindowList& windows)
    : MapLayer(world, icons), m_windows(windows) {
  // These replace the layer's full map defaults and must come before Create, which needs the map
  // size: 128 + 2 x 8 = 144 a side, so the window starts at x = 1024 - 144 = 880 and y = 450.
  m_MapSize = 128.0f;
  m_MarkHalfSize = 8.0f;
  m_MarkStyle = 1;
  m_FovWidth = 30.0f;
  m_FovHeight = 15.0f;
  m_SnapDistance = 2.0f;
  m_UnitHalfSize = 2.0f;
  const float side = m_MapSize + 2.0f * m_Style.margin;
  Create(CStrW(), WND_VISIBLE, SizedRect(kScreenWidth - side, m_Style.top, side, side), 0);
  m_paneName = CStr("wnd3");
  m_windows.ShowGameWnd(this);
}

// Leaves the game windows first, then drops the marks while DetachMark still reaches this view.
MinimapWnd::~MinimapWnd() {
  m_windows.HideGameWnd(this);
  ClearMarks();
}

uint32_t MinimapWnd::Draw(const DrawContext& ctx) {
  const uint32_t drawn = Wnd::Draw(ctx);
  DrawLayer(*this);
  return drawn;
}

int MinimapWnd::OnRButton(int pressed, const CVector2& point) {
  if (OrdersAt(*this, pressed, point)) OrderMoveTo(point.x, point.y);
  // The click is passed on even when it gave an order, unlike on the full map.
  PassOnRButton(*this, pressed, point);
  return 1;
}

int MinimapWnd::GetCursor(Cursor& out) {
  out.Assign(m_Cursor);
  return 1;
}

// The icon depends on the owner alone, so the units here share at most four pictures. A relation
// outside the four values gets no picture.
rend::TexHandle MinimapWnd::GetUnitImage(const MapUnit& unit) {
  switch (GetWorld().Relation(m_OwnPlayerId, unit.belong)) {
    case MAP_ENEMY: return Icon(m_Style.enemyIcon);
    case MAP_NEUTRAL: return Icon(m_Style.neutralIcon);
    case MAP_ALLY: return Icon(m_Style.allyIcon);
    case MAP_OWN: return Icon(m_Style.ownIcon);
    default: return rend::INVALID_HANDLE;
  }
}

CRect MinimapWnd::GetMapRect() { return SizedRect(m_Style.margin, m_Style.margin, m_MapSize, m_MapSize); }

int32_t MinimapWnd::GetMarkKind(const MapMark& info) { return info.townMark != 0 ? 1 : 0; }

CRect MinimapWnd::GetScreenRect() { return RectToScreen(GetMapRect()); }

void MinimapWnd::AttachMark(MinimapMarkWnd* mark) { AttachTo(*this, mark); }

void MinimapWnd::DetachMark(MinimapMarkWnd* mark) { RemoveChild(mark); }

// ---- MapWnd ----

MapWnd::MapWnd(MapWorld& world, const IconTable* icons) : MapLayer(world, icons) {
  // 512 + 64 = 576 wide and 64 + 24 + 45 + 512 = 645 high, which centres the window at (224,
  // 61.5).
  const float width = m_MapSize + 2.0f * m_Margin;
  const float height = 2.0f * m_Margin + m_ButtonGap + m_ButtonHeight + m_MapSize;
  ModalWnd::Create(CStrW(), kStyle,
                   SizedRect((kScreenWidth - width) * 0.5f, (kScreenHeight - height) * 0.5f, width, height), 0);
  auto* button = dynamic_cast<Wnd*>(Kernel::Instance()->New(CStr("ButtonWnd")));
  // Without the button class the map still works, and Escape or M closes it.
  if (!button) return;
  const WndStation* station = GetWndStation();
  const CStrW caption = station ? station->GetString(CStr("Close")) : CStrW();
  // The button is centred at x = 220.5. Its top is at 645 - 32 - 45 = 568, which is the gap of 24
  // below the map's lower edge at 544.
  button->Create(caption, 0,
                 SizedRect((width - m_ButtonWidth) * 0.5f, height - m_Margin - m_ButtonHeight, m_ButtonWidth,
                           m_ButtonHeight),
                 1);
  AddChild(button);
}

MapWnd::~MapWnd() { ClearMarks(); }

uint32_t MapWnd::Draw(const DrawContext& ctx) {
  const uint32_t drawn = ModalWnd::Draw(ctx);
  DrawLayer(*this);
  return drawn;
}

int MapWnd::OnRButton(int pressed, const CVector2& point) {
  // When no order went, because the click missed the area, nothing was selected or no free target
  // was found, the map stays open and the click goes to the parent.
  if (OrdersAt(*this, pressed, point) && OrderMoveTo(point.x, point.y)) {
    CloseModal(0);
    return 1;
  }
  PassOnRButton(*this, pressed, point);
  return 1;
}

int MapWnd::OnKey(uint16_t code, uint8_t scanCode, bool pressed) {
  // Closing uses up the key.
  if (pressed && (scanCode == kScanEscape || scanCode == kScanM)) {
    CloseModal(0);
    return 1;
  }
  // Space does not return here: the dialog's own key handling still gets it.
  if (pressed && scanCode == kScanSpace) GetWorld().PressImpulse(kPauseImpulse);
  return ModalWnd::OnKey(code, scanCode, pressed);
}

int MapWnd::GetCursor(Cursor& out) {
  out.Assign(m_Cursor);
  return 1;
}

CRect MapWnd::GetMapRect() { return SizedRect(m_Margin, m_Margin, m_MapSize, m_MapSize); }

CRect MapWnd::GetScreenRect() { return RectToScreen(GetMapRect()); }

void MapWnd::AttachMark(MinimapMarkWnd* mark) { AttachTo(*this, mark); }

void MapWnd::DetachMark(MinimapMarkWnd* mark) { RemoveChild(mark); }
