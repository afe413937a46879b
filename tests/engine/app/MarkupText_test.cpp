// Measuring and wrapping of markup text, on a font with known glyphs (see MarkupFixture.h:
// lower case advances 5 units and stands 8 high, upper case 6 by 9, the space 2; the markup
// characters are so wide that counting one by mistake shows).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MarkupFixture.h"
#include "engine/app/MarkupText.h"

namespace markup_tests {
namespace {

// The colour the wrap cases expect on a line that takes over no colour from the lines above it.
constexpr uint32_t kTextWhite = 0xFFFFFFFFu;

CStrW WideText(const std::u16string& text) { return CStrW(text.c_str()); }
std::u16string Text(const CStrW& text) { return std::u16string(text.c_str()); }

// Only the width in units differs from the full screen context, so the clip plays no part in where
// lines break.
DrawContext Width(float width) {
  DrawContext ctx = FullScreen();
  ctx.w = width;
  return ctx;
}

// The expected count is of glyphs, not of characters in the text; width and height are in UI
// units.
struct MeasureCase {
  const char* name;
  std::u16string text;
  int count;
  float width;
  float height;
};

TEST(MarkupTextTest, MeasureCountsOnlyDrawnGlyphs) {
  MarkupWorld world;
  // Units are half the pixel metrics. "ab#|c" is 5 + 5 + 50 + 5 = 65 wide, as the hash only
  // escapes, and the 40 pixel bar makes it 20 high. In "a#b" the hash escapes nothing and counts
  // as a glyph: 5 + 15 + 5 = 25.
  const MeasureCase cases[] = {
      {"escaped bar is a glyph", u"ab#|c", 4, 65.0f, 20.0f},
      {"bar is skipped", u"ab|c", 3, 15.0f, 8.0f},
      {"colour code is skipped", u"@ffff0000X", 1, 6.0f, 9.0f},
      {"lone dollar has the height of A", u"$", 0, 0.0f, 9.0f},
      {"escaped dollar is a glyph", u"#$a", 2, 105.0f, 20.0f},
      {"escaped hash", u"a##b", 3, 25.0f, 8.0f},
      {"hash before a letter is a glyph", u"a#b", 3, 25.0f, 8.0f},
      {"trailing hash is a glyph", u"abc#", 4, 30.0f, 8.0f},
      {"control characters are skipped", u"a\tb\n", 2, 10.0f, 8.0f},
      {"short code at the end is skipped whole", u"x@ff00", 1, 5.0f, 8.0f},
      {"space between capitals", u"A B", 3, 14.0f, 9.0f},
      {"empty text", u"", 0, 0.0f, 0.0f},
  };
  for (const MeasureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from -1 shows that the empty text really writes a size of zero instead of leaving
    // the argument alone.
    CVector2 size(-1.0f, -1.0f);
    EXPECT_EQ(world.app.MeasureText(WideText(c.text), size, -1, nullptr, nullptr, nullptr), c.count);
    EXPECT_FLOAT_EQ(size.x, c.width);
    EXPECT_FLOAT_EQ(size.y, c.height);
  }

  // Font handle 0 is the same font; a handle that names no font measures nothing.
  CVector2 size(7.0f, 7.0f);
  EXPECT_EQ(world.app.MeasureText(WideText(u"ab"), size, 0, nullptr, nullptr, nullptr), 2);
  EXPECT_FLOAT_EQ(size.x, 10.0f);
  // Sevens again, because the call before wrote its result here; an unknown handle must leave both
  // values as they are.
  size = CVector2(7.0f, 7.0f);
  EXPECT_EQ(world.app.MeasureText(WideText(u"ab"), size, 5, nullptr, nullptr, nullptr), 0);
  EXPECT_FLOAT_EQ(size.x, 7.0f);
  EXPECT_FLOAT_EQ(size.y, 7.0f);

  // Forced hieroglyphic font without one in the schema: the current font still measures.
  world.SetForceHieroglyphic(true);
  // The dollar only marks the text and adds nothing: two letters of 5 units give 10.
  EXPECT_EQ(world.app.MeasureText(WideText(u"$ab"), size, -1, nullptr, nullptr, nullptr), 2);
  EXPECT_FLOAT_EQ(size.x, 10.0f);
}

// With an empty server there is no font to measure with. MeasureText then reports 0 glyphs, while
// the two wrapping calls still return 1, and WrapMarkupText hands back the whole text as a single
// line although the width of 10 could not hold it.
TEST(MarkupTextTest, MeasureWithoutFontLeavesTheSizeAlone) {
  FakeRenderer fake;
  MarkupTestApp app;
  app.UseRenderer(&fake);
  GfxServer empty;
  SetGfxServer(&empty);
  CVector2 size(7.0f, 7.0f);
  EXPECT_EQ(app.MeasureText(WideText(u"abc"), size, -1, nullptr, nullptr, nullptr), 0);
  EXPECT_FLOAT_EQ(size.x, 7.0f);
  EXPECT_EQ(app.MeasureWrappedText(WideText(u"abc def"), size, 10.0f, 2), 1);
  EXPECT_FLOAT_EQ(size.x, 7.0f);
  std::vector<TextLine> lines;
  EXPECT_EQ(app.WrapMarkupText(lines, CVector2(), WideText(u"abc def"), Width(10.0f), 2), 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Text(lines[0].text), u"abc def");
  // The global pointer refers to the local server above, so it is dropped before that object goes
  // out of scope.
  SetGfxServer(nullptr);
}

// The results are indices into the raw text, markup included. The first is the last character
// whose pen position lies left of the box, the last is the first character whose pen position lies
// beyond its right edge. For 7 to 17 over "abcdef" these are "b" at 5 (index 1) and "e" at 20
// (index 4). In "ab@ff00ff00cd" the nine characters of the code are counted in the index but not
// in the pen position, so "d" at 15 has index 12.
TEST(MarkupTextTest, HitBoxBoundsTheCharactersInsideIt) {
  MarkupWorld world;
  struct HitCase {
    const char* name;
    std::u16string text;
    CRect box;
    int first;
    int last;
  };
  // Pen positions of "abcdef": 0, 5, 10, 15, 20, 25 units.
  const HitCase cases[] = {
      {"inner span", u"abcdef", CRect(7.0f, 0.0f, 17.0f, 8.0f), 1, 4},
      {"whole text", u"abcdef", CRect(0.0f, 0.0f, 100.0f, 8.0f), -5, -5},
      {"codes take no room", u"ab@ff00ff00cd", CRect(7.0f, 0.0f, 10.0f, 8.0f), 1, 12},
      {"escape inside", u"a#|b", CRect(20.0f, 0.0f, 40.0f, 8.0f), 2, 3},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // No index can be -5, so the value shows when an output was not written. That is expected for
    // the whole text: no pen position lies left of 0 or beyond 100.
    int32_t first = -5;
    int32_t last = -5;
    CVector2 size;
    world.app.MeasureText(WideText(c.text), size, -1, &c.box, &first, &last);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
}

// A line measured as it grows measures what the whole line does, also where the added text
// changes what the end of the line before it was.
TEST(MarkupTextTest, LineMeterFollowsAGrowingLine) {
  MarkupWorld world;
  struct GrowCase {
    const char* name;
    std::vector<std::u16string> pieces;
  };
  // The pieces are cut where the end of a line changes its meaning. "ab#" measures 5 + 5 + 15 = 25
  // with the hash as a glyph; once "|c" follows, the hash is an escape and its 15 must be taken
  // back, giving 65 and not 80.
  const GrowCase cases[] = {
      {"words", {u"one", u" two", u" three"}},
      {"trailing hash becomes an escape", {u"ab#", u"|c", u"#", u"@", u"#", u"#"}},
      {"hash after an escape stays a glyph", {u"##", u"@x"}},
      {"colour code cut at the end takes its digits", {u"x@ff", u"00", u"ff00", u"yz"}},
      {"code one character at a time", {u"@", u"f", u"f", u"0", u"0", u"f", u"f", u"0", u"0", u"Q"}},
      {"escaped at then digits", {u"#", u"@ff00ff00", u"a"}},
      {"code after a trailing hash", {u"a#", u"@ff00ff00b"}},
      {"markup and control characters", {u"$", u"|", u"\t", u"A B", u"#$"}},
  };
  for (const GrowCase& c : cases) {
    SCOPED_TRACE(c.name);
    markup::LineMeter meter(world.font);
    std::u16string line;
    for (const std::u16string& piece : c.pieces) {
      // The meter is given the whole line so far each time, not just the new piece.
      line += piece;
      SCOPED_TRACE(std::string(line.begin(), line.end()));
      markup::LineMeasure grown;
      markup::LineMeasure whole;
      ASSERT_TRUE(meter.Measure(line, grown));
      ASSERT_TRUE(markup::MeasureLine(world.font, line, whole));
      // Sizes are compared exactly, so the growing measure may not differ from the full one even
      // by rounding.
      EXPECT_EQ(grown.count, whole.count);
      EXPECT_EQ(grown.size.x, whole.size.x);
      EXPECT_EQ(grown.size.y, whole.size.y);
    }
    // After a reset the meter measures a new line from its start.
    meter.Reset();
    markup::LineMeasure fresh;
    ASSERT_TRUE(meter.Measure(u"ab", fresh));
    EXPECT_EQ(fresh.count, 2);
    EXPECT_FLOAT_EQ(fresh.size.x, 10.0f);
  }
  markup::LineMeasure none;
  // Without a font the meter can be made, but measuring reports failure.
  EXPECT_FALSE(markup::LineMeter(nullptr).Measure(u"ab", none));
}

TEST(MarkupTextTest, HieroglyphicMarkerAndLastColourCode) {
  MarkupWorld world;
  struct QueryCase {
    std::u16string text;
    bool hieroglyphic;
    uint32_t colour;
  };
  // An unescaped dollar marks the text wherever it stands; in "#$$" the first is escaped and the
  // second counts. A colour needs eight hex digits in either case, the last complete code wins,
  // and 0 stands for no code found.
  const QueryCase cases[] = {
      {u"$abc", true, 0},
      {u"a#$", false, 0},
      {u"a$", true, 0},
      {u"#$$", true, 0},
      {u"@ffff0000a@ff00ff00b", false, 0xFF00FF00u},
      {u"x@ff00", false, 0},
      {u"#@ffff0000", false, 0},
      {u"@12345678", false, 0x12345678u},
      {u"@ABCDEF01", false, 0xABCDEF01u},
      {u"@0000000g", false, 0},
      {u"", false, 0},
  };
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(world.app.NeedsHieroglyphicFont(WideText(c.text)), c.hieroglyphic);
    EXPECT_EQ(world.app.GetLastColorCode(WideText(c.text)), c.colour);
  }
}

// One expected line: its text with the markup left in, the colour it starts with and its top edge
// in units.
struct Line {
  std::u16string text;
  uint32_t colour;
  float y;
};

struct WrapCase {
  const char* name;
  std::u16string text;
  // Mode 2 breaks between words and mode 1 between characters; the bar forces a break in both.
  int32_t mode;
  float width;
  std::vector<Line> lines;
};

TEST(MarkupTextTest, WrapBreaksLinesAndCarriesColours) {
  MarkupWorld world;
  const uint32_t red = 0xFFFF0000u;
  const uint32_t green = 0xFF00FF00u;
  // The first line stands at the origin's y of 4 and each further one below the height of the line
  // before. "one two" is 15 + 2 + 15 = 32 and fits into 35, but " three" would make it 59. A word
  // wider than the limit is not split in mode 2 and gets a line of its own.
  const WrapCase cases[] = {
      {"words that fit with a space", u"one two three", 2, 35.0f, {{u"one two", kTextWhite, 4}, {u"three", kTextWhite, 12}}},
      {"long word alone",
       u"a verylongword b",
       2,
       20.0f,
       {{u"a", kTextWhite, 4}, {u"verylongword", kTextWhite, 12}, {u"b", kTextWhite, 20}}},
      {"long first word", u"verylongword b", 2, 20.0f, {{u"verylongword", kTextWhite, 4}, {u"b", kTextWhite, 12}}},
      {"two bars leave an empty line", u"a||b", 2, 100.0f, {{u"a", kTextWhite, 4}, {u"", kTextWhite, 12}, {u"b", kTextWhite, 20}}},
      {"two bars in mode 1", u"a||b", 1, 100.0f, {{u"a", kTextWhite, 4}, {u"", kTextWhite, 12}, {u"b", kTextWhite, 20}}},
      {"leading bars", u"||b", 2, 100.0f, {{u"", kTextWhite, 4}, {u"", kTextWhite, 13}, {u"b", kTextWhite, 21}}},
      {"bar breaks", u"a|b", 2, 100.0f, {{u"a", kTextWhite, 4}, {u"b", kTextWhite, 12}}},
      {"trailing hash", u"abc#", 2, 100.0f, {{u"abc#", kTextWhite, 4}}},
      {"escaped bar on one line", u"ab#|c d", 2, 100.0f, {{u"ab#|c d", kTextWhite, 4}}},
      // The escaped bar stands 20 units high and stays in its word; the words after it wrap.
      {"escaped bar stays in its word", u"ab#|c de", 2, 70.0f, {{u"ab#|c", kTextWhite, 4}, {u"de", kTextWhite, 24}}},
      {"escape before a breaking bar", u"a#||b", 2, 100.0f, {{u"a#|", kTextWhite, 4}, {u"b", kTextWhite, 24}}},
      {"escaped bar between characters", u"a#|b", 1, 100.0f, {{u"a#|b", kTextWhite, 4}}},
      {"tabs and line feeds separate words", u"one\ttwo\nthree", 2, 100.0f, {{u"one two three", kTextWhite, 4}}},
      {"colour carries", u"@ffff0000red green", 2, 20.0f, {{u"@ffff0000red", kTextWhite, 4}, {u"green", red, 12}}},
      {"colour 0 does not carry",
       u"@00000000red green",
       2,
       20.0f,
       {{u"@00000000red", kTextWhite, 4}, {u"green", kTextWhite, 12}}},
      {"colour carries over lines",
       u"red @ff00ff00green blue",
       2,
       30.0f,
       {{u"red", kTextWhite, 4}, {u"@ff00ff00green", kTextWhite, 12}, {u"blue", green, 20}}},
      {"long coloured word carries",
       u"@ff00ff00verylongword b",
       2,
       20.0f,
       {{u"@ff00ff00verylongword", kTextWhite, 4}, {u"b", green, 12}}},
      {"characters", u"abcd", 1, 10.0f, {{u"ab", kTextWhite, 4}, {u"cd", kTextWhite, 12}}},
      // A code measured alone has the height of "A" (9), which the line keeps.
      {"colour code stays whole", u"@ff00ff00abc", 1, 10.0f, {{u"@ff00ff00ab", kTextWhite, 4}, {u"c", green, 13}}},
      {"hieroglyphic text wraps at characters",
       u"$ab cd",
       2,
       10.0f,
       {{u"$ab", kTextWhite, 4}, {u" c", kTextWhite, 13}, {u"d", kTextWhite, 21}}},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The vector starts with one line in it, which must not show up as an extra line in the
    // result.
    std::vector<TextLine> lines(1);
    EXPECT_EQ(world.app.WrapMarkupText(lines, CVector2(3.0f, 4.0f), WideText(c.text), Width(c.width), c.mode), 1);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Text(lines[i].text), c.lines[i].text);
      // A line that contains a code keeps its starting colour, as the code is still in its text.
      // The next line has no code of its own, so the colour has to be handed over here.
      EXPECT_EQ(lines[i].colour, c.lines[i].colour);
      EXPECT_FLOAT_EQ(lines[i].x, 3.0f);
      EXPECT_FLOAT_EQ(lines[i].y, c.lines[i].y);
      // The flag belongs to the whole text: in "$ab cd" the line "d" has it too, though the dollar
      // stayed on the first line.
      EXPECT_EQ(lines[i].hieroglyphic, world.app.NeedsHieroglyphicFont(WideText(c.text)));
    }
  }
}

