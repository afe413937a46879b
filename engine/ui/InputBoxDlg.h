#pragma once
// InputBoxDlg: a modal dialog with one edit line and OK and Cancel buttons. The dialog's
// text is the edit line's starting text and, after OK, the text entered (as the edit line
// holds it, markup characters escaped). ShowInputBox shows one centred on the screen and
// waits for the answer.
//
// No class record of its own: it reports "ModalWnd".

#include <cstdint>

#include "engine/ui/ModalWnd.h"

class ButtonWnd;
class EditWnd;

class InputBoxDlg : public ModalWnd {
 public:
  InputBoxDlg() = default;
  InputBoxDlg(const InputBoxDlg&) = delete;
  InputBoxDlg& operator=(const InputBoxDlg&) = delete;
  ~InputBoxDlg() override = default;

  using ModalWnd::Create;
  // The dialog with its caption at rect.
  bool Create(const CStrW& caption, const CRect& rect);
  // The buttons along the bottom and the edit line holding the dialog's text. 1.
  int OnInitModal() override;
  // OK keeps the edit line's text and ends with 1; the edit line's own commands are ignored;
  // any other id ends the dialog with that id. 1.
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;

  CStrW m_text;
  EditWnd* m_edit = nullptr;
  ButtonWnd* m_buttons[2] = {nullptr, nullptr};
};

// An input box of 300 by 200 units centred on the screen, starting with initialText; the
// text entered after OK, the initial text otherwise. result (when not null) receives the
// dialog's result (0 without a window station).
CStrW ShowInputBox(const CStrW& caption, const CStrW& initialText, int32_t* result);
