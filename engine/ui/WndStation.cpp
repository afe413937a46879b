// WndStation: life cycle, event routing, hover, focus, capture and activation, and the
// bookkeeping that keeps the station's references valid while windows come and go.

#include "engine/ui/WndStation.h"

#include "core/Assert.h"
#include "core/Kernel.h"
#include "engine/app/vokApplication.h"
#include "engine/ui/Cursor.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/ModalWnd.h"

namespace {

// Set at the start of the station's constructor body and cleared at the end of its destructor
// body, so windows can reach the station through GetWndStation while it builds up and tears down.
// Outside that span it is null.
WndStation* g_station = nullptr;

constexpr float kScreenWidth = 1024.0f;
constexpr float kScreenHeight = 768.0f;
const char* const kDefaultCursorPath = "data\\cursors\\default.cursor";

// Both halves are signed, so positions left of or above the origin survive: 0xFFFB000A splits into
// low 10 and high -5.
int16_t Low(int32_t word) { return static_cast<int16_t>(static_cast<uint32_t>(word) & 0xFFFFu); }
int16_t High(int32_t word) { return static_cast<int16_t>(static_cast<uint32_t>(word) >> 16); }

// A pair of pixel values of a mouse event in UI units.
CVector2 ToUiUnits(int32_t word) {
  CVector2 value(static_cast<float>(Low(word)), static_cast<float>(High(word)));
  if (IRenderer* renderer = UiRenderer()) renderer->AbsToRel(value.x, value.y);
  return value;
}

}  // namespace

WndStation* GetWndStation() { return g_station; }

rtClass* WndStation::GetStationRecord() {
  static rtClass record = {"WndStation", static_cast<int32_t>(sizeof(WndStation)), nullptr,
                           &Wnd::GetClassRecord, -1, nullptr, 0};
  return &record;
}

rtClass* WndStation::GetStationClass() const { return GetStationRecord(); }

WndStation::WndStation() {
  g_station = this;
  // The station stands in wherever no window is hovered, focused or active; the capture, by
  // contrast, uses null for none.
  m_hover = this;
  m_focus = this;
  m_active = this;
  if (!GetGfxServer()) {
    m_gfxServer = new GfxServer();
    SetGfxServer(m_gfxServer);
  }
  Wnd::Create(u"WndStation", WND_NODRAW, CRect(0.0f, 0.0f, kScreenWidth, kScreenHeight), 0);
  m_cursor = new Cursor();
}

// The children go while the station can still clear its references to them.
WndStation::~WndStation() {
  // Emptied first, because OnWindowRemoved reports a modal window that is removed while still on
  // the stack.
  m_modals.clear();
  DeleteChildren();
  delete m_cursor;
  m_cursor = nullptr;
  ReleaseGfxServer();
  g_station = nullptr;
}

int WndStation::Create(const CStr& resourcePath, const CStr& schemaPath) {
  if (!m_cursor) m_cursor = new Cursor();
  m_cursor->Load(kDefaultCursorPath);
  if (GfxServer* server = GetGfxServer()) {
    server->Init();
    server->SetSchema(schemaPath);
  }
  SetDefaultStrings();
  LoadStrings(resourcePath);
  return 1;
}

int WndStation::Destroy() {
  // The order matters: windows go while the graphics server still exists, and a server the station
  // made goes last, after the cursor.
  DeleteChildren();
  if (GfxServer* server = GetGfxServer()) server->Done();
  // The cursor gives its texture back as it goes.
  delete m_cursor;
  m_cursor = nullptr;
  ReleaseGfxServer();
  return 1;
}

// Only the server the station made is destroyed; one made elsewhere belongs to its maker.
void WndStation::ReleaseGfxServer() {
  if (!m_gfxServer) return;
  if (GetGfxServer() == m_gfxServer) SetGfxServer(nullptr);
  delete m_gfxServer;
  m_gfxServer = nullptr;
}

int WndStation::GetCurrentCursor(Cursor& out) {
  if (m_cursor) out.Assign(*m_cursor);
  return 1;
}

// ---- Event entry ----

int WndStation::HandleEvent(const AppEvent& event) {
  const int result = RouteEvent(event);
  if (event.type >= AE_USER) OnUserEvent(event);
  return result;
}

