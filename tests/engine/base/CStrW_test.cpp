/*
 * Tests CStrW, a UTF-16 string that owns its buffer, mostly by checking text, capacity and buffer
 * address together. Capacity counts char16_t units with the terminator and depends on the path
 * taken: construction rounds up in steps of 32, += takes the exact need and Format works with
 * 1056. A string may also have no buffer at all, with null data() and capacity 0. Misuse is tested
 * by capturing the failed assertions and then checking the value the call still returns.
 * Conversions to and from CStr go through a code page, which is why the fixture sets the ANSI page
 * first.
 */
#include "core/stringW.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "HookSpy.h"
#include "engine/core/MemoryManager.h"
#include "support/EngineTest.h"

using testing_support::AssertCapture;

namespace {

// Copies the text up to its terminator, so c_str() must not be null here.
std::u16string Text(const CStrW& s) { return s.c_str(); }

// Texts in the 8-bit pages, written as bytes so the test does not depend on its own encoding.
const char kPrivet1251[] = "\xcf\xf0\xe8\xe2\xe5\xf2";                                       // Привет
// The literal is split after \x9f because a hex escape swallows all hex digits that follow, and
// the next letter, e, is one. The text mixes sequences of one to four bytes; the four-byte one
// becomes a surrogate pair in UTF-16.
const char kMixedUtf8[] = "Gr\xc3\xbc\xc3\x9f" "e, \xd0\xbc\xd0\xb8\xd1\x80 \xe2\x82\xac \xf0\x9f\x98\x80";  // Grüße, мир € 😀

class CStrWTest : public ::testing::Test {
 protected:
  // %hs and CP_ACP read the configured ANSI page; these tests expect the default.
  void SetUp() override { ASSERT_TRUE(plat::SetAnsiCodePage("windows-1251")); }
};

struct CapacityCase {
  const char* name;
  bool null;
  int length;
  int capacity;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const CapacityCase& c, std::ostream* os) { *os << c.name; }

class CStrWCapacity : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(CStrWCapacity, ConstructionRoundsTheNeedUpToMultiplesOf32Characters) {
  const CapacityCase& c = GetParam();
  std::u16string text(static_cast<std::size_t>(c.length), u'ж');

  // The spy covers the constructor alone: the expected text is built before it starts, and it
  // stops before the checks run.
  HookSpy spy;
  CStrW s(c.null ? nullptr : text.c_str());
  spy.Stop();

