#include <gtest/gtest.h>

#include <string>

#include "engine/app/ClipboardText.h"

namespace {

// Pasted text arrives as UTF-8 and must reach the engine in its code page (windows-1251 by
// default), one "?" for each character the page cannot show.
TEST(ClipboardTextTest, Utf8BecomesEngineText) {
  struct Case {
    const char* utf8;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"/videomode 640 480", "/videomode 640 480"},
      {"\xD0\x9F\xD1\x80\xD0\xB8", "\xCF\xF0\xE8"},       // Cyrillic letters
      {"a\xE2\x82\xAC" "b", "a\x88" "b"},                  // the euro sign has a byte in this page
      {"x\xE6\x97\xA5y", "x?y"},                           // a CJK character has none
      {"\xF0\x9F\x98\x80!", "?!"},                         // a surrogate pair is one character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(Utf8ToEngineText(c.utf8).c_str()), c.expected) << c.utf8;
  }
}

}  // namespace
