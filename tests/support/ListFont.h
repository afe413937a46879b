#pragma once
// ListFont: fonts for tests made as the fonts list describes one, from an "Item" of version 2
// (every glyph names its page) built in memory from the test's own glyph lists.

#include <string>

#include "engine/ui/Font.h"

namespace testing_support {

struct ListFontItem {
  std::string name;
  std::string height;
  // The page files, separated by spaces.
  std::string files;
  // "a b c" of each character, then "page left top right bottom" of each.
  std::string abc;
  std::string tcs;
};

// Reads the item into the font; CreateFromXml's result.
bool CreateListFont(Font& font, const ListFontItem& item);

}  // namespace testing_support