  ASSERT_NE(s.data(), nullptr);
  EXPECT_EQ(s.capacity(), c.capacity);
  EXPECT_EQ(Text(s), text);
  ASSERT_EQ(spy.AllocCount(), 1);
  // The allocation is measured in bytes, two for each char16_t.
  EXPECT_EQ(spy.Alloc(0).size, static_cast<std::size_t>(c.capacity) * 2);
}

// The need includes the terminator, and a need that is already a multiple of 32 still moves to the
// next step: 30 characters need 31 and get 32, 31 need 32 and get 64, 63 need 64 and get 96.
INSTANTIATE_TEST_SUITE_P(Texts, CStrWCapacity,
                         ::testing::Values(CapacityCase{"Null", true, 0, 32}, CapacityCase{"Empty", false, 0, 32},
                                           CapacityCase{"Chars30", false, 30, 32},
                                           CapacityCase{"Chars31", false, 31, 64},
                                           CapacityCase{"Chars63", false, 63, 96}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CStrWTest, CopyOfAnEmptyStringHasNoBuffer) {
  // Both sources own a 32-unit buffer even though they are empty; the copies go by the text and
  // allocate nothing.
  CStrW fromNull(static_cast<const char16_t*>(nullptr));
  CStrW fromEmpty(u"");
  EXPECT_EQ(CStrW(fromNull).data(), nullptr);
  EXPECT_EQ(CStrW(fromEmpty).data(), nullptr);
  EXPECT_EQ(CStrW(CStrW()).capacity(), 0);
}

TEST_F(CStrWTest, NumberConstructor) {
  // Written as a subtraction because 2147483648 does not fit an int, so -2147483648 would have a
  // wider type.
  EXPECT_EQ(Text(CStrW(-2147483647 - 1)), u"-2147483648");
  EXPECT_EQ(CStrW(5).capacity(), 32);
}

TEST_F(CStrWTest, AssignmentReusesReleasesOrReplacesTheBuffer) {
  CStrW s(u"сорок символов текста, чтобы буфер был 64");  // 41 characters: capacity 64
  const char16_t* buffer = s.data();

  s = u"коротко";
  EXPECT_EQ(s.data(), buffer);
  EXPECT_EQ(s.capacity(), 64);
  EXPECT_EQ(Text(s), u"коротко");

  // Self-assignment must not release the buffer it is about to read.
  CStrW& alias = s;
  s = alias;
  EXPECT_EQ(s.data(), buffer);

  // The source lies inside the string's own buffer, so the text has to be moved in a way that
  // allows overlap. Skipping 4 of the 7 characters leaves the last 3.
  s = s.c_str() + 4;
  EXPECT_EQ(Text(s), u"тко");

  s = CStrW(u"");
  EXPECT_EQ(s.data(), nullptr);
  EXPECT_EQ(s.capacity(), 0);
}

TEST_F(CStrWTest, AppendAllocatesTheExactNeed) {
  CStrW s(u"a");
  // The need is 1 + 1 characters plus the terminator, so the capacity falls from 32 to 3.
  s += CStrW(u"b");
  EXPECT_EQ(s.capacity(), 3);
  EXPECT_EQ(Text(s), u"ab");

  // Three characters and the terminator need 4 units, one more than the 3 available, so the buffer
  // is replaced under the rounding rule.
  s = u"abc";
  EXPECT_EQ(s.capacity(), 32);
  EXPECT_EQ(Text(s), u"abc");

  // Source and destination are the same object, so the old text must be read before its buffer
  // goes away.
  s += s;
  EXPECT_EQ(Text(s), u"abcabc");
}

TEST_F(CStrWTest, ConcatenationFollowsTheCapacityRule) {
  CStrW joined = CStrW(u"Игрок ") + CStrW(u"вышел");
  EXPECT_EQ(Text(joined), u"Игрок вышел");
  // Unlike +=, the + operator rounds: 11 characters and the terminator need 12 and get 32.
  EXPECT_EQ(joined.capacity(), 32);
  EXPECT_EQ((CStrW() + CStrW(u"")).data(), nullptr);
}

TEST_F(CStrWTest, CompareIsThreeWayOnUnitsWithNullEqualToEmpty) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int expected;
  };
  // Results are exactly -1, 0 or 1. Units compare as unsigned numbers, since 0xFFFF read as a
  // signed 16-bit value would sort below "a". The order is that of the codes, not of an alphabet:
  // capital Я (0x042F) comes just before small а (0x0430).
  const Case cases[] = {
      {nullptr, nullptr, 0}, {nullptr, u"", 0}, {u"", nullptr, 0}, {nullptr, u"a", -1}, {u"a", nullptr, 1},
      {u"a", u"b", -1},      {u"ab", u"a", 1},  {u"я", u"я", 0},   {u"\xFFFF", u"a", 1}, {u"Я", u"а", -1},
  };
  for (std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(CStrW::my_wcscmp(cases[i].a, cases[i].b), cases[i].expected);
  }
  EXPECT_TRUE(CStrW() == CStrW(u""));
  EXPECT_TRUE(CStrW(u"a") < CStrW(u"б"));
}

TEST_F(CStrWTest, IndexOutsideTheTextAssertsAndStaysInside) {
  AssertCapture asserts;
  CStrW s(u"кот");
  const CStrW& view = s;

  s[0] = u'К';
  EXPECT_EQ(view[2], u'т');
  EXPECT_EQ(view[3], 0);
  // The write has to land somewhere harmless to the text, which is still three letters long below.
  s[-1] = u'x';
  EXPECT_EQ(CStrW()[0], 0);

  EXPECT_EQ(Text(s), u"Кот");
  // The three failures come from view[3], s[-1] and the index into the empty string. Index 3 is
  // the terminator and already counts as outside, though reading it gives 0.
  EXPECT_EQ(asserts.Expressions(), std::vector<std::string>(3, "i >= 0 && i < length()"));
  ASSERT_FALSE(asserts.Locations().empty());
  EXPECT_NE(asserts.Locations()[0].find("stringW"), std::string::npos);
}

struct FormatCase {
  const char* name;
  // Each case wraps its own call because the number and types of the format arguments differ.
  std::function<int(CStrW&)> run;
  std::u16string expected;
};

