#pragma once
// CheckWnd: a button that draws a square box left of its caption and shows a checked state.
// It never toggles by itself; its owner reacts to the button's command and calls SetCheck.

#include "engine/ui/ButtonWnd.h"

class CheckWnd : public ButtonWnd {
  RT_DECLARE_CLASS(CheckWnd)

 public:
  CheckWnd();
  CheckWnd(const CheckWnd& other);
  CheckWnd& operator=(const CheckWnd&) = delete;
  ~CheckWnd() override = default;

  Object* Clone() const override;
  // Caption left-aligned and wrapped beside the box; unchecked.
  uint32_t Create(const CStrW& caption, uint32_t style, const CRect& rect, int32_t id) override;
  // The box: a square of the window's height at its left edge.
  void DrawBackground(const DrawContext& ctx, uint32_t colour) override;
  // The box, then the caption right of it.
  uint32_t Draw(const DrawContext& ctx) override;

  int GetCheck() const { return m_checked; }
  // Neither notifies nor redraws; the next frame shows it.
  void SetCheck(int checked) { m_checked = checked; }

  int32_t m_checked = 0;
};
