/*
 * Checks how a console line is split into numbered tokens and how a token is read as text or as a
 * number. Token 0 is the first word, usually the command name, and the arguments follow from 1.
 * Indices outside the line give an empty text or 0 rather than a failure.
 */
#include "core/ConsoleArgs.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct SplitCase {
  const char* label;
  const char* line;
  int32_t count;
  std::vector<std::string> tokens;  // Get(0) ... Get(count - 1)
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.label; }

// Counting ignores quotes, and only reading a token that starts with one runs on to the closing
// quote. In conScript "a b" the words are conScript, "a and b", so token 1 reads as a b and token
// 2 still yields b" once more.
const SplitCase kSplitCases[] = {
    {"Empty", "", 1, {""}},
    {"OneWord", "conClear", 1, {"conClear"}},
    {"RunsOfSpacesCountOnce", "  a   b  ", 2, {"a", "b"}},
    {"QuotedTokenKeepsItsSpaces", "conScript \"a b\"", 3, {"conScript", "a b", "b\""}},
    {"QuoteRunsToTheEnd", "x \"a b", 3, {"x", "a b", "b"}},
    {"EmptyQuotes", "x \"\" y", 3, {"x", "", "y"}},
    {"QuoteInsideAWordIsPlain", "a\"b c", 2, {"a\"b", "c"}},
};

class ConsoleArgsSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ConsoleArgsSplit, CountsAndTokens) {
  const SplitCase& c = GetParam();
  ConsoleArgs args(c.line);
  ASSERT_EQ(args.Count(), c.count);
  for (int32_t i = 0; i < c.count; ++i) EXPECT_EQ(args.Get(i), c.tokens[static_cast<std::size_t>(i)]) << i;
  EXPECT_STREQ(args.Get(c.count), "");
}

INSTANTIATE_TEST_SUITE_P(Lines, ConsoleArgsSplit, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ConsoleArgs, CountIsCachedAcrossSeparators) {
  ConsoleArgs args("a,b c");
  EXPECT_EQ(args.Count(','), 2);
  EXPECT_EQ(args.Count(' '), 2);
  // With a comma as the separator the space is an ordinary character, so it stays in the token.
  EXPECT_STREQ(args.Get(1, ','), "b c");
}

// Five bytes hold four characters and the terminator. The buffer starts full of x, so a missing
// terminator would show.
TEST(ConsoleArgs, GetTokenFitsTheBuffer) {
  ConsoleArgs args("name abcdefgh");
  char buffer[5] = {'x', 'x', 'x', 'x', 'x'};
  EXPECT_STREQ(args.GetToken(1, buffer, sizeof buffer), "abcd");
  EXPECT_STREQ(args.GetToken(-1, buffer, sizeof buffer), "");
}

TEST(ConsoleArgs, GetIsCutAtItsBuffer) {
  const std::string line = "x " + std::string(2000, 'y');
  ConsoleArgs args(line.c_str());
  EXPECT_EQ(std::string(args.Get(1)).size(), static_cast<std::size_t>(ConsoleArgs::kGetBufferSize - 1));
}

// A number too large for int32 comes back as the maximum. A word without digits and a missing
// token both give 0, so a caller that must tell them from a real 0 has to check Count() or the
// text.
TEST(ConsoleArgs, GetIntReadsLikeAtoi) {
  ConsoleArgs args("videomode 800 -3 12px px 99999999999");
  EXPECT_EQ(args.GetInt(1), 800);
  EXPECT_EQ(args.GetInt(2), -3);
  EXPECT_EQ(args.GetInt(3), 12);
  EXPECT_EQ(args.GetInt(4), 0);
  EXPECT_EQ(args.GetInt(5), 2147483647);
  EXPECT_EQ(args.GetInt(9), 0);
}

}  // namespace
