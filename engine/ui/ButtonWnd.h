#pragma once
// ButtonWnd: the push button of the window toolkit. It shows a skin pane (or three images) in
// a normal, hovered and pressed look, plays the UI click when pressed with the mouse and
// posts a command to its parent when it is released over itself (or when Enter or Space is
// released while it has the focus). Leaving the button clears the pressed state, so a press
// that ends outside the button sends nothing.

#include "engine/ui/Wnd.h"

class ButtonWnd : public Wnd {
  RT_DECLARE_CLASS(ButtonWnd)

 public:
  ButtonWnd();
  // A copy starts with no images (see Wnd's copy).
  ButtonWnd(const ButtonWnd& other);
  ButtonWnd& operator=(const ButtonWnd&) = delete;
  // Releases the images.
  ~ButtonWnd() override;

  Object* Clone() const override;
  // The window attributes, then "btnIsImaged" and, for an imaged button, "btnImage",
  // "btnImageDown" and "btnImageIn".
  int ReadFromXmlNode(XmlDocument* doc, XmlNode* node) override;
  int WriteToXmlNode(XmlDocument* doc, XmlNode* node) override;
  uint32_t Create(const CStrW& caption, uint32_t style, const CRect& rect, int32_t id) override;
  void DrawBackground(const DrawContext& ctx, uint32_t colour) override;
  int OnMouseEnter() override;
  int OnMouseLeave() override;
  int OnLButton(int pressed, const CVector2& point) override;
  int OnKey(uint16_t code, uint8_t scanCode, bool pressed) override;
  int OnKillFocus() override;
  int OnSetFocus() override;

  // Makes the button imaged with these images; each slot then holds one reference of its
  // own, an invalid pressed or hover image standing in for the normal one. 1.
  int SetImages(rend::TexHandle normal, rend::TexHandle pressed, rend::TexHandle hover);

  bool IsPressed() const { return m_pressed != 0; }
  bool IsImaged() const { return m_imaged != 0; }

  // Images of the three looks; -1 = none.
  enum ImageSlot : int32_t { IMAGE_NORMAL = 0, IMAGE_PRESSED = 1, IMAGE_HOVER = 2, IMAGE_COUNT = 3 };

  int32_t m_pressed = 0;
  int32_t m_imaged = 0;
  int32_t m_highlighted = 0;  // under the mouse or holding the keyboard focus
  rend::TexHandle m_images[IMAGE_COUNT] = {-1, -1, -1};
  bool m_clickSound = true;

 protected:
  // The command of a completed click, when the button was pressed.
  void FinishClick();
  void ReleaseImages();
  // The pressed or hover slot takes a reference of the normal image when it has none.
  void FillMissingImages();
};