int WndStation::RouteEvent(const AppEvent& event) {
  switch (event.type) {
    case AE_MODECHANGED:
      ResizeTree(this);
      return 0;
    case AE_HANDLER_OFF:
    case AE_HANDLER_ON:
      return 1;
    case AE_KEYDOWN:
    case AE_KEYUP:
      return DispatchKey(event);
    case AE_MOUSEMOVE:
    case AE_LBUTTON:
    case AE_RBUTTON:
    case AE_MBUTTON:
    case AE_WHEEL:
      return DispatchMouse(event);
    case AE_CLOSEMODAL:
      return HandleCloseModal(event);
    case AE_COMMAND:
      return HandleCommand(event);
    case AE_TOOLTIP_SHOW:
      ShowTooltip(Wnd::FromHandle(event.data0));
      return 0;
    case AE_TOOLTIP_HIDE:
      // A window that is no longer there has no tooltip to hide.
      if (Wnd* owner = Wnd::FromHandle(event.data0)) owner->HideTooltip();
      return 0;
    default:
      return 0;
  }
}

void WndStation::ResizeTree(Wnd* wnd) {
  wnd->OnResize();
  // The next sibling is read after the child's subtree has run, so an OnResize must not destroy or
  // unlink its own window.
  for (Wnd* child = wnd->GetFirstChildWnd(); child; child = child->GetNextWnd()) ResizeTree(child);
}

// Events name windows by handle: an event whose window is gone is dropped.
int WndStation::HandleCloseModal(const AppEvent& event) {
  ModalWnd* wnd = RT_DYNCAST(Wnd::FromHandle(event.data0), ModalWnd);
  if (!wnd) return 0;
  // OnCloseModal can refuse with 0; the window then stays open, yet the event counts as taken.
  if (wnd->OnCloseModal()) EndModal(wnd, event.data1);
  return 1;
}

int WndStation::HandleCommand(const AppEvent& event) {
  Wnd* sender = Wnd::FromHandle(event.data0);
  Wnd* target = Wnd::FromHandle(event.data1);
  if (!sender || !target) return 0;
  target->OnCommand(sender, sender->m_id, event.data2);
  return 1;
}

// ---- Mouse ----

Wnd* WndStation::RedirectToModal(Wnd* target) const {
  ModalWnd* top = GetTopModal();
  // The station counts as outside too, so with a dialog open a click on empty screen goes to the
  // dialog rather than to the game.
  if (!top || !target || target == top || IsDescendant(target, top)) return target;
  return top;
}

Wnd* WndStation::MouseTarget(const CVector2& point) const {
  if (m_capture) return m_capture;
  for (Wnd* child = GetFirstChildWnd(); child; child = child->GetNextWnd()) {
    if (!child->HasStyle(WND_VISIBLE) || !IsPointInWindow(child, point)) continue;
    // A null here means the child let the point through, being transparent or disabled, and the
    // search goes on with the window behind it.
    if (Wnd* hit = HitTest(child, point, false)) return hit;
  }
  return const_cast<WndStation*>(this);
}

int WndStation::DispatchMouse(const AppEvent& event) {
  const CVector2 point = ToUiUnits(event.data0);
  const CVector2 motion = event.type == AE_MOUSEMOVE ? ToUiUnits(event.data1) : CVector2(0.0f, 0.0f);
  // Kept for DrawAll, which repeats the hit test every frame, so the hover follows windows that
  // move or close under a still mouse.
  m_mousePos = point;
  Wnd* target = RedirectToModal(MouseTarget(point));
  const CVector2 local = target->ScreenToLocal(point);
  SetHover(target);
  const int handled = CallMouseHandler(target, event, local, motion);
  if (target == this) return OnUserEvent(event);
  if (event.type != AE_MOUSEMOVE) return handled;
  // The game hears of moves that a window took as AE_WNDMOUSEMOVE.
  AppEvent moved = event;
  moved.type = AE_WNDMOUSEMOVE;
  return OnUserEvent(moved);
}

int WndStation::CallMouseHandler(Wnd* target, const AppEvent& event, const CVector2& point, const CVector2& motion) {
  const int pressed = (event.data1 & 0xFFFF) != 0 ? 1 : 0;
  switch (event.type) {
    case AE_MOUSEMOVE:
      return target->OnMouseMove(point, motion);
    case AE_LBUTTON:
      return target->OnLButton(pressed, point);
    case AE_RBUTTON:
      return target->OnRButton(pressed, point);
    case AE_MBUTTON:
      return target->OnMButton(pressed, point);
    default:
      return target->OnMouseWheel(Low(event.data1), point);
  }
}

