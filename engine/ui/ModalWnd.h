#pragma once
// ModalWnd: the base of dialogs that run modally. WndStation::DoModal runs one in a nested
// main loop and returns only when it has ended with a result: 1 OK or Yes, 2 No, 3 Cancel
// (also Escape), 0 when it was destroyed or all modal windows were closed at once; subclasses
// may use other numbers. The window moves between its controls with Tab and Shift+Tab, Enter
// clicks its default control, and a command with param 1 to 3 closes it.
//
// A window closes by posting AE_CLOSEMODAL; the station asks OnCloseModal when it handles the
// event and then ends the window.

#include "engine/ui/Wnd.h"

class ModalWnd : public Wnd {
  RT_DECLARE_CLASS(ModalWnd)

 public:
  // Dialog results by convention.
  enum Result : int32_t { RESULT_NONE = 0, RESULT_OK = 1, RESULT_NO = 2, RESULT_CANCEL = 3 };

  ModalWnd();
  ModalWnd(const ModalWnd& other);
  ModalWnd& operator=(const ModalWnd&) = delete;
  // A window still running ends with result 0 first.
  ~ModalWnd() override;

  Object* Clone() const override;
  uint32_t Create(const CStrW& caption, uint32_t style, const CRect& rect, int32_t id) override;
  uint32_t Draw(const DrawContext& ctx) override;
  int OnKey(uint16_t code, uint8_t scanCode, bool pressed) override;
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;

  // For subclasses that build their controls; the toolkit does not call it. 1.
  virtual int InitControl(Wnd* control, int id);
  // Called by DoModal after the window was pushed (and attached), before it is activated. 1.
  virtual int OnInitModal();
  // Asked when the window's AE_CLOSEMODAL is handled: nonzero lets it end, 0 keeps it open.
  virtual int OnCloseModal();

  // Posts AE_CLOSEMODAL for this window with the result; 1.
  int CloseModal(int result);

  Wnd* m_extraWnd = nullptr;  // for subclasses

 private:
  int OnTab(uint16_t code);
  int ClickDefaultControl();
};
