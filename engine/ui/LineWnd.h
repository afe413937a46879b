#pragma once
// LineWnd: a separator line whose thickness and artwork come from its skin pane ("line3"):
// a horizontal line draws the pane's variant 0, a vertical one its variant 1. The thickness
// is the bar width of the pane's first frame; the line keeps its height (horizontal) or
// width (vertical) equal to it.

#include "engine/ui/Wnd.h"

class LineWnd : public Wnd {
  RT_DECLARE_CLASS(LineWnd)

 public:
  enum Direction : int32_t { LINE_HORIZONTAL = 0, LINE_VERTICAL = 1 };

  LineWnd();
  LineWnd(const LineWnd& other);
  LineWnd& operator=(const LineWnd&) = delete;
  ~LineWnd() override = default;

  Object* Clone() const override;
  // The window attributes, then "lineDirection"; the rectangle of the file stands.
  int ReadFromXmlNode(XmlDocument* doc, XmlNode* node) override;
  int WriteToXmlNode(XmlDocument* doc, XmlNode* node) override;
  // A horizontal line; caption and id are not used.
  uint32_t Create(const CStrW& caption, uint32_t style, const CRect& rect, int32_t id) override;
  void DrawBackground(const DrawContext& ctx, uint32_t colour) override;
  // The background only.
  uint32_t Draw(const DrawContext& ctx) override;

  // Any direction other than 0 is vertical; the thickness replaces the rectangle's side.
  bool CreateLine(const CRect& rect, uint32_t style, int32_t direction);
  // The bar width of frame 0 of the line's pane; 0 without that pane or frame.
  int32_t GetThickness() const;
  int32_t GetDirection() const { return m_direction; }

 private:
  bool IsVertical() const { return m_direction != LINE_HORIZONTAL; }
  // Sets the side across the line to the thickness; returns the thickness.
  int32_t FitThickness(CRect& rect) const;

  int32_t m_direction = LINE_HORIZONTAL;
};
