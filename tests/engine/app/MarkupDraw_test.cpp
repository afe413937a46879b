// Drawing of markup text into the quad batch, read back from the FakeRenderer's screen
// buffer. The viewport is twice the virtual screen: a UI unit is two pixels.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MarkupFixture.h"
#include "engine/ui/Font.h"

namespace markup_tests {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;

CStrW W(const std::u16string& text) { return CStrW(text.c_str()); }

TextLine MakeLine(const std::u16string& text, float x, float y, uint32_t colour = kWhite) {
  TextLine line;
  line.colour = colour;
  line.text = W(text);
  line.x = x;
  line.y = y;
  return line;
}

DrawContext Clip(float x0, float y0, float x1, float y1) {
  DrawContext ctx = FullScreen();
  ctx.clip = CRect(x0, y0, x1, y1);
  return ctx;
}

struct DrawCase {
  const char* name;
  std::u16string text;
  // Left edges of the glyph quads (pixels) and their colours.
  std::vector<float> lefts;
  std::vector<uint32_t> colours;
};

TEST(MarkupDrawTest, GlyphQuadsFollowTheMarkup) {
  MarkupWorld world;
  // Origin (10, 20) units: the pen stands at (20.5, 40.5) pixels; lower case has bearing 1.
  const DrawCase cases[] = {
      {"colour code", u"@ffff0000X", {21.5f}, {kRed}},
      {"bar is not drawn", u"ab|c", {21.5f, 31.5f, 41.5f}, {kWhite, kWhite, kWhite}},
      {"escaped bar is drawn", u"ab#|c", {21.5f, 31.5f, 40.5f, 141.5f}, {kWhite, kWhite, kWhite, kWhite}},
      {"short code at the end is drawn as glyphs",
       u"x@ff00",
       {21.5f, 30.5f, 81.5f, 91.5f, 101.5f, 111.5f},
       {kWhite, kWhite, kWhite, kWhite, kWhite, kWhite}},
      {"colour changes mid-line", u"a@ff00ff00b", {21.5f, 31.5f}, {kWhite, kGreen}},
      {"dollar alone draws nothing", u"$", {}, {}},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    world.ClearCalls();
    EXPECT_EQ(world.app.DrawMarkupText(CVector2(10.0f, 20.0f), W(c.text), FullScreen(), 0), 1);
    const std::vector<DrawnGlyph> glyphs = world.Glyphs();
    ASSERT_EQ(glyphs.size(), c.lefts.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
      EXPECT_FLOAT_EQ(glyphs[i].x0, c.lefts[i]) << i;
      EXPECT_EQ(glyphs[i].colour, c.colours[i]) << i;
    }
  }

  // One glyph in full: the cell of X on page 1, 10 by 18 pixels.
  world.ClearCalls();
  world.app.DrawMarkupText(CVector2(10.0f, 20.0f), W(u"@ffff0000X"), FullScreen(), 0);
  const std::vector<DrawnGlyph> glyphs = world.Glyphs();
  ASSERT_EQ(glyphs.size(), 1u);
  const GlyphTexCoords cell = MarkupWorld::CellOf(u'X');
  EXPECT_FLOAT_EQ(glyphs[0].y0, 40.5f);
  EXPECT_FLOAT_EQ(glyphs[0].x1, 31.5f);
  EXPECT_FLOAT_EQ(glyphs[0].y1, 58.5f);
  EXPECT_FLOAT_EQ(glyphs[0].u0, cell.left);
  EXPECT_FLOAT_EQ(glyphs[0].v0, cell.top);
  EXPECT_FLOAT_EQ(glyphs[0].u1, cell.right);
  EXPECT_FLOAT_EQ(glyphs[0].v1, cell.bottom);
  EXPECT_EQ(glyphs[0].texture, world.Page(1));
  // The text state is balanced.
  EXPECT_EQ(world.fake.StackDepth("Blend"), 0);
  EXPECT_EQ(world.fake.StackDepth("Cull"), 0);
}

TEST(MarkupDrawTest, ClippedLineCutsGlyphsAndTheirTextureCoordinates) {
  MarkupWorld world;
  // "abcd" at (0, 0) spans 0..20 by 0..8 units; the clip leaves 7..17 by 2..8 units, that
  // is 14..34 by 4..16 pixels. "a" and "b" start left of it and are left out; "c" is cut at
  // the top and bottom, "d" also at the right.
  EXPECT_EQ(world.app.DrawMarkupText(CVector2(0.0f, 0.0f), W(u"abcd"), Clip(7.0f, 2.0f, 17.0f, 100.0f), 0), 1);
  const std::vector<DrawnGlyph> glyphs = world.Glyphs();
  ASSERT_EQ(glyphs.size(), 2u);
  const GlyphTexCoords c = MarkupWorld::CellOf(u'c');
  const GlyphTexCoords d = MarkupWorld::CellOf(u'd');
  const float cellV = c.bottom - c.top;
  EXPECT_FLOAT_EQ(glyphs[0].x0, 21.5f);
  EXPECT_FLOAT_EQ(glyphs[0].x1, 29.5f);
  EXPECT_FLOAT_EQ(glyphs[0].y0, 4.0f);
  EXPECT_FLOAT_EQ(glyphs[0].y1, 16.0f);
  EXPECT_FLOAT_EQ(glyphs[0].u0, c.left);
  EXPECT_FLOAT_EQ(glyphs[0].u1, c.right);
  EXPECT_FLOAT_EQ(glyphs[0].v0, c.top + cellV * 3.5f / 16.0f);
  EXPECT_FLOAT_EQ(glyphs[0].v1, c.bottom - cellV * 0.5f / 16.0f);
  EXPECT_FLOAT_EQ(glyphs[1].x0, 31.5f);
  EXPECT_FLOAT_EQ(glyphs[1].x1, 34.0f);
  EXPECT_FLOAT_EQ(glyphs[1].u0, d.left);
  EXPECT_FLOAT_EQ(glyphs[1].u1, d.right - (d.right - d.left) * 5.5f / 8.0f);

  // Cut on the left past a colour code: the visible part keeps the code's colour.
  world.ClearCalls();
  world.app.DrawMarkupText(CVector2(0.0f, 0.0f), W(u"a@ff00ff00bcd"), Clip(7.5f, 0.0f, 100.0f, 100.0f), 0);
  const std::vector<DrawnGlyph> coloured = world.Glyphs();
  ASSERT_EQ(coloured.size(), 2u);
  EXPECT_EQ(coloured[0].colour, kGreen);
  EXPECT_EQ(coloured[1].colour, kGreen);

  // A line whose rectangle misses the clip rectangle draws nothing and says so.
  const DrawContext outside[] = {Clip(30.0f, 0.0f, 50.0f, 8.0f), Clip(-50.0f, 0.0f, -1.0f, 8.0f),
                                 Clip(0.0f, 20.0f, 100.0f, 40.0f), Clip(0.0f, -20.0f, 100.0f, -5.0f)};
  for (const DrawContext& ctx : outside) {
    world.ClearCalls();
    world.app.BeginQuads(true);
    EXPECT_EQ(world.app.DrawMarkupLine(MakeLine(u"abcd", 0.0f, 0.0f), ctx), 0);
    world.app.FlushQuads();
    EXPECT_TRUE(world.Glyphs().empty());
    EXPECT_EQ(world.fake.Count("DrawIndexedPrimitive"), 0);
  }
}

TEST(MarkupDrawTest, GlyphsAreBatchedPerPage) {
  MarkupWorld world;
  // Lower case lies on page 0, upper case on page 1: three batches, each drawn with its page.
  world.app.DrawMarkupText(CVector2(0.0f, 0.0f), W(u"abABab"), FullScreen(), 0);
  std::vector<DrawnBatch> batches = world.Batches();
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].texture, world.Page(0));
  EXPECT_EQ(batches[1].texture, world.Page(1));
  EXPECT_EQ(batches[2].texture, world.Page(0));
  for (const DrawnBatch& batch : batches) {
    EXPECT_EQ(batch.quads, 2);
  }
  EXPECT_EQ(world.gfx.GetTextTexture(), world.Page(0));

  // The page stays bound across texts: a second text on it binds nothing new and draws once.
  world.ClearCalls();
  world.app.DrawMarkupText(CVector2(0.0f, 0.0f), W(u"abc def"), FullScreen(), 0);
  batches = world.Batches();
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].quads, 7);
  const std::string pageZero = "0," + std::to_string(world.Page(0)) + ",-1";
  for (const FakeRenderer::Call& call : world.fake.CallsNamed("SetTexture")) {
    if (call.args.rfind("0,", 0) != 0) continue;
    EXPECT_EQ(call.args, pageZero);
  }
}