// The result is the widest line by the sum of the heights, not the width passed in. For "one two
// three" at 35 that is 32 by 8 + 8 = 16. The empty line in "a||b" adds the 9 of "A", so 8 + 9 + 8
// = 25. Mode 0 ignores the width and skips the bar: six letters give 30.
TEST(MarkupTextTest, MeasureWrappedShrinksToTheWidestLine) {
  MarkupWorld world;
  struct WrappedCase {
    const char* name;
    std::u16string text;
    int32_t mode;
    float width;
    float w;
    float h;
  };
  const WrappedCase cases[] = {
      {"two lines", u"one two three", 2, 35.0f, 32.0f, 16.0f},
      {"one line", u"one two three", 2, 1000.0f, 59.0f, 8.0f},
      {"empty line counts A", u"a||b", 2, 100.0f, 5.0f, 25.0f},
      {"mode 0 is one line", u"abc|def", 0, 1.0f, 30.0f, 8.0f},
      {"characters", u"abcde", 1, 12.0f, 10.0f, 24.0f},
      {"empty text", u"", 2, 100.0f, 0.0f, 0.0f},
  };
  for (const WrappedCase& c : cases) {
    SCOPED_TRACE(c.name);
    CVector2 size(-1.0f, -1.0f);
    EXPECT_EQ(world.app.MeasureWrappedText(WideText(c.text), size, c.width, c.mode), 1);
    EXPECT_FLOAT_EQ(size.x, c.w);
    EXPECT_FLOAT_EQ(size.y, c.h);
  }
}

}  // namespace
}  // namespace markup_tests