TEST_F(CStrWTest, FormatDirectives) {
  // The h sizes cut the value: 70000 - 65536 = 4464 and 300 - 256 = 44. A negative star width
  // means left-justified, so -3 pads 5 on the right. %s takes wide text, while %hs and %S take
  // bytes in the ANSI page. An unknown directive and a lone % at the end are copied as they stand.
  const FormatCase cases[] = {
      {"int", [](CStrW& s) { return s.Format(u"%d", -5); }, u"-5"},
      {"width and flags", [](CStrW& s) { return s.Format(u"%5d|%-5d|%05d|%+d|% d", 42, 42, 42, 3, 3); },
       u"   42|42   |00042|+3| 3"},
      {"unsigned and bases", [](CStrW& s) { return s.Format(u"%u %x %X %#o", 4000000000u, 255, 255, 8); },
       u"4000000000 ff FF 010"},
      {"short cuts", [](CStrW& s) { return s.Format(u"%hd %hhu", 70000, 300); }, u"4464 44"},
      {"long sizes",
       [](CStrW& s) { return s.Format(u"%ld %lld %I64d %zu", -1L, 1LL << 40, -(1LL << 40), std::size_t{7}); },
       u"-1 1099511627776 -1099511627776 7"},
      {"floats", [](CStrW& s) { return s.Format(u"%.2f %e %g", 3.14159, 1500.0, 0.5); }, u"3.14 1.500000e+03 0.5"},
      {"star", [](CStrW& s) { return s.Format(u"%*d|%-*d|%.*f|%*d|", 4, 7, 3, 7, 2, 2.3456, -3, 5); },
       u"   7|7  |2.35|5  |"},
      {"wide text", [](CStrW& s) { return s.Format(u"%s и %ls", u"мир", u"свет"); }, u"мир и свет"},
      {"text width", [](CStrW& s) { return s.Format(u"[%6s][%-6s][%.2s]", u"abc", u"abc", u"abcdef"); },
       u"[   abc][abc   ][ab]"},
      {"narrow text", [](CStrW& s) { return s.Format(u"%hs|%S|%.3hs", "\xcf\xf0\xe8", "\xe2\xe5\xf2", "abcdef"); },
       u"При|вет|abc"},
      {"narrow text with a byte the page lacks", [](CStrW& s) { return s.Format(u"[%hs]", "\xcf\x98\xe8"); }, u"[П?и]"},
      {"characters", [](CStrW& s) { return s.Format(u"%c%hc%C", u'Ж', 'A', '\xc4'); }, u"ЖAД"},
      {"null text",
       [](CStrW& s) { return s.Format(u"%s %hs", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr)); },
       u"(null) (null)"},
      {"percent and unknown", [](CStrW& s) { return s.Format(u"100%% %y %"); }, u"100% %y %"},
      {"template from a table", [](CStrW& s) { return s.Format(CStrW(u"%s присоединился").c_str(), u"Ольга"); },
       u"Ольга присоединился"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CStrW s;
    EXPECT_EQ(c.run(s), static_cast<int>(c.expected.size()));
    EXPECT_EQ(Text(s), c.expected);
    // Even a two-character result gets the full 1055 characters plus terminator.
    EXPECT_EQ(s.capacity(), 1056);
  }
}

TEST_F(CStrWTest, FormatCutsAt1055CharactersAndKeepsItsBuffer) {
  std::u16string longText(2000, u'ш');
  CStrW s;
  EXPECT_EQ(s.Format(u"%s", longText.c_str()), 1055);
  EXPECT_EQ(Text(s), longText.substr(0, 1055));

  const char16_t* buffer = s.data();
  // The field is 1999 spaces and then the digit, so the cut drops the digit and leaves only
  // spaces.
  EXPECT_EQ(s.Format(u"%2000d", 1), 1055);
  EXPECT_EQ(s.data(), buffer);
  EXPECT_EQ(Text(s), std::u16string(1055, u' '));

  EXPECT_EQ(s.Format(u"%s", std::u16string(1055, u'x').c_str()), 1055);
  EXPECT_EQ(s.Format(u"%s", std::u16string(1054, u'x').c_str()), 1054);
}

TEST_F(CStrWTest, FormatMayTakeItsOwnTextAsArgument) {
  CStrW s;
  s.Format(u"%s", u"база");
  // The second argument points into the buffer of s itself. The result must be complete before it
  // is stored there, or the new prefix would overwrite the text still to be read.
  s.Format(u"%s/%s", u"папка", s.c_str());
  EXPECT_EQ(Text(s), u"папка/база");
}

