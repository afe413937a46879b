/*
 * Turns mouse and keyboard events into a pressed and a highlighted flag, draws the look that
 * matches them and notifies the parent when a press is completed. A press sets the flag, and the
 * release sends the command only if it is still set, so whatever clears it in between cancels the
 * click. The look comes from a skin pane or from three texture slots, and the slots are emptied
 * through ReleaseImages before new images are put in.
 */
#include "engine/ui/ButtonWnd.h"

#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/Skin.h"

RT_IMPLEMENT_CLASS(ButtonWnd, Wnd, nullptr)

namespace {

constexpr uint32_t kButtonStyle = WND_VISIBLE | WND_CENTERX | WND_CENTERY | WND_TAKEFOCUS | WND_TABSTOP;
constexpr int32_t kClickSound = 0;

const char* const kImageAttributes[ButtonWnd::IMAGE_COUNT] = {"btnImage", "btnImageDown", "btnImageIn"};

bool IsClickKey(uint16_t code) {
  // Only the low byte names the key here; 0x010D and 0x000D compare alike.
  const uint16_t key = code & 0xFF;
  return key == Wnd::KEY_ENTER || key == Wnd::KEY_SPACE;
}

}  // namespace

ButtonWnd::ButtonWnd() {
  m_style = kButtonStyle;
  m_wrap = 0;
  m_paneName = "defaultBtn";
  m_paneFlags = 7;
}

ButtonWnd::ButtonWnd(const ButtonWnd& other) : Wnd(other), m_clickSound(other.m_clickSound) {
  m_paneName = other.m_paneName;
}

ButtonWnd::~ButtonWnd() { ReleaseImages(); }

Object* ButtonWnd::Clone() const { return new ButtonWnd(*this); }

uint32_t ButtonWnd::Create(const CStrW& caption, uint32_t style, const CRect& rect, int32_t id) {
  return Wnd::Create(caption, style, rect, id) != 0 ? 1 : 0;
}

int ButtonWnd::SetImages(rend::TexHandle normal, rend::TexHandle pressed, rend::TexHandle hover) {
  m_imaged = 1;
  ReleaseImages();
  m_images[IMAGE_NORMAL] = normal;
  m_images[IMAGE_PRESSED] = pressed;
  m_images[IMAGE_HOVER] = hover;
  IRenderer* renderer = UiRenderer();
  if (renderer && normal >= 0) renderer->ReferenceTexture(normal);
  FillMissingImages();
  return 1;
}

void ButtonWnd::ReleaseImages() {
  IRenderer* renderer = UiRenderer();
  for (rend::TexHandle& image : m_images) {
    if (renderer && image >= 0) renderer->ReleaseTexture(image);
    // The slot is reset even without a renderer, so a second call finds nothing to release.
    image = -1;
  }
}

// Each filled slot takes a reference of its own because ReleaseImages gives back one per slot.
// Slots of 5, -1, -1 become 5, 5, 5 with two more references on texture 5.
void ButtonWnd::FillMissingImages() {
  const rend::TexHandle normal = m_images[IMAGE_NORMAL];
  IRenderer* renderer = UiRenderer();
  for (int32_t slot = IMAGE_PRESSED; slot < IMAGE_COUNT; ++slot) {
    if (m_images[slot] >= 0) continue;
    m_images[slot] = normal;
    if (renderer && normal >= 0) renderer->ReferenceTexture(normal);
  }
}

int ButtonWnd::ReadFromXmlNode(XmlDocument* doc, XmlNode* node) {
  if (!Wnd::ReadFromXmlNode(doc, node)) return 0;
  int imaged = 0;
  ReadXmlIntAttr(&imaged, node, "btnIsImaged");
  m_imaged = imaged != 0 ? 1 : 0;
  // A button that is not imaged returns here with its slots untouched.
  if (!m_imaged) return 1;
  ReleaseImages();
  IRenderer* renderer = UiRenderer();
  for (int32_t slot = 0; slot < IMAGE_COUNT && renderer; ++slot) {
    CStr name;
    if (GetXmlAttribute(name, node, kImageAttributes[slot]) && !name.empty()) {
      m_images[slot] = renderer->AddTexture(name, 0);
    }
  }
  FillMissingImages();
  return 1;
}

int ButtonWnd::WriteToXmlNode(XmlDocument* doc, XmlNode* node) {
  if (!Wnd::WriteToXmlNode(doc, node)) return 0;
  node->SetAttribute("btnIsImaged", CStr::format_("%d", m_imaged).c_str());
  IRenderer* renderer = UiRenderer();
  if (!m_imaged || !renderer) return 1;
  for (int32_t slot = 0; slot < IMAGE_COUNT; ++slot) {
    CStr name;
    // A slot filled from the normal image is written too, under its own attribute and with the
    // normal image's name.
    if (m_images[slot] >= 0 && renderer->GetTextureName(m_images[slot], name)) {
      node->SetAttribute(kImageAttributes[slot], name.c_str());
    }
  }
  return 1;
}

void ButtonWnd::DrawBackground(const DrawContext& ctx, uint32_t colour) {
  GfxServer* server = GetGfxServer();
  if (!server) return;
  const CRect rect(m_rect.w, m_rect.h);
  if (m_imaged) {
    // Pressed wins over highlighted, here and in the skin variant below.
    const int32_t slot = m_pressed ? IMAGE_PRESSED : (m_highlighted ? IMAGE_HOVER : IMAGE_NORMAL);
    server->DrawImage(ctx, rect, colour, m_images[slot]);
    return;
  }
  const int32_t variant = m_pressed ? SKIN_DOWN : (m_highlighted ? SKIN_OVER : SKIN_OUT);
  server->DrawFrame(ctx, rect, colour, m_paneFlags, m_paneName, variant);
}

int ButtonWnd::OnMouseEnter() {
  m_highlighted = 1;
  return Wnd::OnMouseEnter();
}

int ButtonWnd::OnMouseLeave() {
  m_pressed = 0;
  m_highlighted = 0;
  return Wnd::OnMouseLeave();
}

void ButtonWnd::FinishClick() {
  if (m_pressed) NotifyParent(m_id);
}

int ButtonWnd::OnLButton(int pressed, const CVector2& point) {
  // The release must be judged before the next line overwrites m_pressed; the other way round no
  // click would ever be sent.
  if (!pressed) FinishClick();
  m_pressed = pressed != 0 ? 1 : 0;
  GfxServer* server = GetGfxServer();
  if (m_pressed && m_clickSound && server) server->PlaySound(kClickSound);
  return Wnd::OnLButton(pressed, point);
}

int ButtonWnd::OnKey(uint16_t code, uint8_t, bool pressed) {
  // A disabled button answers 1 to every key without acting on it, while an enabled one answers 0
  // to keys other than Enter and Space.
  if (HasStyle(WND_DISABLED)) return 1;
  if (!IsClickKey(code)) return 0;
  if (!pressed) FinishClick();
  m_pressed = pressed ? 1 : 0;
  return 1;
}

int ButtonWnd::OnKillFocus() {
  // With the flag cleared, a key held down while the focus moves away sends no command when it is
  // released.
  m_pressed = 0;
  m_highlighted = 0;
  m_hasFocus = 0;
  return 1;
}

int ButtonWnd::OnSetFocus() {
  m_highlighted = 1;
  m_hasFocus = 1;
  return 1;
}
