/*
 * Checks that code page conversions do not affect one another. One test follows a cut sequence and
 * a missing character with good text; the other takes one byte through twelve pages twice and
 * compares the rounds.
 */
#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Converters are kept between calls: what one conversion leaves behind must not reach the next.
TEST(CodePageConversion, AnInterruptedConversionLeavesTheNextOneIntact) {
  char16_t wide[4] = {};
  EXPECT_EQ(plat::MultiByteToWide(plat::CP_UTF8, "\xE2\x82", 2, wide, 4), 1) << "a cut sequence";
  EXPECT_EQ(wide[0], u'?');
  ASSERT_EQ(plat::MultiByteToWide(plat::CP_UTF8, "\xE2\x82\xAC", 3, wide, 4), 1);
  EXPECT_EQ(wide[0], u'\u20AC');
  char narrow[4] = {};
  // The euro sign is in page 1251 and the Chinese character is not, so only the second byte is
  // "?".
  EXPECT_EQ(plat::WideToMultiByte(1251, u"\u20AC\u4E00", 2, narrow, 4), 2) << "a unit the page lacks";
  EXPECT_EQ(narrow[1], '?');
  ASSERT_EQ(plat::WideToMultiByte(1251, u"\u0410", 1, narrow, 4), 1);
  EXPECT_EQ(static_cast<unsigned char>(narrow[0]), 0xC0);
}

TEST(CodePageConversion, ManyPagesInTurnConvertAsTheFirstTime) {
  const plat::CodePage pages[] = {1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 866, 437, plat::CP_UTF8};
  std::vector<char16_t> rounds[2];
  for (std::vector<char16_t>& seen : rounds) {
    for (plat::CodePage page : pages) {
      char16_t wide[2] = {};
      seen.push_back(plat::MultiByteToWide(page, "\xC0", 1, wide, 2) == 1 ? wide[0] : u'?');
    }
  }
  EXPECT_EQ(rounds[0], rounds[1]);
  // Index 1 is page 1251, where 0xC0 is a Cyrillic letter; index 2 is 1252, where it is a Latin
  // one.
  EXPECT_EQ(rounds[0][1], u'\u0410');
  EXPECT_EQ(rounds[0][2], u'\u00C0');
}

}  // namespace
