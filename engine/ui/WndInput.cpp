// Wnd: the default input handlers (mouse, dragging, keys, focus, activation) and the
// per-window tooltip: armed when the mouse enters, shown after a delay, hidden later.

#include <algorithm>

#include "engine/app/vokApplication.h"
#include "engine/ui/Cursor.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/Wnd.h"
#include "engine/ui/WndStation.h"

namespace {

// The tooltip window: transparent, visible, caption centred both ways.
constexpr uint32_t kTipStyle = WND_TRANSPARENT | WND_VISIBLE | WND_CENTERX | WND_CENTERY;
constexpr int32_t kTipTextWidth = 500;
// The padding is added once to the measured text: a caption of 100 by 16 units gives a window of
// 137 by 29.
constexpr float kTipPadX = 5.0f + 32.0f;
constexpr float kTipPadY = 5.0f + 8.0f;
constexpr float kScreenWidth = 1024.0f;
constexpr float kScreenHeight = 768.0f;

// Only the size of rect counts, so the point must be local to the window. The far edges are
// outside: with a width of 100, x = 100 is not in.
bool Inside(const CVector2& point, const CRect& rect) {
  return point.x >= 0.0f && point.x < rect.w && point.y >= 0.0f && point.y < rect.h;
}

// The mouse position in UI units.
CVector2 MousePosition() {
  vokApplication* application = GetApplication();
  if (!application) return CVector2(0.0f, 0.0f);
  CVector2 mouse(static_cast<float>(application->GetMouseX()), static_cast<float>(application->GetMouseY()));
  if (IRenderer* renderer = application->GetRenderer()) renderer->AbsToRel(mouse.x, mouse.y);
  return mouse;
}

// Keeps a span on the screen: pulled back from the far edge, then pushed off the near one.
float KeepOnScreen(float start, float length, float limit) {
  // A span of 137 starting at 950 ends at 1087, 63 past 1024, and is pulled back to 887. A span
  // longer than the screen starts at 0 and runs off the far edge.
  if (start + length > limit) start -= start + length - limit;
  return std::max(start, 0.0f);
}

}  // namespace

Wnd* Wnd::ForwardTarget() const { return HasStyle(WND_PASSTOPARENT) ? GetParentWnd() : nullptr; }

// ---- Frame update and tooltip ----

int Wnd::Update(uint32_t, uint32_t elapsed) {
  if (m_tipText.empty()) return 1;
  // The timer is positive while it counts down, 0 when due and -1 when idle. It serves both the
  // delay before showing and the time on screen; m_tipWnd tells which of the two has run out.
  if (m_tipTimer > 0) {
    // Stops at exactly 0: with 10 ms left and 16 ms elapsed, a plain subtraction would give -6,
    // which the test below takes for idle, and the tooltip would neither appear nor go.
    m_tipTimer = elapsed >= static_cast<uint32_t>(m_tipTimer) ? 0 : m_tipTimer - static_cast<int32_t>(elapsed);
  }
  if (m_tipTimer != 0) return 1;
  if (m_tipWnd) {
    PostTipEvent(AE_TOOLTIP_HIDE);
    // Idle from here on, so the next frames do not post the hide event again before the station
    // handles the first one.
    m_tipTimer = -1;
    return 1;
  }
  // The new window has no parent yet; this window holds it until the station handles the posted
  // event and links it in, outside the drawing pass.
  m_tipWnd = CreateTooltipWindow();
  m_tipWnd->m_paneName = "wnd3";
  PostTipEvent(AE_TOOLTIP_SHOW);
  m_tipTimer = kTipShowMs;
  return 1;
}

void Wnd::PostTipEvent(int32_t type) {
  if (vokApplication* application = GetApplication()) application->PostEvent(type, m_handle, 0, 0, 0);
}

Wnd* Wnd::CreateTooltipWindow() {
  Wnd* tip = new Wnd();
  tip->Create(m_tipText, kTipStyle, CRect(), 0);
  CVector2 size(0.0f, 0.0f);
  GfxServer* server = GetGfxServer();
  if (!tip->m_caption.empty() && server) {
    size = server->MeasureText(tip->m_caption, GfxServer::FONT_TOOLTIP, tip->m_wrap, kTipTextWidth, false, false);
  }
  const float width = size.x + kTipPadX;
  const float height = size.y + kTipPadY;
  const CVector2 mouse = MousePosition();
  float below = mouse.y;
  Cursor cursor;
  if (GetCursor(cursor)) below += cursor.sizeY;
  tip->m_rect = CRect(width, height);
  tip->m_rect.x = KeepOnScreen(mouse.x - width / 2.0f, width, kScreenWidth);
  tip->m_rect.y = KeepOnScreen(below, height, kScreenHeight);
  tip->SetFontChecked(GfxServer::FONT_TOOLTIP);
  return tip;
}

// Also drops a tooltip window that the station never showed, so none is left behind.
void Wnd::HideTooltip() {
  // Set before any return, so a delay still counting down is cancelled as well.
  m_tipTimer = -1;
  if (!m_tipWnd) return;
  WndStation* station = GetWndStation();
  if (station && station->GetTipOwner() == this) {
    station->HideTooltip();
    return;
  }
  Wnd* tip = m_tipWnd;
  m_tipWnd = nullptr;
  delete tip;
}

