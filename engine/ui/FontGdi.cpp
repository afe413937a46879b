// Font::CreateFromGdi: a system typeface drawn into dynamic glyph pages.

#include <algorithm>

#include "core/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/TCharDictionary.h"
#include "platform/font/TypeFace.h"

namespace {

constexpr unsigned int kPageTextureFlags = 4;
constexpr unsigned int kPointFilter = 1;
// Pixels kept free to the right of and below every glyph cell.
constexpr int32_t kCellGap = 1;
// A cell is the black box with one spare pixel on either side.
constexpr int32_t kCellSpare = 2;

struct PageSize {
  int32_t width;
  int32_t height;
};

// Character sets whose glyphs need the large pages at any height: symbol, Hangul, GB2312,
// Big5 and Vietnamese.
bool NeedsLargePages(int32_t charSet) {
  return charSet == 2 || charSet == 129 || charSet == 134 || charSet == 136 || charSet == 163;
}

PageSize PageSizeFor(float height, int32_t charSet) {
  if (NeedsLargePages(charSet) || height > 19.0f) return {512, 512};
  if (height > 13.0f) return {512, 256};
  if (height > 8.0f) return {256, 256};
  return {256, 128};
}

// Lays the glyphs of one font out on pages, row by row, and turns each full page into a
// texture of the font.
class GlyphPageBuilder {
 public:
  GlyphPageBuilder(plat::TypeFace& face, PageSize size) : m_face(face), m_size(size), m_page(size.width, size.height) {}

  // Where the next glyph's cell goes on the current page; false when the page is full.
  bool Place(int32_t cellW, int32_t cellH) {
    m_rowHeight = std::max(m_rowHeight, cellH);
    if (m_x + cellW + kCellGap > m_size.width) {
      m_y = m_y + m_rowHeight + kCellGap;
      if (m_y + m_rowHeight > m_size.height) return false;
      m_x = 0;
      m_rowHeight = 0;
    }
    return true;
  }

  bool PageIsEmpty() const { return m_placed == 0; }

  // Whether a cell can go on an empty page at all.
  bool FitsEmptyPage(int32_t cellW, int32_t cellH) const {
    return cellW + kCellGap <= m_size.width && cellH <= m_size.height;
  }

  GlyphTexCoords Draw(char16_t ch, const plat::CharAbc& abc, int32_t cellW, int32_t cellH, int32_t pageIndex) {
    m_face.DrawChar(ch, abc.a < 0 ? m_x - abc.a : m_x, m_y, m_page);
    const float w = static_cast<float>(m_size.width);
    const float h = static_cast<float>(m_size.height);
    GlyphTexCoords coords{pageIndex, static_cast<float>(m_x) / w, static_cast<float>(m_y) / h,
                          static_cast<float>(m_x + cellW) / w, static_cast<float>(m_y + cellH) / h};
    m_x = m_x + cellW + kCellGap;
    ++m_placed;
    return coords;
  }

  // The page as ARGB texels, the coverage in all four bytes (white text whose alpha is its
  // coverage); the builder starts a new, empty page.
  std::vector<unsigned char> TakePage() {
    std::vector<unsigned char> texels(m_page.pixels.size() * 4);
    for (size_t i = 0; i < m_page.pixels.size(); ++i) std::fill_n(texels.begin() + i * 4, 4, m_page.pixels[i]);
    m_page = plat::CoverageBitmap(m_size.width, m_size.height);
    m_x = 0;
    m_y = 0;
    m_rowHeight = 0;
    m_placed = 0;
    return texels;
  }

 private:
  plat::TypeFace& m_face;
  PageSize m_size;
  plat::CoverageBitmap m_page;
  int32_t m_x = 0;
  int32_t m_y = 0;
  int32_t m_rowHeight = 0;
  int32_t m_placed = 0;
};

}  // namespace

bool Font::CreateFromGdi(const CStr& faceName, float size, int32_t flags, int32_t charSet) {
  ReleaseGlyphs();
  m_flags = flags;
  m_kind = KIND_GDI;
  const float h = HeightForSize(size);
  m_name = faceName;
  m_key = MakeGdiKey(faceName, flags, charSet);
  const PageSize pageSize = PageSizeFor(h, charSet);
  m_size = size;
  m_height = h;
  m_scale = 1.0f;

  plat::TypeFace face;
  if (!face.Open(faceName.c_str(), plat::TypeFace::EmPixelsForHeight(h), (flags & STYLE_BOLD) != 0,
                 (flags & STYLE_ITALIC) != 0)) {
    VOK_LOG(LOG_INFO, CStr("cannot create font: ") + faceName);
    return false;
  }
  IRenderer* renderer = GetRenderer();
  const CStrW chars = GetCharDictionary().GetChars();
  GlyphPageBuilder builder(face, pageSize);
  int32_t skipped = 0;
  int32_t index = 0;
  while (index < chars.length()) {
    const char16_t ch = chars[index];
    const int32_t cellH = face.GetCellHeight() + 1;
    const plat::CharAbc abc = face.GetAbcWidths(ch);
    const int32_t cellW = abc.a + abc.b + kCellSpare;
    if (builder.PageIsEmpty() && !builder.FitsEmptyPage(cellW, cellH)) {
      // No page could ever hold this glyph; it stays without records.
      ++skipped;
      ++index;
      continue;
    }
    if (!builder.Place(cellW, cellH)) {
      if (!AddGlyphPage(renderer, builder.TakePage(), pageSize.width, pageSize.height)) return false;
      continue;
    }
    const GlyphTexCoords coords = builder.Draw(ch, abc, cellW, cellH, static_cast<int32_t>(m_pages.size()));
    // A character listed twice is drawn again but keeps its first records.
    m_texCoords.Add(ch, coords);
    m_abc.Add(ch, GlyphAbc{static_cast<float>(abc.a), static_cast<float>(abc.a + abc.b), static_cast<float>(abc.c)});
    ++index;
  }
  if (!builder.PageIsEmpty() && !AddGlyphPage(renderer, builder.TakePage(), pageSize.width, pageSize.height)) {
    return false;
  }
  if (skipped > 0) {
    VOK_LOGF(LOG_INFO, "Font %s: %d characters are too large for a %dx%d page and have no glyph", m_key.c_str(),
             skipped, pageSize.width, pageSize.height);
  }
  return true;
}

bool Font::AddGlyphPage(IRenderer* renderer, std::vector<unsigned char> texels, int32_t width, int32_t height) {
  const rend::TexHandle page = renderer ? renderer->AddDynamicTexture(width, height, kPageTextureFlags) : -1;
  if (page < 0) {
    VOK_LOG(LOG_INFO, CStr("Font ") + m_key + ": cannot create a glyph texture");
    ReleaseGlyphs();
    return false;
  }
  m_pages.push_back(page);
  renderer->SetTextureParameter(page, rend::TP_FILTER, kPointFilter);
  renderer->UploadTexImage(page, static_cast<unsigned int>(width), static_cast<unsigned int>(height), texels.data(),
                           rend::TDF_ARGB, 0);
  return true;
}
