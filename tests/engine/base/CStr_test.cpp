/*
 * Pins down how CStr manages its buffer: which operations round the capacity up to a multiple of
 * 32, which allocate the exact size, and which leave no buffer at all. Many tests compare data()
 * and capacity() around an operation, so they fix allocation behaviour as well as text. Bad
 * arguments are checked with AssertCapture, which collects the asserts raised so that the test can
 * go on and compare them. The last two tests put HookSpy around the string's lifetime and read the
 * recorded allocations and releases once it has stopped.
 */
#include "core/stringvok.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/EngineTest.h"
#include "HookSpy.h"

using testing_support::AssertCapture;

namespace {

// A null case passes a null pointer to the constructor, but the expected text is still built from
// length, so its length must be 0.
struct CStrCapacityCase {
  const char* name;
  bool null;
  int length;
  int capacity;
};

// gtest finds this overload by argument-dependent lookup and shows the name instead of the
// struct's raw bytes.
void PrintTo(const CStrCapacityCase& c, std::ostream* os) { *os << c.name; }

class CStrCapacity : public ::testing::TestWithParam<CStrCapacityCase> {};

TEST_P(CStrCapacity, ConstructionRoundsTheNeedUpToMultiplesOf32) {
  const CStrCapacityCase& c = GetParam();
  std::string text(static_cast<std::size_t>(c.length), 'x');

  CStr s(c.null ? nullptr : text.c_str());

  ASSERT_NE(s.data(), nullptr);
  EXPECT_EQ(s.capacity(), c.capacity);
  EXPECT_STREQ(s.c_str(), text.c_str());
}

// The need is the length plus the terminator, and an exact multiple of 32 goes up one more step:
// 30 characters need 31 bytes and get 32, but 31 need 32 and get 64, and 63 need 64 and get 96.
INSTANTIATE_TEST_SUITE_P(Texts, CStrCapacity,
                         ::testing::Values(CStrCapacityCase{"Null", true, 0, 32}, CStrCapacityCase{"Empty", false, 0, 32},
                                           CStrCapacityCase{"Chars1", false, 1, 32}, CStrCapacityCase{"Chars30", false, 30, 32},
                                           CStrCapacityCase{"Chars31", false, 31, 64}, CStrCapacityCase{"Chars62", false, 62, 64},
                                           CStrCapacityCase{"Chars63", false, 63, 96}),
                         [](const auto& info) { return std::string(info.param.name); });

// Construction from null or "" allocates 32 bytes, but a copy of either has none. An empty string
// may therefore have a buffer or not, so data() is no test for emptiness.
TEST(CStr, CopyOfAnEmptyStringHasNoBuffer) {
  CStr fromNull(static_cast<const char*>(nullptr));
  CStr fromEmpty("");
  CStr unset;

  EXPECT_EQ(CStr(fromNull).data(), nullptr);
  EXPECT_EQ(CStr(fromEmpty).data(), nullptr);
  EXPECT_EQ(CStr(unset).data(), nullptr);
  EXPECT_EQ(CStr(unset).capacity(), 0);
}

// The exact size that += gave the source is not carried over: the copy sizes itself from its two
// characters and shares no memory with the source.
TEST(CStr, CopyGetsItsOwnBufferByTheCapacityRule) {
  CStr a("a");
  a += CStr("b");  // exact capacity 3
  CStr copy(a);

  EXPECT_NE(copy.data(), a.data());
  EXPECT_EQ(copy.capacity(), 32);
  EXPECT_STREQ(copy.c_str(), "ab");
}

// Floats are written with three decimals. 4000000000 lies above the int32 maximum of 2147483647,
// so it would come out negative if it were formatted as signed.
TEST(CStr, NumberConstructors) {
  EXPECT_STREQ(CStr(-42).c_str(), "-42");
  EXPECT_STREQ(CStr(4000000000u).c_str(), "4000000000");
  EXPECT_STREQ(CStr(1.5f).c_str(), "1.500");
  EXPECT_EQ(CStr(7).capacity(), 32);
}

// Assigning a shorter text, as a C string or as a CStr, does not shrink the buffer, so a pointer
// from data() stays the same until a longer text or an empty one arrives.
TEST(CStr, AssignmentKeepsABufferThatIsBigEnough) {
  CStr s("a fairly long text of forty characters..");  // capacity 64
  const char* buffer = s.data();

  s = "short";
  EXPECT_EQ(s.data(), buffer);
  EXPECT_EQ(s.capacity(), 64);
  EXPECT_STREQ(s.c_str(), "short");

  s = CStr("tiny");
  EXPECT_EQ(s.data(), buffer);
  EXPECT_EQ(s.capacity(), 64);

  // 66 characters and the terminator need 67 bytes, which no longer fit into 64, so a buffer of 96
  // replaces the old one.
  s = CStr("a text that needs more than sixty-four bytes of room to be held...");
  EXPECT_NE(s.data(), buffer);
  EXPECT_EQ(s.capacity(), 96);
}

// An empty value drops the buffer however it arrives: as "", as an empty CStr or as a null
// pointer. Pointers taken from data() before that must not be used afterwards.
TEST(CStr, AssigningEmptyReleasesTheBuffer) {
  CStr s("text");
  s = "";
  EXPECT_EQ(s.data(), nullptr);
  EXPECT_EQ(s.capacity(), 0);

  s = "text";
  s = CStr();
  EXPECT_EQ(s.data(), nullptr);

  s = "text";
  s = static_cast<const char*>(nullptr);
  EXPECT_EQ(s.data(), nullptr);
}

TEST(CStr, SelfAssignmentChangesNothing) {
  CStr s("same");
  const char* buffer = s.data();
  CStr& alias = s;
  s = alias;
  EXPECT_EQ(s.data(), buffer);
  EXPECT_STREQ(s.c_str(), "same");
}

// The source points into the string's own buffer, just past "path/". Assignment must not release
// or overwrite the old text before it has read it, and the two ranges may overlap.
TEST(CStr, AssigningAPartOfItsOwnText) {
  CStr s("path/name");
  s = s.c_str() + 5;
  EXPECT_STREQ(s.c_str(), "name");
}

// Unlike construction, += does not round: 1 + 1 characters and the terminator give a capacity of
// 3.
TEST(CStr, AppendAllocatesTheExactNeed) {
  CStr s("a");
  s += CStr("b");
  EXPECT_EQ(s.capacity(), 3);
  EXPECT_STREQ(s.c_str(), "ab");

  // The exact capacity 3 is below the rounded 32 a 3-character text needs.
  const char* buffer = s.data();
  s = "abc";
  EXPECT_NE(s.data(), buffer);
  EXPECT_EQ(s.capacity(), 32);
  EXPECT_STREQ(s.c_str(), "abc");
}

// In s += s the right side is the very buffer being replaced, so it has to be read before it goes.
// Appending nothing to nothing still counts the terminator, hence the capacity of 1.
TEST(CStr, AppendToItselfAndToNothing) {
  CStr s("ab");
  s += s;
  EXPECT_STREQ(s.c_str(), "abab");

  CStr empty;
  empty += CStr();
  EXPECT_EQ(empty.length(), 0);
  EXPECT_EQ(empty.capacity(), 1);
}

// The result of + is sized by the rounded rule and not by the exact one of +=: 15 characters give
// 32. Two empty operands give no buffer, even though CStr("") has one itself.
TEST(CStr, ConcatenationFollowsTheCapacityRule) {
  CStr joined = CStr("data\\") + CStr("config.cfg");
  EXPECT_STREQ(joined.c_str(), "data\\config.cfg");
  EXPECT_EQ(joined.capacity(), 32);

  EXPECT_EQ((CStr("") + CStr()).data(), nullptr);
}

// Either text may be null. The expected value is compared exactly, so my_strcmp has to return -1,
// 0 or 1 and not just a number with the right sign.
struct CompareCase {
  const char* a;
  const char* b;
  int expected;
};

// Read as signed chars, "\x80" would be -128 and sort before "a", which is 97; as an unsigned byte
// it is 128 and sorts after it. Case counts too: "B" is 66 and comes before "a".
TEST(CStr, CompareIsThreeWayOnUnsignedBytesWithNullEqualToEmpty) {
  const CompareCase cases[] = {
      {nullptr, nullptr, 0}, {nullptr, "", 0},   {"", nullptr, 0},    {nullptr, "a", -1},
      {"a", nullptr, 1},     {"a", "b", -1},     {"b", "a", 1},       {"abc", "abc", 0},
      {"ab", "abc", -1},     {"abc", "ab", 1},   {"\x80", "a", 1},    {"a", "\xff", -1},
      {"B", "a", -1},        {"\xe0", "\xc0", 1},
  };
  for (const auto& c : cases) {
    // Building a std::string from a null pointer is undefined, so null texts are replaced for the
    // trace.
    SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " vs " + (c.b ? c.b : "(null)"));
    EXPECT_EQ(CStr::my_strcmp(c.a, c.b), c.expected);
  }
  EXPECT_TRUE(CStr() == CStr(""));
  EXPECT_TRUE(CStr("a") < CStr("\xc0"));
}

