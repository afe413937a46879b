#pragma once
// EditWnd: the one-line text entry of the toolkit (player names, chat lines, addresses,
// numbers). The text is the caption: typing appends at the end, Backspace removes from the
// end, and the parent gets a command after every change. Markup characters are escaped as
// they are typed, so the text shows literally what was typed. While the field has the
// keyboard focus a blinking underscore marks the end of the text.
//
// Typed keys arrive as bytes of the configured code page and are converted through it.

#include "engine/ui/Wnd.h"

class EditWnd : public Wnd {
  RT_DECLARE_CLASS(EditWnd)

 public:
  // Style bit: the field takes digits only.
  static constexpr uint32_t EDIT_DIGITS = 0x80;

  EditWnd();
  EditWnd(const EditWnd& other);
  EditWnd& operator=(const EditWnd&) = delete;
  ~EditWnd() override = default;

  Object* Clone() const override;
  uint32_t Create(const CStrW& caption, uint32_t style, const CRect& rect, int32_t id) override;
  // The window, then the caret while the field has the focus.
  uint32_t Draw(const DrawContext& ctx) override;
  // Editing; Escape, Tab and Enter go on to the parent (0), every other key is taken.
  int OnKey(uint16_t code, uint8_t scanCode, bool pressed) override;

  // The caret shows during the second half of every second of real time (milliseconds).
  static bool IsCaretVisible(uint32_t timeMs);

 private:
  // The text with its last character removed; an escaped markup character goes as one.
  static CStrW WithoutLast(const CStrW& text);
  // The text with the typed byte appended (escaped when it is markup); the text unchanged
  // when the field refuses the key.
  CStrW WithTyped(const CStrW& text, uint16_t code) const;
};
