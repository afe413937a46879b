#pragma once
// ImageWnd: a passive window that shows one texture stretched over its rectangle (portraits,
// icons, map previews). It draws no pane and no caption, and it holds exactly one reference
// of the texture it shows.

#include "engine/ui/Wnd.h"

class ImageWnd : public Wnd {
  RT_DECLARE_CLASS(ImageWnd)

 public:
  // The id image windows are created with.
  static constexpr int32_t kImageId = 4;

  ImageWnd();
  // A copy starts without an image.
  ImageWnd(const ImageWnd& other);
  ImageWnd& operator=(const ImageWnd&) = delete;
  ~ImageWnd() override;

  Object* Clone() const override;
  // The window attributes, then "image": a non-empty name is loaded as the picture.
  int ReadFromXmlNode(XmlDocument* doc, XmlNode* node) override;
  int WriteToXmlNode(XmlDocument* doc, XmlNode* node) override;
  // The picture alone, in m_color; no pane, no caption, no disabled colour.
  uint32_t Draw(const DrawContext& ctx) override;

  using Wnd::Create;
  // A visible image window showing the texture loaded from name; 0 when the window cannot
  // be created. An image held before is released.
  int Create(const CRect& rect, const CStr& name);
  // The same with a texture already loaded; the window takes a reference of its own and
  // keeps its name.
  int CreateWithImage(const CRect& rect, rend::TexHandle image);
  // Shows the texture of that file instead; true when it loaded.
  bool SetImageFile(const CStr& name);
  // Shows that texture (with a reference of its own) and forgets the name; true when valid.
  bool SetImage(rend::TexHandle image);

  const CStr& GetImageName() const { return m_imageName; }
  rend::TexHandle GetImage() const { return m_image; }

 private:
  uint32_t CreateImageWindow(const CRect& rect);
  void ReleaseImage();
  void LoadImage();

  CStr m_imageName;
  rend::TexHandle m_image = -1;
};