TEST(CStr, IndexReadsAndWrites) {
  CStr s("cat");
  s[0] = 'b';
  // Reading through a const reference forces the const operator[], while the write above goes
  // through the other one.
  const CStr& view = s;
  EXPECT_EQ(view[0], 'b');
  EXPECT_EQ(view[2], 't');
  EXPECT_STREQ(s.c_str(), "bat");
}

// Valid indices run from 0 to length() - 1, so index 3 of "cat", the terminator's place, is
// already outside. A bad read gives '\0' and a bad write leaves the text as it was.
TEST(CStr, IndexOutsideTheTextAssertsAndStaysInside) {
  AssertCapture asserts;
  CStr s("cat");
  const CStr& view = s;

  EXPECT_EQ(view[3], '\0');
  EXPECT_EQ(view[-1], '\0');
  s[3] = 'x';
  s[100] = 'x';
  EXPECT_EQ(CStr()[0], '\0');

  // One assert for each bad index: 3 and -1 read, 3 and 100 written, and 0 in an empty string.
  EXPECT_EQ(asserts.Expressions().size(), 5u);
  EXPECT_TRUE(asserts.Saw("i >= 0 && i < length()"));
  EXPECT_STREQ(s.c_str(), "cat");
  ASSERT_FALSE(asserts.Locations().empty());
  EXPECT_NE(asserts.Locations()[0].find("stringvok"), std::string::npos);
}

