#pragma once
// GlyphAtlas: a typeface drawn into glyph pages for the fonts list. Every glyph cell holds
// exactly the glyph's black box at the full line height, so that a text renderer that puts
// the cell at pen + A and advances by A + B + C draws the face as it was designed. Cells are
// kept one pixel apart, so linear filtering never mixes neighbours.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/font/TypeFace.h"

namespace fontatlas {

struct AtlasGlyph {
  int32_t page = 0;
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  plat::CharAbc abc;
};

struct Atlas {
  int32_t pageWidth = 0;
  int32_t pageHeight = 0;
  std::vector<plat::CoverageBitmap> pages;
  // One record per character of the list, in its order.
  std::vector<AtlasGlyph> glyphs;
};

// Lays out every character of chars on pages of the given size; false, with the reason in
// error, when a glyph is larger than a page.
bool BuildAtlas(plat::TypeFace& face, const std::u16string& chars, int32_t pageWidth, int32_t pageHeight, Atlas& out,
                std::string& error);

}  // namespace fontatlas