TEST_F(CStrWTest, FindCountsFromTheStart) {
  struct Case {
    char16_t c;
    int start;
    int expected;
  };
  // The result is the distance from start, not an index into the text: the c at index 5 searched
  // from 3 gives 2. A start that is negative or not below the length gives -1, and searching for 0
  // does not find the terminator.
  const Case cases[] = {{u'c', 0, 2}, {u'c', 3, 2}, {u'a', 1, 2}, {u'x', 0, -1},
                        {u'a', 6, -1}, {u'a', 7, -1}, {u'a', -1, -1}, {0, 0, -1}};
  CStrW s(u"abcabc");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start));
    EXPECT_EQ(s.Find(c.c, c.start), c.expected);
  }

  AssertCapture asserts;
  EXPECT_EQ(CStrW().Find(u'a', 0), -1);
  EXPECT_EQ(asserts.Expressions(), std::vector<std::string>{"m_charPtr"});
}

TEST_F(CStrWTest, Erase) {
  CStrW s(u"hello");
  // The return value is the new length, not the number removed: 4 characters go and 1 is left. A
  // count past the end is cut.
  EXPECT_EQ(s.erase(1, 100), 1);
  EXPECT_EQ(Text(s), u"h");

  CStrW t(u"привет");
  EXPECT_EQ(t.erase(1, 3), 3);
  EXPECT_EQ(Text(t), u"пет");

  AssertCapture asserts;
  // Index 3 equals the length, which is already out of range; the text stays and its length is
  // returned.
  EXPECT_EQ(t.erase(3, 1), 3);
  EXPECT_EQ(t.erase(0, 0), 3);
  EXPECT_EQ(Text(t), u"пет");
  EXPECT_EQ(asserts.Expressions(), (std::vector<std::string>{"idx >= 0 && idx < length()", "count > 0"}));
}

TEST_F(CStrWTest, Substr) {
  struct Case {
    int pos;
    int count;
    std::u16string result;
    const char* assertion;  // null: none expected
  };
  // A count of -1 takes the rest of the text. The results agree with an assertion that subtracts
  // pos from the count: 7 - 2 = 5 passes against length 6, while 10 - 2 = 8 fails, yet both give
  // the same four characters. A negative pos asserts and then acts as 0.
  const Case cases[] = {
      {2, -1, u"cdef", nullptr},
      {2, 7, u"cdef", nullptr},
      {2, 10, u"cdef", "(npos - pos) <= length()"},
      {1, 2, u"bc", nullptr},
      {6, -1, u"", nullptr},
      {-1, 1, u"a", "pos >= 0"},
  };
  CStrW text(u"abcdef");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pos) + "," + std::to_string(c.count));
    AssertCapture asserts;
    CStrW part = text.substr(c.pos, c.count);
    EXPECT_EQ(Text(part), c.result);
    // Even an empty part owns a buffer here, unlike a copy of an empty string.
    EXPECT_EQ(part.capacity(), 32);
    if (c.assertion) {
      EXPECT_EQ(asserts.Expressions(), std::vector<std::string>{c.assertion});
    } else {
      EXPECT_TRUE(asserts.Expressions().empty());
    }
  }
}

// Pairs the same text as bytes in one page and as UTF-16. The tests of unmappable characters reuse
// it in one direction only, since a question mark does not convert back.
struct RoundTripCase {
  const char* name;
  plat::CodePage page;
  const char* bytes;
  std::u16string wide;
};

