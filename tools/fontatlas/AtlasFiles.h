#pragma once
// The files of the sample fonts: glyph pages as TGA images, the "Item" of the fonts list
// for one font, and the character dictionary.

#include <string>
#include <vector>

#include "platform/font/TypeFace.h"
#include "tools/fontatlas/GlyphAtlas.h"

namespace fontatlas {

// 32-bit run-length TGA, top row first; the coverage in all four bytes (white text whose
// alpha is its coverage).
std::string TgaOfPage(const plat::CoverageBitmap& page);

// One "Item" element (version 2.0: every glyph names its page).
std::string FontItem(const std::string& name, float height, const std::vector<std::string>& files, const Atlas& atlas);
// The whole fonts list around the items.
std::string FontsList(const std::vector<std::string>& items);
// The dictionary element; chars are bytes in the page the file declares.
std::string DictionaryFile(const std::string& codePage, const std::string& charSet, const std::string& chars);

}  // namespace fontatlas
