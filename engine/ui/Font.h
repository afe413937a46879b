#pragma once
// Font: one font of the window toolkit with its glyph texture pages and glyph metrics. A
// font is either a prebuilt one (texture files described by an "Item" of the fonts list),
// a system typeface drawn into dynamic texture pages at run time (a GDI font), or a scaled
// copy of another font that shares the other's pages.
//
// Characters are UTF-16 code units; the characters a font covers, and the order in which
// the fonts list describes them, come from the process-wide character dictionary.
//
// Sizes are in size units, 1/1024 of the viewport width; heights are pixels.

#include <cstdint>
#include <map>
#include <vector>

#include "core/CVector.h"
#include "core/IRenderer.h"
#include "core/stringvok.h"
#include "engine/ui/GlyphTable.h"

class XmlNode;

// Where a glyph's cell lies: normalised texture coordinates on one of the font's pages.
struct GlyphTexCoords {
  int32_t page = -1;
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

// Horizontal metrics of a glyph in pixels; the pen advances by a + b + c.
struct GlyphAbc {
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
};

class Font {
 public:
  enum Kind : int32_t { KIND_GDI = 0, KIND_LIST = 1 };
  enum Style : int32_t { STYLE_BOLD = 0x1, STYLE_ITALIC = 0x2 };

  // renderer null: the application's renderer at the time of each use.
  explicit Font(IRenderer* renderer = nullptr);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // From an "Item" element of the fonts list.
  bool CreateFromXml(const XmlNode* item);
  // Draws the dictionary's characters of a system typeface into new texture pages.
  bool CreateFromGdi(const CStr& faceName, float size, int32_t flags, int32_t charSet);
  // A copy of source at another size that shares source's pages.
  bool CreateScaled(const Font* source, float size);

  float GetCharWidth(char16_t ch) const;
  GlyphAbc GetAbc(char16_t ch) const;
  GlyphTexCoords GetGlyphTexCoords(char16_t ch) const;
  // Screen pixels of the glyph's cell; page 0's dimensions serve for every page.
  CVector2 GetGlyphSize(char16_t ch) const;
  // Dimensions of page 0; (0, 0) without pages.
  CVector2 GetTextureSize() const;
  float GetPixelsPerUnit() const;
  const std::vector<rend::TexHandle>& GetTextures() const { return m_pages; }
  void ReleaseGlyphs();

  const CStr& GetName() const { return m_name; }
  const CStr& GetKey() const { return m_key; }
  float GetHeight() const { return m_height; }
  float GetSize() const { return m_size; }
  void SetSize(float size) { m_size = size; }
  float GetScale() const { return m_scale; }
  int32_t GetKind() const { return m_kind; }
  int32_t GetFlags() const { return m_flags; }
  // Every glyph record, in character order: a copy, for checks and tools.
  std::map<char16_t, GlyphTexCoords> GetTexCoordsMap() const { return AsMap(m_texCoords); }
  std::map<char16_t, GlyphAbc> GetAbcMap() const { return AsMap(m_abc); }

  // The renderer this font uses (may be null when there is no application yet).
  IRenderer* GetRenderer() const { return ResolveRenderer(m_renderer); }
  // Pixel height of size units at the renderer's current viewport width.
  float HeightForSize(float size) const { return PixelHeight(m_renderer, size); }
  // renderer, or the application's when it is null.
  static IRenderer* ResolveRenderer(IRenderer* renderer);
  // viewport width × size / 1024 with that renderer's viewport; 0 without a renderer.
  static float PixelHeight(IRenderer* renderer, float size);
  // name, "_", flags, "_", charSet: the key of a GDI font.
  static CStr MakeGdiKey(const CStr& faceName, int32_t flags, int32_t charSet);

 private:
  // The fail path of CreateFromXml: releases pages, empties maps, logs prefix + reason.
  bool FailXml(const CStr& reason);
  bool LoadXmlPages(const CStr& files);
  bool ReadXmlAbc(const CStr& text, int32_t dictLength);
  bool ReadXmlTcs(const CStr& text, float version, int32_t dictLength);
  // Turns a finished GDI page into a texture of the font; on failure the font loses its pages.
  bool AddGlyphPage(IRenderer* renderer, std::vector<unsigned char> texels, int32_t width, int32_t height);
  CStr LogPrefix() const;
  template <class T>
  static std::map<char16_t, T> AsMap(const GlyphTable<T>& table) {
    std::map<char16_t, T> copy;
    table.ForEach([&copy](char16_t ch, const T& record) { copy.emplace(ch, record); });
    return copy;
  }

  CStr m_name;
  CStr m_key;
  float m_height = 0.0f;
  float m_size = 0.0f;
  float m_scale = 0.0f;
  int32_t m_kind = KIND_LIST;
  int32_t m_flags = 0;
  std::vector<rend::TexHandle> m_pages;
  GlyphTable<GlyphTexCoords> m_texCoords;
  GlyphTable<GlyphAbc> m_abc;
  IRenderer* m_renderer = nullptr;
};
