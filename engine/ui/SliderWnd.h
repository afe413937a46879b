#pragma once
// SliderWnd: the horizontal value slider. Two end caps, a body tiled in squares of the
// slider's height and a thumb, drawn from the schema's slider textures; it holds an integer
// value between a minimum and a maximum and posts a command to its parent whenever dragging
// changes the value. Setting the value or the range never notifies.
//
// Drawing and dragging treat the value as an offset from the minimum (fraction = value /
// (max - min)); every caller uses a range starting at 0.

#include "engine/ui/Wnd.h"

class SliderWnd : public Wnd {
  RT_DECLARE_CLASS(SliderWnd)

 public:
  SliderWnd();
  SliderWnd(const SliderWnd& other);
  SliderWnd& operator=(const SliderWnd&) = delete;
  ~SliderWnd() override = default;

  Object* Clone() const override;
  // The window, then the range 0..10 at 0 and the thumb width from the schema.
  uint32_t Create(const CStrW& caption, uint32_t style, const CRect& rect, int32_t id) override;
  // Caps, body and thumb; no pane, no caption.
  uint32_t Draw(const DrawContext& ctx) override;
  int OnMouseMove(const CVector2& point, const CVector2& motion) override;
  int OnLButton(int pressed, const CVector2& point) override;

  // A slider of that width and the schema's slider height at (0, 0).
  int CreateSlider(int32_t width, int32_t id);
  int32_t GetValue() const { return m_value; }
  // Kept within min..max.
  void SetValue(int32_t value);
  // The value (and the last value told to the parent) go to min.
  void SetRange(int32_t min, int32_t max);
  int32_t GetMin() const { return m_min; }
  int32_t GetMax() const { return m_max; }
  float GetNotchWidth() const { return m_notchWidth; }

 private:
  static constexpr int32_t kDefaultMax = 10;

  // max - min, wide enough for any pair.
  int64_t Span() const;
  // Where along the track the thumb stands, 0..1.
  float ThumbFraction() const;
  void DragTo(float x);

  int32_t m_min = 0;
  int32_t m_max = 0;
  int32_t m_value = 0;
  int32_t m_notified = 0;
  bool m_sliding = false;
  float m_notchWidth = 0.0f;
};