// The return value is the number of characters stored, not the length the full output would have
// had as with vsnprintf: 2000 characters give 1055, leaving one byte for the terminator. The
// second call reuses the buffer.
TEST(CStr, FormatUsesA1056ByteBufferAndCutsLongOutput) {
  CStr s("old");
  EXPECT_EQ(s.format("%s=%d", "lives", 3), 7);
  EXPECT_STREQ(s.c_str(), "lives=3");
  EXPECT_EQ(s.capacity(), 1056);

  const char* buffer = s.data();
  std::string longText(2000, 'z');
  EXPECT_EQ(s.format("%s", longText.c_str()), 1055);
  EXPECT_EQ(s.data(), buffer);
  EXPECT_EQ(std::string(s.c_str()), longText.substr(0, 1055));
}

// The argument points into the string being written. The small string changes to a larger buffer,
// so the old one must live until formatting is done; the big one already has the large buffer, so
// writing straight into it would destroy "base" before it is read.
TEST(CStr, FormatMayTakeItsOwnTextAsArgument) {
  CStr small("name");
  small.format("%s.%s", small.c_str(), "lua");
  EXPECT_STREQ(small.c_str(), "name.lua");

  CStr big;
  big.format("%s", "base");
  big.format("%s/%s", "dir", big.c_str());
  EXPECT_STREQ(big.c_str(), "dir/base");
}

