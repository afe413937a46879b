#pragma once
// StringsListBoxWnd: a vertical list of text lines with one selected line and a vertical
// scroll bar along its right edge. Keys (passed in by the owning dialog) and the wheel move
// the selection and keep it inside the middle half of the view; a click selects the line
// under it and, when the button is released, posts a command to the parent.
//
// Owners append lines straight to m_lines and call UpdateScrollBars; lines are measured and
// placed lazily, once. An owner that changes a line's text in place clears its measured flag.

#include <vector>

#include "engine/ui/Wnd.h"

// One entry of the list.
struct ListLine {
  CStrW text;        // with markup: "@" and eight hex digits (ARGB) set the colour
  int32_t tag = 0;   // free for the owner; the list never reads it
  CRect rect;        // (0, 0, width, height) of the measured text
  int32_t measured = 0;
  CVector2 position;  // (0, sum of the heights of the lines before it), content coordinates
};

class StringsListBoxWnd : public Wnd {
  RT_DECLARE_CLASS(StringsListBoxWnd)

 public:
  // Bit of m_options: draw no selection highlight.
  static constexpr int32_t LIST_NO_HIGHLIGHT = 0x1;
  // Key codes (low byte) that move the selection.
  static constexpr uint16_t KEY_UP = 27;
  static constexpr uint16_t KEY_DOWN = 28;

  StringsListBoxWnd();
  // A copy has no lines and no scroll bar until it is created.
  StringsListBoxWnd(const StringsListBoxWnd& other);
  StringsListBoxWnd& operator=(const StringsListBoxWnd&) = delete;
  ~StringsListBoxWnd() override = default;

  Object* Clone() const override;
  // The window (caption not used; style 0 gives a visible, focusable list without
  // background) with its vertical scroll bar.
  uint32_t Create(const CStrW& caption, uint32_t style, const CRect& rect, int32_t id) override;
  void SetRect(const CRect& rect) override;
  uint32_t Draw(const DrawContext& ctx) override;
  int OnLButton(int pressed, const CVector2& point) override;
  int OnMouseWheel(int steps, const CVector2& point) override;

  // ---- The list's own operations, in slot order ----
  // Up and Down move the selection on a press; 1 for those keys, 0 for any other.
  virtual int NavigateKey(uint16_t code, bool pressed);
  // The size of the line's text: (0, 0, width, height). 1.
  virtual int MeasureLine(int32_t index, CRect& rect);
  // Draws the line with its top left at position (window-local). 1.
  virtual int DrawLine(int32_t index, const CVector2& position, const DrawContext& ctx);
  // Called before a line is removed. 1.
  virtual int OnRemoveLine(int32_t index);
  // The two texts compared by code unit: negative, 0 or positive.
  virtual int CompareLines(int32_t a, int32_t b);

  // Measures the lines not measured yet and feeds the scroll bars.
  void UpdateScrollBars();
  // Removes the line (later lines move up); 0 for an index outside the list.
  int RemoveLine(int32_t index);
  // Appends an unmeasured line; its index.
  int32_t AddLine(const CStrW& text);
  int32_t GetLineCount() const { return static_cast<int32_t>(m_lines.size()); }
  int32_t GetSelected() const { return m_selected; }
  // Selects the line (kept within the list) and brings it into view.
  void SetSelected(int32_t index);

  std::vector<ListLine> m_lines;
  int32_t m_selected = 0;
  int32_t m_options = 0;

 protected:
  // Scrolls so that the line stands in the middle half of the view, when it is outside it.
  void BringIntoView(int32_t index);
  // Moves the selection by delta lines, within the list, and brings it into view.
  void MoveSelection(int32_t delta);

 private:
  // The highlight of line i in window coordinates, scrolled by offset.
  CRect HighlightRect(const ListLine& line, const CVector2& offset) const;
  void CreateScrollBar();
  bool IsValidLine(int32_t index) const { return index >= 0 && index < GetLineCount(); }
};
