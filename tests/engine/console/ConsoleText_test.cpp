// The text ring: layout per screen size, wrapping, tabs, carriage returns and scrolling.

#include "core/ConsoleText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace console_test {
namespace {

using Lines = std::vector<std::string>;

// The expected figures fit width / 10 - 2 columns and 65536 / columns rows, both rounded down: 800
// gives 78 columns and 840 rows, 1024 gives 100 and 655.
struct LayoutCase {
  int32_t width;
  int32_t columns;
  int32_t rows;
};

// GoogleTest finds this by argument-dependent lookup and shows the width in place of a byte dump
// of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.width; }

class ConsoleLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ConsoleLayout, ColumnsAndRowsFollowTheWidth) {
  ConsoleText text;
  text.Init(GetParam().width, 600);
  EXPECT_EQ(text.GetColumns(), GetParam().columns);
  EXPECT_EQ(text.GetRows(), GetParam().rows);
  EXPECT_EQ(text.GetCurrentLine(), GetParam().rows - 1);
  EXPECT_EQ(text.GetViewLine(), GetParam().rows - 1);
  EXPECT_FLOAT_EQ(text.GetSize(), 0.5f);
}

// Widths that leave no column fall back to 38 columns.
INSTANTIATE_TEST_SUITE_P(Screens, ConsoleLayout,
                         ::testing::Values(LayoutCase{800, 78, 840}, LayoutCase{1024, 100, 655},
                                           LayoutCase{30, 1, 65536}, LayoutCase{20, 38, 1724}, LayoutCase{15, 38, 1724},
                                           LayoutCase{-50, 38, 1724}));

struct WriteCase {
  const char* label;
  std::vector<std::string> pieces;  // written one after the other at 800 by 600
  Lines expected;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.label; }

// With a space after it, k69 takes 70 of the 78 columns and leaves 8, so a ten-letter word must
// move down, while k100 is cut into 8, 78 and 14 letters.
const std::string k69(69, 'a');
const std::string k100(100, 'w');

// In the high-byte case the literal is split because a hex escape would otherwise swallow the
// following c, d, e and f as digits. There 70 + 4 columns are taken, so the eight letters move
// down alone; had the high bytes counted as part of the word, all twelve characters would have
// moved.
const WriteCase kWriteCases[] = {
    {"LineFeedsSplitLines", {"a\nb"}, {"a", "b"}},
    {"PiecesJoinOnOneLine", {"a", "b"}, {"ab"}},
    {"LineFeedAtColumnZeroAddsAnEmptyLine", {"a\n", "\n", "b"}, {"a", "", "b"}},
    {"WordThatDoesNotFitMovesDown", {k69 + " ", "abcdefghij"}, {k69, "abcdefghij"}},
    {"WordLongerThanALineIsCut", {k100}, {k100.substr(0, 78), k100.substr(78)}},
    {"LongWordAfterTextIsCutAtEachLineEnd",
     {k69 + " " + k100},
     {k69 + " " + k100.substr(0, 8), k100.substr(8, 78), k100.substr(86)}},
    {"WordOfExactlyALineStaysWhole", {std::string(78, 'e')}, {std::string(78, 'e')}},
    {"LeadingTabIsFourSpaces", {"\tx"}, {"    x"}},
    {"TabRunInsideIsFourSpaces", {"a\t\tb"}, {"a    b"}},
    {"TrailingTabIsDropped", {"a\t", "b"}, {"ab"}},
    {"CarriageReturnRestartsTheLine", {"abc\rd"}, {"d"}},
    {"CarriageReturnHoldsAcrossWrites", {"abc\r", "d"}, {"d"}},
    {"HighBytesDoNotJoinWords",
     {k69 + " ",
      "ab\xC0\xC1"
      "cdefghij"},
     {k69 + " ab\xC0\xC1", "cdefghij"}},
};

class ConsoleWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ConsoleWrite, FillsTheRing) {
  ConsoleText text;
  text.Init(800, 600);
  for (const std::string& piece : GetParam().pieces) text.Write(piece.c_str());
  EXPECT_EQ(RingLines(text), GetParam().expected);
}

