/*
 * Opens a resolved font file with FreeType at a fixed pixel size, then measures and draws single
 * characters from it. Open drops the previous face, asks ResolveFace for a file and notes which of
 * bold and italic it must make up. GetAbcWidths and DrawChar both go through RenderChar, which
 * leaves its result in the face's single glyph slot, so each reads the slot before another
 * character is rendered. Sharing that path keeps measured widths in step with the drawn pixels.
 */
#include "platform/font/TypeFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>

#include "platform/font/FaceResolver.h"

namespace plat {

namespace {

// The slant of a sheared italic, tan(12 degrees) in 16.16 fixed point.
constexpr FT_Fixed kItalicShear = 0x0366A;

// 26.6 fixed point to whole pixels, rounding up (a cell must hold what it measures).
int32_t CeilPixels(FT_Pos value) { return static_cast<int32_t>((value + 63) >> 6); }
// Adding half a pixel rounds to nearest: 96, which is 1.5 pixels, gives 2, and 95 gives 1.
int32_t RoundPixels(FT_Pos value) { return static_cast<int32_t>((value + 32) >> 6); }

// White drawn over the pixel with the given coverage.
uint8_t Over(uint8_t destination, uint8_t coverage) {
  // Adds the covered share of what is missing to white, rounded: 128 under coverage 128 gains 64
  // and becomes 192. The result cannot pass 255.
  return static_cast<uint8_t>(destination + ((255 - destination) * coverage + 127) / 255);
}

}  // namespace

struct TypeFace::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  bool embolden = false;
};

CoverageBitmap::CoverageBitmap(int32_t w, int32_t h)
    : width(std::max(w, 0)), height(std::max(h, 0)), pixels(static_cast<size_t>(width) * height, 0) {}

int32_t TypeFace::EmPixelsForHeight(float height) {
  // A height of 10 gives 96 * 10 / 72 = 13.33, cut to 13.
  return static_cast<int32_t>(std::trunc(static_cast<double>(kScreenDpi) * height / 72.0));
}

TypeFace::TypeFace() : m_impl(std::make_unique<Impl>()) {}

TypeFace::~TypeFace() { Close(); }

bool TypeFace::IsOpen() const { return m_impl->face != nullptr; }

void TypeFace::Close() {
  // The face belongs to the library, so it has to be released first.
  if (m_impl->face) FT_Done_Face(m_impl->face);
  if (m_impl->library) FT_Done_FreeType(m_impl->library);
  m_impl->face = nullptr;
  m_impl->library = nullptr;
  m_impl->embolden = false;
  m_filePath.clear();
  m_ascent = 0;
  m_descent = 0;
}

bool TypeFace::Open(const char* faceName, int32_t emPixels, bool bold, bool italic) {
  // A failed Open therefore leaves the object closed, not on its earlier face.
  Close();
  if (!faceName || emPixels <= 0) return false;
  ResolvedFace resolved;
  if (!ResolveFace(faceName, bold, italic, resolved)) return false;
  if (FT_Init_FreeType(&m_impl->library) != 0) return false;
  if (FT_New_Face(m_impl->library, resolved.filePath.c_str(), resolved.faceIndex, &m_impl->face) != 0 ||
      FT_Set_Pixel_Sizes(m_impl->face, 0, static_cast<FT_UInt>(emPixels)) != 0) {
    Close();
    return false;
  }
  m_impl->embolden = bold && !resolved.bold;
  if (italic && !resolved.italic) {
    // Moves each point right by about 0.21 of its height above the baseline. The transform stays
    // on the face, and FreeType applies it whenever a glyph is loaded.
    FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
    FT_Set_Transform(m_impl->face, &shear, nullptr);
  }
  m_filePath = resolved.filePath;
  const FT_Size_Metrics& metrics = m_impl->face->size->metrics;
  m_ascent = CeilPixels(metrics.ascender);
  // The descender is negative below the baseline, so it is negated before rounding up: -200 gives
  // 4 pixels.
  m_descent = CeilPixels(-metrics.descender);
  return true;
}

bool TypeFace::RenderChar(char16_t ch) {
  if (!IsOpen()) return false;
  FT_Face face = m_impl->face;
  // Embedded bitmaps are skipped because shearing needs an outline. A character the font lacks
  // loads its missing-glyph shape and does not fail.
  if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
  // Has to come between loading and rendering, as it changes the outline that is rasterised.
  if (m_impl->embolden) FT_GlyphSlot_Embolden(face->glyph);
  return FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
}

CharAbc TypeFace::GetAbcWidths(char16_t ch) {
  CharAbc abc;
  if (!RenderChar(ch)) return abc;
  const FT_GlyphSlot slot = m_impl->face->glyph;
  const int32_t advance = RoundPixels(slot->advance.x);
  if (slot->bitmap.width == 0) {
    // A blank glyph has no black box; all of its advance lies after it.
    abc.c = advance;
    return abc;
  }
  abc.a = slot->bitmap_left;
  abc.b = static_cast<int32_t>(slot->bitmap.width);
  // Negative when the ink reaches past the advance: advance 10, a 1 and b 11 give -2.
  abc.c = advance - abc.a - abc.b;
  return abc;
}

void TypeFace::DrawChar(char16_t ch, int32_t x, int32_t y, CoverageBitmap& target) {
  if (!RenderChar(ch)) return;
  const FT_GlyphSlot slot = m_impl->face->glyph;
  const int32_t advance = RoundPixels(slot->advance.x);
  const int32_t clearLeft = std::max(x, 0);
  const int32_t clearRight = std::min(x + advance, target.width);
  const int32_t clearBottom = std::min(y + GetCellHeight(), target.height);
  for (int32_t row = std::max(y, 0); row < clearBottom && clearLeft < clearRight; ++row) {
    std::fill_n(target.pixels.begin() + static_cast<size_t>(row) * target.width + clearLeft, clearRight - clearLeft,
                uint8_t{0});
  }
  const FT_Bitmap& bitmap = slot->bitmap;
  const int32_t left = x + slot->bitmap_left;
  // bitmap_top counts up from the baseline to the first row: with y 0, ascent 12 and bitmap_top 9
  // the glyph starts at row 3.
  const int32_t top = y + m_ascent - slot->bitmap_top;
  for (int32_t row = 0; row < static_cast<int32_t>(bitmap.rows); ++row) {
    const int32_t ty = top + row;
    if (ty < 0 || ty >= target.height) continue;
    // FreeType's pitch is signed and can differ from the width, so the row offset is computed as a
    // signed value.
    const unsigned char* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    for (int32_t col = 0; col < static_cast<int32_t>(bitmap.width); ++col) {
      const int32_t tx = left + col;
      if (tx < 0 || tx >= target.width) continue;
      uint8_t& pixel = target.pixels[static_cast<size_t>(ty) * target.width + tx];
      pixel = Over(pixel, source[col]);
    }
  }
}

}  // namespace plat