void WndStation::SetHover(Wnd* target) {
  if (target == m_hover) return;
  Wnd* old = m_hover;
  // Changed before the handlers run, so code they reach already sees the new hover window. The
  // target must not be null; MouseTarget falls back to the station to guarantee that.
  m_hover = target;
  if (old) old->OnMouseLeave();
  target->OnMouseEnter();
}

Wnd* WndStation::HitTest(Wnd* wnd, const CVector2& point, bool force) const {
  // Front-most children come first, and each before its parent, so the deepest window wins. wnd
  // itself is not checked against the point: the caller has to do that.
  for (Wnd* child = wnd->GetFirstChildWnd(); child; child = child->GetNextWnd()) {
    if (!child->HasStyle(WND_VISIBLE) && !force) continue;
    if (!IsPointInWindow(child, point)) continue;
    if (Wnd* hit = HitTest(child, point, force)) return hit;
  }
  if (!force && wnd->HasStyle(WND_DISABLED | WND_TRANSPARENT)) return nullptr;
  return wnd;
}

bool WndStation::IsPointInWindow(const Wnd* wnd, const CVector2& point) const {
  return wnd->RectToScreen(wnd->m_rect.AtOrigin()).Contains(point);
}

bool WndStation::IsDescendant(const Wnd* a, const Wnd* b) const {
  VOK_ASSERT(b);
  if (!a || !b) return false;
  for (const Wnd* up = a->GetParentWnd(); up; up = up->GetParentWnd()) {
    if (up == b) return true;
  }
  return false;
}

bool WndStation::IsInside(const Wnd* wnd, const Wnd* root) {
  // Unlike IsDescendant, this starts at wnd itself. Null is inside nothing, so empty references
  // can be passed.
  for (const Wnd* up = wnd; up; up = up->GetParentWnd()) {
    if (up == root) return true;
  }
  return false;
}

// ---- Keys ----

int WndStation::DispatchKey(const AppEvent& event) {
  if (!m_focus) return 0;
  // The key code is in the low 16 bits and the scan code in the top 8: 0x1C00000D gives code 0x0D
  // and scan code 0x1C.
  const auto code = static_cast<uint16_t>(event.data0 & 0xFFFF);
  const auto scanCode = static_cast<uint8_t>(static_cast<uint32_t>(event.data0) >> 24);
  const bool pressed = event.type == AE_KEYDOWN;
  for (Wnd* wnd = RedirectToModal(m_focus); wnd && wnd != this; wnd = wnd->GetParentWnd()) {
    const WndHandle handle = wnd->GetHandle();
    if (const int result = wnd->OnKey(code, scanCode, pressed)) return result;
    // A window that destroyed itself over the key ends the walk.
    if (Wnd::FromHandle(handle) != wnd) return 0;
  }
  // The game gets keys only while the station has the focus and the modal stack is empty;
  // otherwise a key that no window took is dropped.
  if (m_focus == this && m_modals.empty()) return OnUserEvent(event);
  return 0;
}

int WndStation::SendKeyClick(Wnd* wnd, uint16_t code, uint8_t scanCode) {
  if (!wnd) return 0;
  const WndHandle handle = wnd->GetHandle();
  wnd->OnKey(code, scanCode, true);
  // The press may have destroyed the window.
  if (Wnd::FromHandle(handle) == wnd) wnd->OnKey(code, scanCode, false);
  return 1;
}

// ---- Capture, focus, activation ----

Wnd* WndStation::SetCapture(Wnd* wnd) {
  Wnd* old = m_capture;
  // Neither window is told, which is why a dragging window checks GetCapture itself.
  m_capture = wnd;
  return old;
}

Wnd* WndStation::SetFocus(Wnd* wnd) {
  Wnd* old = m_focus;
  // There is no check for the same window: focusing it again sends both OnKillFocus and
  // OnSetFocus.
  if (old) old->OnKillFocus();
  m_focus = wnd ? wnd : this;
  m_focus->OnSetFocus();
  return old;
}