// Unlike the member format(), the result is sized to its text. The cut at 1055 characters needs
// 1056 bytes, an exact multiple of 32, so the capacity goes one step further to 1088.
TEST(CStr, StaticFormatFollowsTheCapacityRule) {
  CStr s = CStr::format_("%04u", 7u);
  EXPECT_STREQ(s.c_str(), "0007");
  EXPECT_EQ(s.capacity(), 32);

  EXPECT_EQ(CStr::format_("%s", "").data(), nullptr);

  std::string longText(1500, 'q');
  CStr cut = CStr::format_("%s", longText.c_str());
  EXPECT_EQ(cut.length(), 1055);
  EXPECT_EQ(cut.capacity(), 1088);
}

// LowerCase also turns backslashes into slashes, so both spellings of a path end up the same. An
// empty input gives a result without a buffer.
TEST(CStr, LowerCaseNormalisesPaths) {
  EXPECT_STREQ(LowerCase(CStr("Data\\Models\\A.GSM")).c_str(), "data/models/a.gsm");
  // Only ASCII letters change: 8-bit text in a code page stays as it is.
  EXPECT_STREQ(LowerCase(CStr("\xC0\xC1/Z")).c_str(), "\xC0\xC1/z");
  EXPECT_EQ(LowerCase(CStr()).data(), nullptr);

  CStr s("MiXeD 123");
  s.toLower();
  EXPECT_STREQ(s.c_str(), "mixed 123");
}

TEST(CStr, FindAndRfindOfACharacter) {
  CStr path("data\\scripts\\core.lua");
  EXPECT_EQ(path.find('\\'), 4);
  EXPECT_EQ(path.rfind('\\'), 12);
  EXPECT_EQ(CStr("core.lua").rfind('\\'), -1);
  EXPECT_EQ(CStr("core.lua").find('\\'), -1);
  // Unlike strchr, the search does not count the terminator as part of the text.
  EXPECT_EQ(path.find('\0'), -1);
}

TEST(CStr, FindOfACharacterInANullBufferAsserts) {
  AssertCapture asserts;
  CStr none;
  EXPECT_EQ(none.find('a'), -1);
  EXPECT_EQ(none.rfind('a'), -1);
  EXPECT_EQ(asserts.Expressions(), (std::vector<std::string>{"m_charPtr", "m_charPtr"}));
}

// The start only says where to begin; the result is still an index into the whole text, so "bc"
// from 2 in "abcabc" is found at 4. A start that is negative or past the end finds nothing.
TEST(CStr, FindOfATextCountsFromTheBeginning) {
  struct Case {
    const char* text;
    const char* needle;
    int start;
    int expected;
  };
  const Case cases[] = {
      {"abcabc", "bc", 0, 1}, {"abcabc", "bc", 2, 4}, {"abcabc", "bc", 5, -1}, {"abcabc", "x", 0, -1},
      {"abcabc", "bc", 7, -1}, {"abcabc", "bc", -1, -1}, {"", "a", 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.needle + " from " + std::to_string(c.start));
    EXPECT_EQ(CStr(c.text).find(c.needle, c.start), c.expected);
  }
  EXPECT_EQ(CStr().find("a", 0), -1);
}

// erase returns the new length, and a count that runs past the end is cut there: erase(1, 100) on
// "hello" leaves "h" and returns 1.
TEST(CStr, EraseMovesTheTailDown) {
  struct Case {
    int idx;
    int count;
    const char* result;
  };
  const Case cases[] = {{1, 100, "h"}, {0, 1, "ello"}, {4, 1, "hell"}, {1, 3, "ho"}, {0, 5, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.idx) + "," + std::to_string(c.count));
    CStr s("hello");
    EXPECT_EQ(s.erase(c.idx, c.count), static_cast<int>(std::string(c.result).size()));
    EXPECT_STREQ(s.c_str(), c.result);
  }
}

// A refused call returns the unchanged length, so the result looks like that of a valid call. The
// expected asserts stand in the order of the four calls.
TEST(CStr, EraseOutsideTheTextAssertsAndLeavesItAlone) {
  AssertCapture asserts;
  CStr s("hello");
  EXPECT_EQ(s.erase(5, 1), 5);
  EXPECT_EQ(s.erase(-1, 1), 5);
  EXPECT_EQ(s.erase(1, 0), 5);
  EXPECT_EQ(CStr().erase(0, 1), 0);
  EXPECT_STREQ(s.c_str(), "hello");
  EXPECT_EQ(asserts.Expressions(), (std::vector<std::string>{"idx >= 0 && idx < length()",
                                                             "idx >= 0 && idx < length()", "count > 0",
                                                             "idx >= 0 && idx < length()"}));
}

