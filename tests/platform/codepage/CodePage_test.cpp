// A character the code page cannot hold becomes the page's default character, "?", and the
// rest of the text survives, as the system converter does; a flag tells the callers that
// must refuse such text.

#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// One text on both sides of a conversion; the tables below read it one way or the other.
struct ConversionCase {
  const char* name;
  plat::CodePage page;
  std::string bytes;
  std::u16string wide;
  // Whether the converter had to put in its default character, as it reports through its last
  // argument.
  bool usedDefault;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

// Counts, then converts into a buffer of exactly that size.
template <typename From, typename To, typename Convert>
void ExpectConverted(Convert convert, plat::CodePage page, const From& from, const To& expected, bool usedDefault) {
  const int length = static_cast<int>(from.size());
  // No destination and size 0 ask only for the length. It has to match before the buffer is made,
  // since the buffer is sized by it.
  const int needed = convert(page, from.data(), length, nullptr, 0, nullptr);
  ASSERT_EQ(needed, static_cast<int>(expected.size()));
  To out(static_cast<std::size_t>(needed), typename To::value_type{});
  // Starts as the opposite of the expected answer, so that a converter that never writes the flag
  // fails the test.
  bool flag = !usedDefault;
  EXPECT_EQ(convert(page, from.data(), length, out.data(), needed, &flag), needed);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(flag, usedDefault);
}

// Byte 0x98 has no character in 1251. The two bytes of a cut UTF-8 sequence give one "?", not two.
// In page 936, 0x81 opens a double-byte character but 0x7F cannot end one: the first becomes "?"
// and the second stays. The literals are split before "b" because a hex escape would take that
// letter as another digit.
const ConversionCase kToWideCases[] = {
    {"Windows1251", 1251, "\xCF\xF0\xE8\xE2\xE5\xF2", u"Привет", false},
    {"UndefinedByteOf1251", 1251, "\xCF\xF0\x98\xE2\xE5\xF2", u"Пр?вет", true},
    {"Utf8", plat::CP_UTF8, "a\xC3\xA9z", u"aéz", false},
    {"InvalidUtf8Byte", plat::CP_UTF8, "a\xFF" "b", u"a?b", true},
    {"TruncatedUtf8Sequence", plat::CP_UTF8, "ab\xE2\x82", u"ab?", true},
    {"InvalidDoubleByteTrail", 936, "a\x81\x7F" "b", u"a?\x7F" "b", true},
};

class CodePageToWide : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(CodePageToWide, KeepsTheTextAroundCharactersThePageLacks) {
  const ConversionCase& c = GetParam();
  ExpectConverted(plat::MultiByteToWide, c.page, c.bytes, c.wide, c.usedDefault);
}

INSTANTIATE_TEST_SUITE_P(Pages, CodePageToWide, ::testing::ValuesIn(kToWideCases),
                         [](const auto& info) { return std::string(info.param.name); });

const ConversionCase kToBytesCases[] = {
    {"Windows1251", 1251, "\xCC\xE8\xF0", u"Мир", false},
    {"ChineseInTheMiddleOf1251", 1251, "\xCC\xE8\xF0?\xEC\xE8\xF0", u"Мир日мир", true},
    {"CyrillicIn1252", 1252, "caf\xE9 ?!", u"café Ж!", true},
    {"SurrogatePairIsOneCharacter", 1252, "a?b", u"a\U0001F600b", true},
    {"LoneSurrogateToUtf8", plat::CP_UTF8, "x?y", std::u16string(u"x") + char16_t(0xD800) + u"y", true},
    {"HighSurrogateAtTheEnd", 1251, "x?", std::u16string(u"x") + char16_t(0xD83D), true},
    {"EveryCharacterMissing", 1251, "??", u"日本", true},
};

class CodePageToBytes : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(CodePageToBytes, KeepsTheTextAroundCharactersThePageLacks) {
  const ConversionCase& c = GetParam();
  // The same helper with the sides exchanged: wide text goes in and bytes are expected.
  ExpectConverted(plat::WideToMultiByte, c.page, c.wide, c.bytes, c.usedDefault);
}

INSTANTIATE_TEST_SUITE_P(Pages, CodePageToBytes, ::testing::ValuesIn(kToBytesCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CodePage, TheTerminatorIsConvertedWithTheText) {
  char16_t wide[8] = {};
  // Length -1 means up to and including the terminator: two characters and the zero make 3.
  EXPECT_EQ(plat::MultiByteToWide(1251, "\xC0\x98", -1, wide, 8), 3);
  EXPECT_EQ(std::u16string(wide), u"А?");
  char bytes[8] = {};
  EXPECT_EQ(plat::WideToMultiByte(1251, u"Ж日", -1, bytes, 8), 3);
  EXPECT_STREQ(bytes, "\xC6?");
}

TEST(CodePage, ADestinationTooSmallOrAnUnknownPageGivesNothing) {
  char16_t wide[2] = {};
  // Three units do not fit in two: the answer is 0, not the length of the part that would fit.
  EXPECT_EQ(plat::MultiByteToWide(1251, "abc", 3, wide, 2), 0);
  char bytes[2] = {};
  EXPECT_EQ(plat::WideToMultiByte(1251, u"a日c", 3, bytes, 2), 0);
  // A counting call, which needs no room, so the 0 can come only from the unknown page.
  EXPECT_EQ(plat::MultiByteToWide(4242, "abc", 3, nullptr, 0), 0);
  EXPECT_EQ(plat::WideToMultiByte(4242, u"abc", 3, nullptr, 0), 0);
}

}  // namespace
