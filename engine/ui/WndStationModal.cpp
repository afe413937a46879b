// WndStation: modal windows. Each DoModal runs the application's main loop nested until its
// window ends; the modal stack and the nested loops match one to one, the top window
// belonging to the innermost loop.
//
// A modal window destroyed while a window above it runs stays on the stack as an empty
// entry: its loop is further out and can only end once the loops inside it have returned.
// The DoModal that returns into that loop then removes the entry and ends the loop.

#include <algorithm>

#include "engine/app/vokApplication.h"
#include "engine/ui/ModalWnd.h"
#include "engine/ui/WndStation.h"

ModalWnd* WndStation::GetTopModal() const {
  for (auto it = m_modals.rbegin(); it != m_modals.rend(); ++it) {
    if (*it) return *it;
  }
  return nullptr;
}

bool WndStation::IsModal(const Wnd* wnd) const {
  if (!wnd) return false;
  return std::any_of(m_modals.begin(), m_modals.end(),
                     [wnd](const ModalWnd* modal) { return modal && static_cast<const Wnd*>(modal) == wnd; });
}

int WndStation::DoModal(ModalWnd* wnd) {
  vokApplication* application = GetApplication();
  if (!wnd || !application || IsModal(wnd)) return 0;
  m_capture = nullptr;
  m_modals.push_back(wnd);
  wnd->m_autoAdded = wnd->GetParentWnd() ? 0 : 1;
  if (wnd->m_autoAdded) AddChild(wnd);
  wnd->OnInitModal();
  Activate(wnd);
  application->RunModal();
  // The loop ended without EndModal: the program quits (every dialog is then answered 0, as
  // when all are closed at once), or someone ended the loop by hand. The window may be gone
  // by now; it is only compared, never touched, unless it is still on the stack.
  if (IsModal(wnd)) PopModal(wnd, application->IsQuitting() ? ModalWnd::RESULT_NONE : ModalWnd::RESULT_OK);
  const int result = m_modalResult;
  EndLoopOfDestroyedModal();
  return result;
}

void WndStation::EndModal(ModalWnd* wnd, int result) {
  if (!wnd || m_modals.empty() || m_modals.back() != wnd) return;
  PopModal(wnd, result);
  if (vokApplication* application = GetApplication()) application->EndModalLoop();
}

void WndStation::PopModal(ModalWnd* wnd, int result) {
  m_modals.erase(std::find(m_modals.begin(), m_modals.end(), wnd));
  m_modalResult = result;
  HideTooltip();
  if (wnd->m_autoAdded) {
    wnd->m_autoAdded = 0;
    if (IsDirectChild(wnd)) RemoveChild(wnd);
  }
  Activate(GetTopModal());
  if (vokApplication* application = GetApplication()) {
    application->PostEvent(AE_MODALENDED, wnd->GetHandle(), 0, 0, 0);
  }
}

void WndStation::EndLoopOfDestroyedModal() {
  if (m_modals.empty() || m_modals.back()) return;
  m_modals.pop_back();
  m_modalResult = ModalWnd::RESULT_NONE;
  Activate(GetTopModal());
  if (vokApplication* application = GetApplication()) application->EndModalLoop();
}

void WndStation::CloseAllModals() {
  for (auto it = m_modals.rbegin(); it != m_modals.rend(); ++it) {
    if (*it) (*it)->CloseModal(ModalWnd::RESULT_NONE);
  }
}