// A count of -1 means up to the end. The check compares count minus pos with the length: 10 - 2 is
// 8 and exceeds 6, so it asserts, but the text is still cut at its end. A negative pos asserts and
// is then taken as 0.
TEST(CStr, Substr) {
  struct Case {
    int pos;
    int count;
    const char* result;
    const char* assertion;  // null: none expected
  };
  const Case cases[] = {
      {2, -1, "cdef", nullptr},
      {2, 7, "cdef", nullptr},  // 7 - 2 does not exceed the length 6
      {2, 10, "cdef", "(npos - pos) <= length()"},
      {0, 3, "abc", nullptr},
      {6, -1, "", nullptr},
      {-1, 2, "ab", "pos >= 0"},
  };
  CStr text("abcdef");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pos) + "," + std::to_string(c.count));
    AssertCapture asserts;
    CStr part = text.substr(c.pos, c.count);
    EXPECT_STREQ(part.c_str(), c.result);
    ASSERT_NE(part.data(), nullptr);
    EXPECT_EQ(part.capacity(), 32);
    if (c.assertion) {
      EXPECT_EQ(asserts.Expressions(), std::vector<std::string>{c.assertion});
    } else {
      EXPECT_TRUE(asserts.Expressions().empty());
    }
  }
}

// Where a copy of an empty string has no buffer, substr allocates one even for an empty result.
TEST(CStr, SubstrOfNothingStillHasABuffer) {
  CStr part = CStr().substr(0, -1);
  ASSERT_NE(part.data(), nullptr);
  EXPECT_EQ(part.capacity(), 32);
  EXPECT_EQ(part.length(), 0);
}

// Leading space and a sign are accepted, reading stops at the first other character, and a text
// without a number gives 0.
TEST(CStr, CStrToInt) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  const Case cases[] = {{"42x", 42}, {"x", 0}, {"", 0}, {"-17", -17}, {" 8", 8}, {"2147483647", 2147483647}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CStrToInt(CStr(c.text)), c.expected);
  }
  EXPECT_EQ(CStrToInt(CStr()), 0);
}

TEST(CStr, BuffersComeFromTheKernelHooksWithoutASourceLocation) {
  HookSpy spy;
  const void* first = nullptr;
  const void* second = nullptr;
  {
    CStr s("hooked");
    first = s.data();
    s = "a text that no longer fits the first buffer of thirty-two";
    second = s.data();
  }
  // The block above has already destroyed the string, so its last release is on record before the
  // real hooks go back.
  spy.Stop();

  ASSERT_EQ(spy.AllocCount(), 2);
  EXPECT_EQ(spy.Alloc(0).size, 32u);
  EXPECT_EQ(spy.Alloc(0).block, first);
  EXPECT_EQ(spy.Alloc(0).file, nullptr);
  EXPECT_EQ(spy.Alloc(0).line, 0);
  EXPECT_EQ(spy.Alloc(1).size, 64u);
  ASSERT_EQ(spy.FreeCount(), 2);
  EXPECT_EQ(spy.Freed(0), first);
  EXPECT_EQ(spy.Freed(1), second);
}

// The text is formatted in a 1056-byte scratch buffer and then moved to a 32-byte one. Exactly two
// allocations and two releases show that no further copy is made on return and that nothing stays
// behind.
TEST(CStr, StaticFormatReleasesItsScratchBuffer) {
  HookSpy spy;
  { CStr s = CStr::format_("%d", 12); }
  spy.Stop();

  ASSERT_EQ(spy.AllocCount(), 2);
  EXPECT_EQ(spy.Alloc(0).size, 1056u);
  EXPECT_EQ(spy.Alloc(1).size, 32u);
  EXPECT_EQ(spy.FreeCount(), 2);
}

}  // namespace