TEST_F(CStrWTest, ConversionsRoundTrip) {
  const RoundTripCase cases[] = {
      {"windows-1251", 1251, kPrivet1251, u"Привет"},
      {"ANSI page", plat::CP_ACP, kPrivet1251, u"Привет"},
      {"UTF-8", plat::CP_UTF8, kMixedUtf8, u"Grüße, мир € 😀"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CStrW receiver;
    // The converted text is stored in the receiver and also returned, so both are checked.
    CStrW wide = receiver.FromCStr(CStr(c.bytes), c.page);
    EXPECT_EQ(Text(wide), c.wide);
    EXPECT_EQ(Text(receiver), c.wide);
    EXPECT_STREQ(wide.ToCStr(c.page).c_str(), c.bytes);
  }
}

TEST_F(CStrWTest, FromCStrMakesRoomInTheReceiverWithoutShrinkingIt) {
  // 70 characters need 71 units and get 96; the 3 that follow fit, so buffer and capacity stay.
  CStrW receiver(std::u16string(70, u'x').c_str());
  const char16_t* buffer = receiver.data();
  receiver.FromCStr(CStr("abc"), plat::CP_UTF8);
  EXPECT_EQ(receiver.data(), buffer);
  EXPECT_EQ(receiver.capacity(), 96);
  EXPECT_EQ(Text(receiver), u"abc");
}

TEST_F(CStrWTest, EmptyTextsConvertToStringsWithoutBuffers) {
  CStrW receiver(u"old");
  EXPECT_EQ(receiver.FromCStr(CStr(), 1251).data(), nullptr);
  EXPECT_EQ(receiver.length(), 0);

  EXPECT_EQ(CStrW().ToCStr(1251).data(), nullptr);
  EXPECT_EQ(CStrW(u"").ToCStr(plat::CP_UTF8).data(), nullptr);
}

// A character one side cannot hold becomes "?", the rest of the text stays, and the flag
// tells the callers that must refuse such text.
TEST_F(CStrWTest, CharactersThePageLacksBecomeQuestionMarks) {
  // 0x98 has no character in windows-1251; 0xFF never starts a UTF-8 sequence.
  const RoundTripCase toWide[] = {
      {"undefined byte of 1251", 1251, "a\x98", u"a?"},
      {"invalid UTF-8", plat::CP_UTF8, "\xff", u"?"},
  };
  for (const auto& c : toWide) {
    SCOPED_TRACE(c.name);
    CStrW receiver(u"old");
    // Starts as false so that only the call can make the check below pass.
    bool usedDefault = false;
    EXPECT_EQ(Text(receiver.FromCStr(CStr(c.bytes), c.page, &usedDefault)), c.wide);
    EXPECT_EQ(Text(receiver), c.wide);
    EXPECT_TRUE(usedDefault);
  }
  const RoundTripCase toBytes[] = {
      {"Chinese in 1251", 1251, "\xcc\xe8\xf0 ??", u"Мир 日本"},
      {"lone surrogate in UTF-8", plat::CP_UTF8, "a?", std::u16string(u"a") + char16_t(0xD800)},
  };
  for (const auto& c : toBytes) {
    SCOPED_TRACE(c.name);
    bool usedDefault = false;
    EXPECT_STREQ(CStrW(c.wide.c_str()).ToCStr(c.page, &usedDefault).c_str(), c.bytes);
    EXPECT_TRUE(usedDefault);
  }
  // Starts as true to show that a conversion without losses clears the flag instead of leaving it
  // alone.
  bool usedDefault = true;
  EXPECT_EQ(Text(CStrW().FromCStr(CStr(kPrivet1251), 1251, &usedDefault)), u"Привет");
  EXPECT_FALSE(usedDefault);
  EXPECT_STREQ(CStrW(u"Привет").ToCStr(1251, &usedDefault).c_str(), kPrivet1251);
  EXPECT_FALSE(usedDefault);
}

TEST_F(CStrWTest, AnUnknownPageGivesEmptyStrings) {
  CStrW receiver(u"old");
  // The receiver loses its old text too, so a failed conversion cannot be mistaken for the
  // previous value.
  EXPECT_EQ(receiver.FromCStr(CStr("abc"), 4242).data(), nullptr);
  EXPECT_EQ(receiver.length(), 0);
  EXPECT_EQ(CStrW(u"abc").ToCStr(4242).data(), nullptr);
}

TEST_F(CStrWTest, ConversionsAndFormattingLeaveNoBlocksBehind) {
  const int64_t before = g_Kernel->m_memory->BlockCount();
  {
    CStrW receiver;
    CStrW wide = receiver.FromCStr(CStr(kPrivet1251), 1251);
    CStr narrow = wide.ToCStr(plat::CP_UTF8);
    // One block each for receiver, wide and narrow; the temporary CStr has already given its own
    // back.
    EXPECT_EQ(g_Kernel->m_memory->BlockCount(), before + 3);
    // Moves from a 32-unit buffer to one of 1056, so the smaller block has to be released on the
    // way.
    wide.Format(u"%s %hs", u"текст", "text");
    receiver.Format(u"%s", wide.c_str());
  }
  EXPECT_EQ(g_Kernel->m_memory->BlockCount(), before);
}

}  // namespace
