#pragma once
// ScrollWnd: the scroll bar of the window toolkit. A track with a draggable thumb between two
// arrow buttons, drawn from a scroll skin. It holds a position as a fraction from 0 to 1 over
// an integer range (content length minus visible length, UI units); the window that owns it
// sets the content size and reads GetPosition while it draws. The owner is never notified.
//
// A press anywhere on the bar (outside its arrows) puts the thumb under the pointer and drags
// it; the arrows pass their presses on to the bar and step the position by one thumb length
// when they send their commands.

#include "engine/ui/Wnd.h"

class ButtonWnd;

class ScrollWnd : public Wnd {
  RT_DECLARE_CLASS(ScrollWnd)

 public:
  // Command ids of the two arrow buttons.
  static constexpr int32_t kDecrementId = 256;
  static constexpr int32_t kIncrementId = 257;
  static constexpr int32_t kDefaultThumbSize = 30;
  static constexpr int32_t kDefaultBarWidth = 20;

  ScrollWnd();
  // A copy has no arrows until it is created.
  ScrollWnd(const ScrollWnd& other);
  ScrollWnd& operator=(const ScrollWnd&) = delete;
  ~ScrollWnd() override = default;

  Object* Clone() const override;
  // A vertical bar; caption, style and id are not used.
  uint32_t Create(const CStrW& caption, uint32_t style, const CRect& rect, int32_t id) override;
  // Lays out the arrows of a vertical bar and gives them the skin's images.
  void SetRect(const CRect& rect) override;
  // Track and thumb; the arrows draw themselves.
  uint32_t Draw(const DrawContext& ctx) override;
  int OnMouseMove(const CVector2& point, const CVector2& motion) override;
  int OnLButton(int pressed, const CVector2& point) override;
  // The arrows' steps.
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;

  // The bar with its two arrows (decrement first); vertical is 0 for a horizontal bar.
  int Create(const CRect& rect, int32_t vertical);
  // range x position, truncated toward zero.
  int32_t GetPosition() const;
  // position = p / range, kept within 0..1.
  void SetPosition(int32_t p);
  int32_t GetRange() const { return m_range; }
  // The content the bar scrolls over; the position fraction stays while there is a range.
  void SetContentSize(int32_t contentWidth, int32_t contentHeight);
  // Enables or disables the bar together with its arrows.
  void Enable(bool on);

  bool IsVertical() const { return m_vertical != 0; }
  float GetFraction() const { return m_position; }
  int32_t GetThumbSize() const { return m_thumbSize; }
  const CStr& GetSkinName() const { return m_skinName; }
  void SetSkinName(const CStr& name) { m_skinName = name; }
  // Window-local geometry.
  CRect GetTrackRect() const;
  CRect GetThumbRect() const;
  ButtonWnd* GetDecrementButton() const { return m_decrement; }
  ButtonWnd* GetIncrementButton() const { return m_increment; }

 private:
  // The length of the track along the bar.
  float TrackLength(const CRect& track) const { return IsVertical() ? track.h : track.w; }
  void CreateArrows();
  void DragTo(const CVector2& point, bool grab);

  int32_t m_vertical = 0;
  int32_t m_thumbDragging = 0;
  int32_t m_range = 0;
  float m_position = 0.0f;
  int32_t m_thumbSize = 0;
  int32_t m_dragOffset = 0;
  ButtonWnd* m_decrement = nullptr;  // a child
  ButtonWnd* m_increment = nullptr;  // a child
  CStr m_skinName;
};
