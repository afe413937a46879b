#pragma once
// PlusButtonWnd: the small expand and collapse toggle of list rows. A press flips its state
// and posts the expand command to its parent (the list), to which the press itself goes on, so
// the list has selected the row under the point before the command arrives.

#include <cstdint>

#include "engine/ui/ButtonWnd.h"

class PlusButtonWnd : public ButtonWnd {
 public:
  static constexpr int32_t kExpandCommand = 500801;

  PlusButtonWnd();
  PlusButtonWnd(const PlusButtonWnd&) = delete;
  PlusButtonWnd& operator=(const PlusButtonWnd&) = delete;
  ~PlusButtonWnd() override = default;

  uint32_t Create(const CStrW& caption, uint32_t style, const CRect& rect, int32_t id) override;
  // The "plusBtn" pane: the collapsed look while the state is 1, the expanded one at 0.
  void DrawBackground(const DrawContext& ctx, uint32_t colour) override;
  int OnLButton(int pressed, const CVector2& point) override;

  uint8_t m_toggle = 1;
};
