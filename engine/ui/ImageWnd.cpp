/*
 * Shows one texture, loaded by name or handed over as a handle, and pairs each texture taken with
 * a release. The paths that take a new picture call ReleaseImage first, then either LoadImage,
 * which gets the texture through AddTexture, or ReferenceTexture for a handle loaded elsewhere.
 * m_image is -1 while nothing is held, and the destructor gives back what is left.
 */
#include "engine/ui/ImageWnd.h"

#include "core/XmlDocument.h"
#include "engine/ui/GfxServer.h"

RT_IMPLEMENT_CLASS(ImageWnd, Wnd, nullptr)

ImageWnd::ImageWnd() = default;

// Neither the name nor the handle is copied: m_image stays -1, so the copy's destructor does not
// release a reference that belongs to the original.
ImageWnd::ImageWnd(const ImageWnd& other) : Wnd(other) {}

ImageWnd::~ImageWnd() { ReleaseImage(); }

Object* ImageWnd::Clone() const { return new ImageWnd(*this); }

void ImageWnd::ReleaseImage() {
  IRenderer* renderer = UiRenderer();
  if (renderer && m_image >= 0) renderer->ReleaseTexture(m_image);
  // With the handle back at -1, a second call releases nothing.
  m_image = -1;
}

void ImageWnd::LoadImage() {
  IRenderer* renderer = UiRenderer();
  m_image = (renderer && !m_imageName.empty()) ? renderer->AddTexture(m_imageName, 0) : -1;
}

uint32_t ImageWnd::CreateImageWindow(const CRect& rect) {
  return Wnd::Create(CStrW(), WND_VISIBLE, rect, kImageId);
}

int ImageWnd::Create(const CRect& rect, const CStr& name) {
  if (!CreateImageWindow(rect)) return 0;
  ReleaseImage();
  m_imageName = name;
  LoadImage();
  return 1;
}

int ImageWnd::CreateWithImage(const CRect& rect, rend::TexHandle image) {
  if (!CreateImageWindow(rect)) return 0;
  ReleaseImage();
  m_image = image;
  IRenderer* renderer = UiRenderer();
  if (renderer && m_image >= 0) renderer->ReferenceTexture(m_image);
  return 1;
}

bool ImageWnd::SetImageFile(const CStr& name) {
  ReleaseImage();
  m_imageName = name;
  LoadImage();
  return m_image >= 0;
}

bool ImageWnd::SetImage(rend::TexHandle image) {
  ReleaseImage();
  m_imageName = CStr();
  m_image = image;
  IRenderer* renderer = UiRenderer();
  if (renderer && m_image >= 0) renderer->ReferenceTexture(m_image);
  return m_image >= 0;
}

int ImageWnd::ReadFromXmlNode(XmlDocument* doc, XmlNode* node) {
  if (!Wnd::ReadFromXmlNode(doc, node)) return 0;
  CStr name;
  // Without the attribute, the name and texture held so far stay and the read still succeeds.
  if (!GetXmlAttribute(name, node, "image")) return 1;
  m_imageName = name;
  if (!m_imageName.empty()) {
    ReleaseImage();
    LoadImage();
  }
  return 1;
}

int ImageWnd::WriteToXmlNode(XmlDocument* doc, XmlNode* node) {
  if (!Wnd::WriteToXmlNode(doc, node)) return 0;
  node->SetAttribute("image", m_imageName.c_str());
  return 1;
}

uint32_t ImageWnd::Draw(const DrawContext& ctx) {
  GfxServer* server = GetGfxServer();
  if (server) server->DrawImage(ctx, CRect(m_rect.w, m_rect.h), static_cast<uint32_t>(m_color), m_image);
  return 1;
}
