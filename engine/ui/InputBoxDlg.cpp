/*
 * Asks the user for one line of text and waits for the answer. ShowInputBox puts the initial text
 * in m_text and runs the dialog; OnInitModal hands that text to the edit line, and OnCommand
 * copies the edited text back on OK before it closes. Since m_text carries the text both ways, it
 * still holds the initial text after any other answer.
 */
#include "engine/ui/InputBoxDlg.h"

#include "engine/ui/ButtonWnd.h"
#include "engine/ui/DialogButtons.h"
#include "engine/ui/EditWnd.h"
#include "engine/ui/WndStation.h"

namespace {

constexpr uint32_t kDialogStyle = WND_DRAGGABLE | WND_VISIBLE | WND_CENTERX | WND_CENTERY | WND_MODAL;
constexpr int32_t kDialogId = 3;
constexpr int32_t kEditId = 0;
// Buttons: this much wider than the caption width, this far apart and above the bottom.
constexpr float kButtonPadding = 20.0f;
constexpr float kButtonGap = 20.0f;
constexpr float kBottomMargin = 20.0f;
constexpr float kBoxWidth = 300.0f;
constexpr float kBoxHeight = 200.0f;

}  // namespace

bool InputBoxDlg::Create(const CStrW& caption, const CRect& rect) {
  return ModalWnd::Create(caption, kDialogStyle, rect, kDialogId) != 0;
}

int InputBoxDlg::OnInitModal() {
  const CStrW captions[2] = {CStrW(u"^ok^"), CStrW(u"^cancel^")};
  const float width = static_cast<float>(DialogButtonWidth(captions, 2)) + kButtonPadding;
  const float height = DialogButtonHeight();
  const float y = m_rect.h - kBottomMargin - height;
  // The two buttons are centred as one block: in a dialog 300 wide with buttons 100 wide, x is
  // (300 - 220) / 2 = 40 and the second button starts at 160.
  const float x = (m_rect.w - (2.0f * width + kButtonGap)) / 2.0f;
  m_buttons[0] = AddDialogButton(*this, captions[0], WND_DEFAULT, DialogBox(x, y, width, height), RESULT_OK, 1);
  m_buttons[1] =
      AddDialogButton(*this, captions[1], 0, DialogBox(x + width + kButtonGap, y, width, height), RESULT_CANCEL, 2);
  m_edit = new EditWnd();
  m_edit->Create(m_text, 0, DialogBox(16.0f, 30.0f, m_rect.w - 32.0f, 30.0f), kEditId);
  m_edit->m_order = 0;
  AddChild(m_edit);
  return 1;
}

int InputBoxDlg::OnCommand(Wnd*, int32_t id, int32_t) {
  // Passing the edit line's id on would close the dialog with 0 as its answer.
  if (id == kEditId) return 1;
  if (id == RESULT_OK && m_edit) m_text = m_edit->GetCaption();
  CloseModal(id);
  return 1;
}

CStrW ShowInputBox(const CStrW& caption, const CStrW& initialText, int32_t* result) {
  WndStation* station = GetWndStation();
  if (!station) {
    if (result) *result = ModalWnd::RESULT_NONE;
    return initialText;
  }
  const CRect screen = station->GetRect();
  InputBoxDlg dialog;
  dialog.Create(caption,
                DialogBox((screen.w - kBoxWidth) / 2.0f, (screen.h - kBoxHeight) / 2.0f, kBoxWidth, kBoxHeight));
  // Must come before DoModal, because the edit line is filled during initialisation.
  dialog.m_text = initialText;
  const int32_t answer = station->DoModal(&dialog);
  if (result) *result = answer;
  return dialog.m_text;
}
