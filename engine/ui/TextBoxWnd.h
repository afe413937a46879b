#pragma once
// TextBoxWnd: a read-only, word-wrapped, scrollable text. Its caption is broken into lines
// that fit the width left of the scroll bar; each line starts with the colour code in force
// at its start, so colours carry over from one line to the next. No selection is shown.

#include "engine/ui/StringsListBoxWnd.h"

class TextBoxWnd : public StringsListBoxWnd {
  RT_DECLARE_CLASS(TextBoxWnd)

 public:
  TextBoxWnd() = default;
  TextBoxWnd(const TextBoxWnd& other) : StringsListBoxWnd(other) {}
  TextBoxWnd& operator=(const TextBoxWnd&) = delete;
  ~TextBoxWnd() override = default;

  Object* Clone() const override;
  // Always id 0; the caption is laid out at once.
  uint32_t Create(const CStrW& caption, uint32_t style, const CRect& rect, int32_t id) override;
  // Stores the text (switching to the hieroglyphic font when it needs it) and lays it out.
  int SetCaption(const CStrW& text) override;
  CStrW GetCaption() const override;

  using StringsListBoxWnd::Create;
  int Create(const CRect& rect, uint32_t style);
  // Scrolls to percent of the range (above 100, or negative, counts as 100); 0 without a
  // vertical scroll bar.
  int SetScrollPercent(int32_t percent);

 private:
  // Breaks the caption into the list's lines.
  void Layout();
};
