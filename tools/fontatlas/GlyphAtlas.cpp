/*
 * Packs glyphs into pages of a fixed size, left to right in rows one line height tall. A new
 * character is drawn on a scratch bitmap, cut to its black box and copied to the last page, then
 * its page number and texture coordinates are recorded. The position carries on from glyph to
 * glyph, so earlier pages are not revisited to fill leftover room.
 */
#include "tools/fontatlas/GlyphAtlas.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace fontatlas {

namespace {

constexpr int32_t kGap = 1;

// The glyph's black box, cut from a scratch drawing so that the opaque cell of the drawing
// never touches the neighbours on the page.
plat::CoverageBitmap BlackBox(plat::TypeFace& face, char16_t ch, const plat::CharAbc& abc) {
  const int32_t advance = abc.a + abc.b + abc.c;
  // Leaves room for a negative A: with A = -2 the origin is 3 and the box starts at column 1,
  // still inside the scratch bitmap.
  const int32_t originX = std::abs(abc.a) + 1;
  plat::CoverageBitmap scratch(originX + std::abs(abc.a) + abc.b + std::abs(advance) + 2, face.GetCellHeight());
  face.DrawChar(ch, originX, 0, scratch);
  plat::CoverageBitmap box(abc.b, face.GetCellHeight());
  for (int32_t y = 0; y < box.height; ++y) {
    for (int32_t x = 0; x < box.width; ++x) box.pixels[static_cast<size_t>(y) * box.width + x] = scratch.At(originX + abc.a + x, y);
  }
  return box;
}

void Blit(const plat::CoverageBitmap& box, int32_t x, int32_t y, plat::CoverageBitmap& page) {
  for (int32_t row = 0; row < box.height; ++row) {
    for (int32_t col = 0; col < box.width; ++col) {
      page.pixels[static_cast<size_t>(y + row) * page.width + x + col] = box.At(col, row);
    }
  }
}

}  // namespace

bool BuildAtlas(plat::TypeFace& face, const std::u16string& chars, int32_t pageWidth, int32_t pageHeight, Atlas& out,
                std::string& error) {
  // Drops what out held before; after a failure it keeps just the glyphs placed so far.
  out = Atlas();
  out.pageWidth = pageWidth;
  out.pageHeight = pageHeight;
  const int32_t cellH = face.GetCellHeight();
  if (cellH > pageHeight) {
    error = "the line height " + std::to_string(cellH) + " exceeds the page height";
    return false;
  }
  std::map<char16_t, AtlasGlyph> done;
  int32_t x = 0;
  int32_t y = 0;
  for (char16_t ch : chars) {
    const auto seen = done.find(ch);
    // A repeated character shares the first one's cell but still gets its own record, which keeps
    // glyphs in step with chars.
    if (seen != done.end()) {
      out.glyphs.push_back(seen->second);
      continue;
    }
    AtlasGlyph glyph;
    glyph.abc = face.GetAbcWidths(ch);
    const plat::CoverageBitmap box = BlackBox(face, ch, glyph.abc);
    // The gap counts too: on a page 256 wide the widest box that fits is 255.
    if (box.width + kGap > pageWidth) {
      error = "glyph " + std::to_string(static_cast<int>(ch)) + " is wider than a page";
      return false;
    }
    if (x + box.width + kGap > pageWidth) {
      x = 0;
      y += cellH + kGap;
    }
    // The first page is made here as well, so an empty chars gives no pages. The last row needs no
    // gap below it: with a line height of 15, a page 63 high holds rows at 0, 16, 32 and 48.
    if (out.pages.empty() || y + cellH > pageHeight) {
      out.pages.emplace_back(pageWidth, pageHeight);
      x = 0;
      y = 0;
    }
    Blit(box, x, y, out.pages.back());
    glyph.page = static_cast<int32_t>(out.pages.size()) - 1;
    glyph.left = static_cast<float>(x) / static_cast<float>(pageWidth);
    glyph.top = static_cast<float>(y) / static_cast<float>(pageHeight);
    glyph.right = static_cast<float>(x + box.width) / static_cast<float>(pageWidth);
    glyph.bottom = static_cast<float>(y + cellH) / static_cast<float>(pageHeight);
    x += box.width + kGap;
    done.emplace(ch, glyph);
    out.glyphs.push_back(glyph);
  }
  return true;
}

}  // namespace fontatlas