TEST(MarkupDrawTest, WrappedLinesCarryTheirColour) {
  MarkupWorld world;
  // Width 20 units: "@ffff0000red" on the first line, "green" below it still red.
  world.app.DrawMarkupText(
      CVector2(3.0f, 4.0f), W(u"@ffff0000red green"),
      [] {
        DrawContext ctx = FullScreen();
        ctx.w = 20.0f;
        return ctx;
      }(),
      2);
  std::vector<DrawnGlyph> glyphs = world.Glyphs();
  ASSERT_EQ(glyphs.size(), 8u);
  for (const DrawnGlyph& glyph : glyphs) {
    EXPECT_EQ(glyph.colour, kRed);
  }
  EXPECT_FLOAT_EQ(glyphs[0].y0, 8.5f);
  EXPECT_FLOAT_EQ(glyphs[3].y0, 24.5f);
  EXPECT_FLOAT_EQ(glyphs[3].x0, 7.5f);

  // A line colour with a small alpha still leaves every character of the line drawn.
  world.ClearCalls();
  world.app.BeginQuads(true);
  EXPECT_EQ(world.app.DrawMarkupLine(MakeLine(u"Hello", 0.0f, 0.0f, 0x0A00FF00u), FullScreen()), 1);
  world.app.FlushQuads();
  glyphs = world.Glyphs();
  ASSERT_EQ(glyphs.size(), 5u);
  for (const DrawnGlyph& glyph : glyphs) {
    EXPECT_EQ(glyph.colour, 0x0A00FF00u);
  }
}

TEST(MarkupDrawTest, NoFontDrawsNothingAndKeepsTheStateBalanced) {
  FakeRenderer fake;
  MarkupTestApp app;
  app.UseRenderer(&fake);
  GfxServer empty;
  SetGfxServer(&empty);
  fake.ClearCalls();
  EXPECT_EQ(app.DrawMarkupText(CVector2(0.0f, 0.0f), W(u"abc"), FullScreen(), 2), 1);
  EXPECT_EQ(app.DrawMarkupLine(MakeLine(u"abc", 0.0f, 0.0f), FullScreen()), 0);
  EXPECT_EQ(fake.Count("DrawIndexedPrimitive"), 0);
  EXPECT_EQ(fake.StackDepth("Blend"), 0);
  EXPECT_EQ(fake.StackDepth("Cull"), 0);
  SetGfxServer(nullptr);
}

}  // namespace
}  // namespace markup_tests
