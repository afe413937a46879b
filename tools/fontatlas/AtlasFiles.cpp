/*
 * Turns a finished atlas and the dictionary into file contents, returned as strings; nothing here
 * touches the disk. A font becomes one Item whose attributes are space-separated lists in the
 * order of the atlas's glyphs, and the items are then joined into the fonts list. Glyph pages go
 * through the shared TGA writer.
 */
#include "tools/fontatlas/AtlasFiles.h"

#include <cstdio>

#include "tools/common/TgaWriter.h"

namespace fontatlas {

namespace {

// Both formats used below give at most six significant digits, so 1/3 becomes 0.333333, well
// within the buffer.
std::string Number(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void Append(std::string& list, const std::string& value) {
  if (!list.empty()) list += ' ';
  list += value;
}

// Escapes text for double-quoted attributes, where an apostrophe may stay as it is. It works byte
// by byte, so bytes from 128 up pass unchanged in the page the file declares.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string TgaOfPage(const plat::CoverageBitmap& page) {
  std::vector<uint32_t> grey;
  grey.reserve(page.pixels.size());
  // The product repeats the byte in all four places: 0x80 becomes 0x80808080.
  for (uint8_t coverage : page.pixels) grey.push_back(coverage * 0x01010101u);
  return toolfiles::TgaFile(page.width, page.height, grey, toolfiles::TgaPacking::RunLength);
}

std::string FontItem(const std::string& name, float height, const std::vector<std::string>& files, const Atlas& atlas) {
  std::string fileList;
  for (const std::string& file : files) Append(fileList, file);
  std::string abc;
  std::string tcs;
  for (const AtlasGlyph& glyph : atlas.glyphs) {
    // Three numbers a glyph go into abc and five into tcs; one loop fills both, so the n-th group
    // of each belongs to the same character.
    Append(abc, std::to_string(glyph.abc.a) + " " + std::to_string(glyph.abc.b) + " " + std::to_string(glyph.abc.c));
    Append(tcs, std::to_string(glyph.page) + " " + Number("%.6g", glyph.left) + " " + Number("%.6g", glyph.top) + " " +
                    Number("%.6g", glyph.right) + " " + Number("%.6g", glyph.bottom));
  }
  return "  <Item name=\"" + Escaped(name) + "\" height=\"" + Number("%g", height) + "\" version=\"2.0\"\n" +
         "        file=\"" + Escaped(fileList) + "\"\n        abc=\"" + abc + "\"\n        tcs=\"" + tcs + "\"/>\n";
}

std::string FontsList(const std::vector<std::string>& items) {
  std::string out = "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\" ?>\n<Fonts>\n";
  for (const std::string& item : items) out += item;
  return out + "</Fonts>\n";
}

std::string DictionaryFile(const std::string& codePage, const std::string& charSet, const std::string& chars) {
  return "<?xml version=\"1.0\" encoding=\"" + Escaped(codePage) + "\" standalone=\"yes\" ?>\n<Dictionary codePage=\"" +
         Escaped(codePage) + "\" charSet=\"" + Escaped(charSet) + "\" chars=\"" + Escaped(chars) + "\"/>\n";
}

}  // namespace fontatlas
