#pragma once
// ListBoxDlg: a modal dialog to pick one entry of a list of strings: a title, the list with
// a vertical scroll bar, and OK and Cancel buttons. After OK the selected index and text are
// those of the list's selection; after Cancel or Escape the index is -1 and the text empty.
// With no items the OK button is disabled.
//
// No class record of its own: it reports "ModalWnd".

#include <cstdint>
#include <vector>

#include "engine/ui/ModalWnd.h"

class ButtonWnd;
class StringsListBoxWnd;

class ListBoxDlg : public ModalWnd {
 public:
  // Bit of the flags: centre the dialog in its parent once its size is known.
  static constexpr int32_t LB_CENTER = 8;

  ListBoxDlg() = default;
  ListBoxDlg(const ListBoxDlg&) = delete;
  ListBoxDlg& operator=(const ListBoxDlg&) = delete;
  ~ListBoxDlg() override = default;

  using ModalWnd::Create;
  // The dialog at rect with a copy of the items; 0 when the window cannot be created.
  int Create(const CStrW& caption, const CRect& rect, int32_t flags, const std::vector<CStrW>& items);
  // The title (the caption), the list, then the buttons below it. 1.
  int OnInitModal() override;
  // OK keeps the selection and ends with 1, Cancel forgets it and ends with 3; other ids do
  // nothing. The selected index; -1 for ids other than OK.
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;

  CStrW m_selectedText;
  int32_t m_flags = 0;
  int32_t m_selectedIndex = -1;
  StringsListBoxWnd* m_list = nullptr;
  ButtonWnd* m_buttons[2] = {nullptr, nullptr};
  std::vector<CStrW> m_items;

 private:
  void AddTitle();
  void AddList();
  void AddButtons();
  void CentreInParent();
};