// The label becomes part of the test name, so each must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Texts, ConsoleWrite, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ConsoleText, NothingIsWrittenBeforeTheLayout) {
  ConsoleText text;
  text.Write("lost");
  text.Write(nullptr);
  EXPECT_FALSE(text.IsLaidOut());
  EXPECT_EQ(text.Line(0), nullptr);
}

// 841 lines go into 840 rows, so L0 is lost. The last line is L840 and not a blank row, because a
// closing line feed takes up a new row only when more output follows.
TEST(ConsoleText, OldestLineIsOverwrittenAfterAFullRing) {
  ConsoleText text;
  text.Init(800, 600);
  for (int i = 0; i <= 840; ++i) text.Write(("L" + std::to_string(i) + "\n").c_str());
  const Lines lines = RingLines(text);
  ASSERT_EQ(lines.size(), 840u);
  EXPECT_EQ(lines.front(), "L1");
  EXPECT_EQ(lines.back(), "L840");
  EXPECT_EQ(text.Line(text.GetCurrentLine() - 840), nullptr);
  EXPECT_NE(text.Line(text.GetCurrentLine() - 839), nullptr);
}

// A view scrolled back stays on its line while output goes on: two lines behind becomes three
// after "d". Scrolling forward stops at the current line, which attaches the view again.
TEST(ConsoleText, ViewFollowsOnlyWhileAttached) {
  ConsoleText text;
  text.Init(800, 600);
  text.Write("a\nb\nc\n");
  EXPECT_EQ(text.GetViewLine(), text.GetCurrentLine());
  text.ScrollView(2);
  EXPECT_EQ(text.GetViewLine(), text.GetCurrentLine() - 2);
  text.Write("d\n");
  EXPECT_EQ(text.GetViewLine(), text.GetCurrentLine() - 3);
  text.ScrollView(-100);
  EXPECT_EQ(text.GetViewLine(), text.GetCurrentLine());
  // Scrolling back can pass the oldest line held, so code that draws the view has to accept null
  // from Line.
  text.ScrollView(5000);
  EXPECT_EQ(text.Line(text.GetViewLine()), nullptr);
}

// Old lines are cut to the new width, not wrapped again: the 60 letters keep their first 38.
TEST(ConsoleText, ResizeKeepsTheNewestLinesAtTheBottom) {
  ConsoleText text;
  text.Init(800, 600);
  text.Write(("one\ntwo\n" + std::string(60, 'x')).c_str());
  text.Resize(400, 300);
  EXPECT_EQ(text.GetColumns(), 38);
  EXPECT_EQ(text.GetCurrentLine(), text.GetRows() - 1);
  EXPECT_EQ(RingLines(text), (Lines{"one", "two", std::string(38, 'x')}));
}

// The write position of a wider layout lies beyond a narrower row.
TEST(ConsoleText, NarrowerLayoutRestartsALineBeyondItsWidth) {
  ConsoleText text;
  text.Init(800, 600);
  text.Write(std::string(60, 'x').c_str());
  text.Resize(20, 300);
  // Several writes are needed to show that the column restarts once and then advances; a restart
  // on each write would leave only "yz" on the last line.
  for (int i = 0; i < 3; ++i) text.Write("yz");
  EXPECT_EQ(RingLines(text).back(), "yzyzyz");
}

// 805 also gives 78 columns, so the ring is not laid out again, yet the new screen height must
// still be stored.
TEST(ConsoleText, SameColumnCountChangesNothing) {
  ConsoleText text;
  text.Init(800, 600);
  text.Write("a\n");
  const int32_t line = text.GetCurrentLine();
  text.Resize(805, 1000);
  EXPECT_EQ(text.GetCurrentLine(), line);
  EXPECT_EQ(text.GetScreenHeight(), 1000);
}

TEST(ConsoleText, SizeIsClamped) {
  ConsoleText text;
  // NaN compares false with everything, so a clamp has to be written so that it ends at the lower
  // bound instead of letting NaN through.
  for (auto [in, out] : {std::pair{0.1f, 0.2f}, {2.0f, 1.0f}, {0.7f, 0.7f}, {std::nanf(""), 0.2f}}) {
    text.SetSize(in);
    EXPECT_FLOAT_EQ(text.GetSize(), out) << in;
  }
}

}  // namespace
}  // namespace console_test
