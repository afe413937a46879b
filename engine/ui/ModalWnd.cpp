/*
 * Handles the keys of a dialog and its way of closing. OnKey tries Tab, then Enter, then Escape;
 * Escape and commands end in CloseModal, which only posts an event, so the window is still running
 * when it returns. The destructor takes a window that is still running off the station.
 */
#include "engine/ui/ModalWnd.h"

#include "engine/app/vokApplication.h"
#include "engine/ui/WndStation.h"

RT_IMPLEMENT_CLASS(ModalWnd, Wnd, nullptr)

namespace {

// OnKey clears both bits before comparing with KEY_TAB; in OnTab either one reverses the
// direction.
constexpr uint16_t kShiftBits = 0x1000 | 0x2000;
constexpr uint8_t kScanSpace = 57;

}  // namespace

ModalWnd::ModalWnd() { m_style |= WND_MODAL; }

ModalWnd::ModalWnd(const ModalWnd& other) : Wnd(other) { m_style |= WND_MODAL; }

// The top window ends at once; one below it stays on the stack as an empty entry until the
// loops nested in its own have returned.
ModalWnd::~ModalWnd() {
  WndStation* station = GetWndStation();
  if (!station || !station->IsModal(this)) return;
  if (station->GetTopModal() == this) {
    station->EndModal(this, RESULT_NONE);
    return;
  }
  station->OnWindowDestroyed(this);
}

Object* ModalWnd::Clone() const { return new ModalWnd(*this); }

uint32_t ModalWnd::Create(const CStrW& caption, uint32_t style, const CRect& rect, int32_t id) {
  return Wnd::Create(caption, style, rect, id) != 0 ? 1 : 0;
}

uint32_t ModalWnd::Draw(const DrawContext& ctx) {
  Wnd::Draw(ctx);
  return 1;
}

int ModalWnd::OnKey(uint16_t code, uint8_t scanCode, bool pressed) {
  // The parent gets releases too, and its answer is ignored, so the dialog still handles the key
  // itself.
  if (Wnd* parent = HasStyle(WND_PASSTOPARENT) ? GetParentWnd() : nullptr) parent->OnKey(code, scanCode, pressed);
  if (!pressed) return 0;
  if (HasStyle(WND_MODAL) && (code & ~kShiftBits) == KEY_TAB) return OnTab(code);
  if (code == KEY_ENTER && ClickDefaultControl()) return 1;
  WndStation* station = GetWndStation();
  if (code == KEY_ESCAPE && station && station->IsModal(this)) {
    CloseModal(RESULT_CANCEL);
    return 1;
  }
  return 0;
}

// Tab and Shift+Tab move the activation through the controls of the dialog.
int ModalWnd::OnTab(uint16_t code) {
  WndStation* station = GetWndStation();
  Wnd* active = station ? station->GetActive() : nullptr;
  // Without a station active is null, so this test also guards the uses of station below.
  if (!active || !station->IsDescendant(active, this)) return 1;
  Wnd* next = NextInTabOrder(active, (code & kShiftBits) != 0);
  if (next && next != active) station->Activate(next);
  return 1;
}

int ModalWnd::ClickDefaultControl() {
  WndStation* station = GetWndStation();
  for (Wnd* child = GetFirstChildWnd(); child; child = child->GetNextWnd()) {
    if (!child->HasStyle(WND_DEFAULT)) continue;
    // The first default child is clicked by a simulated Space key. Enter counts as handled even
    // without a station.
    if (station) station->SendKeyClick(child, KEY_SPACE, kScanSpace);
    return 1;
  }
  return 0;
}

int ModalWnd::OnCommand(Wnd*, int32_t, int32_t param) {
  WndStation* station = GetWndStation();
  // A param of 2 closes with RESULT_NO; 0 or 4 leaves the dialog open.
  if (param >= RESULT_OK && param <= RESULT_CANCEL && station && station->IsModal(this)) CloseModal(param);
  return 1;
}

int ModalWnd::InitControl(Wnd*, int) { return 1; }

int ModalWnd::OnInitModal() { return 1; }

int ModalWnd::OnCloseModal() { return 1; }

int ModalWnd::CloseModal(int result) {
  if (vokApplication* application = GetApplication()) application->PostEvent(AE_CLOSEMODAL, GetHandle(), result, 0, 0);
  return 1;
}