// The focus moves before the window hears of its activation, so a window that hands the
// activation on (a modal window to its first control) leaves the focus with that control.
int WndStation::Activate(Wnd* wnd) {
  if (!wnd) wnd = this;
  // An already active window is neither brought to the front nor given the focus again.
  if (wnd == m_active) return 0;
  Wnd* old = m_active;
  if (old) {
    old->OnActivate(false);
    if (old->HasStyle(WND_TAKEFOCUS)) SetFocus(nullptr);
  }
  m_active = wnd;
  if (wnd->HasStyle(WND_TAKEFOCUS)) SetFocus(wnd);
  // The handler may destroy the window; the handle tells afterwards whether wnd may still be used.
  const WndHandle handle = wnd->GetHandle();
  wnd->OnActivate(true);
  if (Wnd::FromHandle(handle) == wnd) BringToFront(wnd);
  return 1;
}

void WndStation::BringToFront(Wnd* wnd) {
  // Each ancestor becomes the first child of its own parent. First means front: HitTest tries it
  // first and DrawWindow draws it last.
  for (Wnd* up = wnd; up->GetParentWnd(); up = up->GetParentWnd()) up->GetParentWnd()->LinkChildFirst(up);
}

// ---- Windows coming and going ----

int WndStation::OnWindowAdded(Wnd*, Wnd*) { return 1; }

int WndStation::OnWindowRemoved(Wnd* parent, Wnd* child) {
  // PopModal takes a window off the stack before removing it, so a match here means a modal window
  // is being removed while its loop still runs.
  if (IsModal(RT_DYNCAST(child, ModalWnd))) {
    vok::AssertFailed("!IsModal( RT_DYNCAST( wnd, ModalWnd ) )", __FILE__, __LINE__);
  }
  // This runs while the child is still linked, so the parent chains that IsInside climbs are
  // intact. Activation comes first since it can itself move the focus; the focus is then tested as
  // Activate left it.
  if (IsInside(m_active, child)) Activate(parent);
  if (IsInside(m_focus, child)) SetFocus(nullptr);
  if (IsInside(m_capture, child)) m_capture = nullptr;
  if (IsInside(m_hover, child)) {
    m_hover->OnMouseLeave();
    m_hover = parent;
  }
  if (IsInside(m_tipOwner, child)) HideTooltip();
  return 1;
}

// A window destroyed while it had no parent was never seen by OnWindowRemoved.
void WndStation::OnWindowDestroyed(Wnd* wnd) {
  // The tooltip window itself goes when the station's children are destroyed.
  if (m_tipOwner && m_tipOwner->m_tipWnd == wnd) {
    // The tooltip is already being destroyed; clearing the owner's pointer keeps HideTooltip from
    // deleting it a second time.
    m_tipOwner->m_tipWnd = nullptr;
    m_tipOwner->m_tipTimer = -1;
    m_tipOwner = nullptr;
  }
  // Plain assignments, since SetFocus and Activate would call handlers on the window being
  // destroyed.
  if (m_hover == wnd) m_hover = this;
  if (m_focus == wnd) m_focus = this;
  if (m_active == wnd) m_active = this;
  if (m_capture == wnd) m_capture = nullptr;
  if (m_tipOwner == wnd) m_tipOwner = nullptr;
  for (ModalWnd*& modal : m_modals) {
    if (static_cast<Wnd*>(modal) == wnd) modal = nullptr;
  }
}

// ---- Commands and tooltip ----

int WndStation::PostCommand(Wnd* sender, Wnd* target, int32_t param) {
  vokApplication* application = GetApplication();
  if (!sender || !target || !application) return 0;
  application->PostEvent(AE_COMMAND, sender->GetHandle(), target->GetHandle(), param, 0);
  return 1;
}

void WndStation::ShowTooltip(Wnd* owner) {
  if (!owner) return;
  HideTooltip();
  m_tipOwner = owner;
  Wnd* tip = owner->m_tipWnd;
  // The owner may have hidden its tooltip between posting the event and now.
  if (!tip) return;
  AddChild(tip);
  VOK_ASSERT(this == tip->GetParentWnd());
  VOK_ASSERT(IsDirectChild(tip));
  LinkChildFirst(tip);
}

void WndStation::HideTooltip() {
  Wnd* owner = m_tipOwner;
  if (!owner) return;
  // Everything is reset before the window is removed and deleted, because both steps can come back
  // into OnWindowRemoved and OnWindowDestroyed, which must find no tooltip owner.
  m_tipOwner = nullptr;
  Wnd* tip = owner->m_tipWnd;
  owner->m_tipWnd = nullptr;
  owner->m_tipTimer = -1;
  if (!tip) return;
  if (IsDirectChild(tip)) RemoveChild(tip);
  delete tip;
}