// ---- Mouse ----

int Wnd::OnMouseEnter() {
  m_hovered = 1;
  if (!m_tipText.empty() && GetParentWnd()) m_tipTimer = kTipDelayMs;
  return 1;
}

int Wnd::OnMouseLeave() {
  m_hovered = 0;
  HideTooltip();
  return 1;
}

int Wnd::OnMouseMove(const CVector2& point, const CVector2& motion) {
  if (Wnd* parent = ForwardTarget()) parent->OnMouseMove(ToParent(point), motion);
  if (m_dragging != 1) return 1;
  WndStation* station = GetWndStation();
  MoveDragged(point);
  if (station && station->GetCapture() == this) return 1;
  // The capture went elsewhere (a modal window opened): the drag is cancelled and the
  // window goes back to where the drag started.
  if (station) station->SetCapture(nullptr);
  // m_dragStart is the grab point in the parent's units and m_dragGrab the same point local to the
  // window; their difference is the old corner. Grabbed at (10, 5), a window at (100, 50) has the
  // start (110, 55) and returns to (100, 50).
  EndDrag(CVector2(m_dragStart.x - m_dragGrab.x, m_dragStart.y - m_dragGrab.y));
  return 1;
}

int Wnd::OnLButton(int pressed, const CVector2& point) {
  if (Wnd* parent = ForwardTarget()) parent->OnLButton(pressed, ToParent(point));
  if (!Inside(point, GetRect())) return 0;
  WndStation* station = GetWndStation();
  if (HasStyle(WND_DRAGGABLE)) {
    if (pressed && !m_dragging) {
      if (station) station->SetCapture(this);
      m_dragging = 1;
      m_dragStart = ToParent(point);
      m_dragGrab = point;
    } else if (m_dragging) {
      MoveDragged(point);
      if (station) station->SetCapture(nullptr);
      EndDrag(m_dragPos);
    }
  }
  if (HasStyle(WND_TABSTOP) && station) station->Activate(this);
  HideTooltip();
  return 1;
}

int Wnd::OnRButton(int pressed, const CVector2& point) {
  if (Wnd* parent = ForwardTarget()) parent->OnRButton(pressed, ToParent(point));
  return 1;
}

int Wnd::OnMButton(int pressed, const CVector2& point) {
  if (Wnd* parent = ForwardTarget()) parent->OnMButton(pressed, ToParent(point));
  return 1;
}

int Wnd::OnMouseWheel(int steps, const CVector2& point) {
  if (Wnd* parent = ForwardTarget()) parent->OnMouseWheel(steps, ToParent(point));
  return 1;
}

// ---- Dragging ----

void Wnd::MoveDragged(const CVector2& point) {
  // The point is local to the window where it stands now, so the window shifts by the distance
  // from the grab point: at x = 100, grabbed at 10, a point at 14 moves it to 104.
  CVector2 position(m_rect.x + point.x - m_dragGrab.x, m_rect.y + point.y - m_dragGrab.y);
  const Wnd* parent = GetParentWnd();
  if (HasStyle(WND_DRAGINSIDE) && parent) {
    const CVector2 unclamped = position;
    position.x = std::max(position.x, 0.0f);
    position.y = std::max(position.y, 0.0f);
    // The overshoot is taken from the unclamped position: a window 50 wide at 170 in a parent 200
    // wide is 20 over and lands on 150. For a window that fits its parent, at most one correction
    // applies per axis.
    if (unclamped.x + m_rect.w > parent->m_rect.w) position.x -= unclamped.x + m_rect.w - parent->m_rect.w;
    if (unclamped.y + m_rect.h > parent->m_rect.h) position.y -= unclamped.y + m_rect.h - parent->m_rect.h;
  }
  m_dragLast = point;
  m_dragPos = position;
  m_rect.x = position.x;
  m_rect.y = position.y;
}

void Wnd::EndDrag(const CVector2& position) {
  m_rect.x = position.x;
  m_rect.y = position.y;
  m_dragging = 0;
}

// ---- Keys, focus, commands, activation ----

int Wnd::OnKey(uint16_t code, uint8_t scanCode, bool pressed) {
  if (Wnd* parent = ForwardTarget()) parent->OnKey(code, scanCode, pressed);
  return 0;
}

int Wnd::OnKillFocus() {
  m_hasFocus = 0;
  return 1;
}

int Wnd::OnSetFocus() {
  m_hasFocus = 1;
  return 1;
}

int Wnd::OnCommand(Wnd*, int32_t, int32_t) { return 0; }

void Wnd::OnResize() {}

// A modal window hands the activation on to its first control in the tab order.
int Wnd::OnActivate(bool active) {
  if (!active || !HasStyle(WND_MODAL)) return 1;
  WndStation* station = GetWndStation();
  // This runs inside the station's Activate for the modal window. The nested call sends this
  // window OnActivate(false), which returns at once, so the two do not chase each other. Without a
  // control the modal window stays active.
  if (Wnd* first = NextInTabOrder(nullptr, false); first && station) station->Activate(first);
  return 1;
}

int Wnd::GetCursor(Cursor& out) {
  if (WndStation* station = GetWndStation()) station->GetCurrentCursor(out);
  return 1;
}
