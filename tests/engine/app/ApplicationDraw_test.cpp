// The application's 2D drawing on the FakeRenderer: the quad batch, the primitives drawn at
// once and the immediate text.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "MarkupFixture.h"
#include "engine/app/vokApplication.h"
#include "engine/ui/Font.h"
#include "support/FakeRenderer.h"
#include "support/NullApplication.h"

namespace {

// Splits recorded call arguments at the commas. An empty string gives an empty list, and std::stoi
// throws on an item that doesn't start with a number, so use it on calls whose arguments are
// integers.
std::vector<int> Ints(const std::string& args) {
  std::vector<int> values;
  std::istringstream in(args);
  for (std::string item; std::getline(in, item, ',');) values.push_back(std::stoi(item));
  return values;
}

// Turns the recorded bytes of one buffer write back into vertices. The size check is what proves
// the stride: a write made with another vertex type fails it. The copy takes the smaller of the
// two sizes, so after such a mismatch the test goes on without reading or writing past either
// buffer.
template <typename Vertex>
std::vector<Vertex> Decode(const FakeRenderer::VbWrite& write) {
  std::vector<Vertex> vertices(static_cast<size_t>(write.count));
  EXPECT_EQ(write.bytes.size(), vertices.size() * sizeof(Vertex));
  std::memcpy(vertices.data(), write.bytes.data(), std::min(write.bytes.size(), vertices.size() * sizeof(Vertex)));
  return vertices;
}

// The application on a FakeRenderer at the virtual screen size unless a test changes it.
class ApplicationDrawTest : public ::testing::Test {
 protected:
  // Calls made while the renderer is being attached are dropped, so the counts in the tests start
  // at zero.
  ApplicationDrawTest() {
    app.UseRenderer(&fake);
    fake.ClearCalls();
  }

  rend::VbHandle Stream(vokApplication::StreamVbIndex index) const { return app.GetStreamVb(index); }
  // Needs at least one write to have been recorded, since back() on an empty vector is undefined.
  const FakeRenderer::VbWrite& LastWrite() const { return fake.VbWrites().back(); }
  std::vector<ScreenVertex> LastScreenVertices() const { return Decode<ScreenVertex>(LastWrite()); }

  // Declared before app, so it is built first and destroyed last. The application is given its
  // address and must not outlive it.
  FakeRenderer fake;
  testing_support::NullApplication app;
};

// Gives the four vertices the same position, so the value serves as a tag that tells which quad a
// vertex in the batch came from.
void Fill(ScreenVertex* quad, float value) {
  for (int i = 0; i < 4; ++i) quad[i] = ScreenVertex{value, value, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
}

TEST_F(ApplicationDrawTest, QuadBatchHolds999QuadsAndSubmitsThemBeforeThe1000th) {
  app.BeginQuads(true);
  app.FlushQuads();
  EXPECT_EQ(fake.Count("DrawIndexedPrimitive"), 0) << "an empty batch draws nothing";
  EXPECT_EQ(fake.Count("LockVbStreaming"), 0);

  // Quad q is tagged with x = q. The batch is full after this loop but not yet submitted, because
  // a flush comes with the allocation that finds no room.
  for (int q = 0; q < 999; ++q) Fill(app.AllocScreenQuad(), static_cast<float>(q));
  EXPECT_EQ(fake.Count("DrawIndexedPrimitive"), 0);
  Fill(app.AllocScreenQuad(), 999.0f);
  ASSERT_EQ(fake.Count("DrawIndexedPrimitive"), 1) << "the 1000th quad submits the first 999";
  // 999 quads have 999 * 4 = 3996 vertices and 999 * 2 = 1998 triangles.
  EXPECT_EQ(Ints(fake.CallsNamed("DrawIndexedPrimitive")[0].args),
            (std::vector<int>{rend::PT_TRIANGLELIST, 0, 3996, 0, 1998}));
  const FakeRenderer::VbWrite first = fake.VbWrites()[0];
  EXPECT_EQ(first.vb, Stream(vokApplication::STREAM_SCREEN));
  const std::vector<ScreenVertex> batch = Decode<ScreenVertex>(first);
  ASSERT_EQ(batch.size(), 3996u);
  EXPECT_EQ(batch[0].x, 0.0f);
  // Vertex 3995 is the last corner of quad 3995 / 4 = 998, so the 1000th quad has not slipped into
  // the first batch.
  EXPECT_EQ(batch[3995].x, 998.0f);

  app.FlushQuads();
  ASSERT_EQ(fake.Count("DrawIndexedPrimitive"), 2);
  EXPECT_EQ(Ints(fake.CallsNamed("DrawIndexedPrimitive")[1].args),
            (std::vector<int>{rend::PT_TRIANGLELIST, 0, 4, 0, 2}));
  // The quad that caused the flush is kept and becomes the first one of the next batch.
  EXPECT_EQ(Decode<ScreenVertex>(LastWrite())[0].x, 999.0f);
  // The indices count from where the quads went in the stream buffer.
  const std::vector<int> setIndices = Ints(fake.CallsNamed("SetIndices")[1].args);
  // The second batch may lie anywhere in the stream buffer. Passing its start as the base vertex
  // lets the same indices, counted from 0, serve for it.
  EXPECT_EQ(setIndices[1], LastWrite().start);
  EXPECT_EQ(fake.Stream0(), Stream(vokApplication::STREAM_SCREEN));
  // A flush leaves the batch empty, so flushing again must not submit the same quad twice.
  app.FlushQuads();
  EXPECT_EQ(fake.Count("DrawIndexedPrimitive"), 2);
}

TEST_F(ApplicationDrawTest, WorldQuadsGoToTheWorldBufferWithTheirStride) {
  app.BeginQuads(false);
  WorldVertex* quad = app.AllocQuad();
  // The four vertices are alike. What matters is that the last one decodes correctly, which it
  // would not if the write had used the stride of a screen vertex.
  for (int i = 0; i < 4; ++i) quad[i] = WorldVertex{1.0f, 2.0f, 3.0f, 0xFF00FF00u, 0.25f, 0.75f};
  app.FlushQuads();
  ASSERT_EQ(fake.VbWrites().size(), 1u);
  EXPECT_EQ(LastWrite().vb, Stream(vokApplication::STREAM_WORLD));
  const std::vector<WorldVertex> vertices = Decode<WorldVertex>(LastWrite());
  ASSERT_EQ(vertices.size(), 4u);
  EXPECT_EQ(vertices[3].z, 3.0f);
  EXPECT_EQ(vertices[3].colour, 0xFF00FF00u);
  EXPECT_EQ(vertices[3].v, 0.75f);
}

TEST_F(ApplicationDrawTest, QuadIndicesAreMadeOnceAndReleasedWithTheRenderer) {
  // Screen and world batches share one index buffer, so starting both kinds makes one AddIb call.
  app.BeginQuads(true);
  app.BeginQuads(false);
  ASSERT_EQ(fake.Count("AddIb"), 1);
  const rend::IbHandle ib = Ints(fake.CallsNamed("UnlockIb")[0].args)[0];
  const FakeRenderer::Buffer* buffer = fake.FindIb(ib);
  ASSERT_NE(buffer, nullptr);
  // 1000 quads at 6 indices each are 6000. The highest index is 4 * 999 + 3 = 3999, which fits in
  // 16 bits.
  ASSERT_GE(buffer->data.size(), 6000u * sizeof(uint16_t));
  std::vector<uint16_t> indices(6000);
  std::memcpy(indices.data(), buffer->data.data(), indices.size() * sizeof(uint16_t));
  // Samples the first two quads, one in the middle and the last. For quad 500 the first vertex is
  // 2000, so its indices are 2000, 2001, 2002, 2000, 2002, 2003.
  for (int q : {0, 1, 500, 999}) {
    const uint16_t v = static_cast<uint16_t>(4 * q);
    const std::vector<uint16_t> quad(indices.begin() + 6 * q, indices.begin() + 6 * q + 6);
    EXPECT_EQ(quad, (std::vector<uint16_t>{v, uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3)}))
        << "quad " << q;
  }
  // The second call finds nothing to release and must not hand the same handle back again, hence
  // the count of one.
  app.ReleaseQuadIndices();
  app.ReleaseQuadIndices();
  EXPECT_EQ(fake.Count("ReleaseIb"), 1);
  app.BeginQuads(true);
  EXPECT_EQ(fake.Count("AddIb"), 2) << "a new device gets new indices";
}

// One draw call with the vertices it should write. The draw member is a plain function pointer, so
// the lambdas in the table can't capture anything.
struct CornerCase {
  const char* name;
  void (*draw)(vokApplication& app);
  // x, y, u, v of the four vertices in strip order.
  float expected[4][4];
};

// The unrotated quads run bottom-left, top-left, bottom-right, top-right. For DrawSquare, centre
// (50, 60) and half size 5 give x from 45 to 55 and y from 55 to 65, beginning at (45, 65). The
// rotated quads begin at the top-left instead and go top-right, bottom-left, bottom-right, so the
// two orders must not be mixed up.
const CornerCase kCornerCases[] = {
    {"DrawSquare",
     [](vokApplication& app) { app.DrawSquare(50.0f, 60.0f, 5.0f, 0xFF112233u); },
     {{45, 65, 0, 1}, {45, 55, 0, 0}, {55, 65, 1, 1}, {55, 55, 1, 0}}},
    {"DrawStripQuad",
     [](vokApplication& app) { app.DrawStripQuad(10.0f, 20.0f, 30.0f, 40.0f, 0xFF112233u); },
     {{10, 40, 0, 1}, {10, 20, 0, 0}, {30, 40, 1, 1}, {30, 20, 1, 0}}},
    {"DrawQuad",
     [](vokApplication& app) { app.DrawQuad(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 0xFF112233u); },
     {{1, 2, 0, 1}, {3, 4, 0, 0}, {5, 6, 1, 1}, {7, 8, 1, 0}}},
    {"DrawTexRect",
     [](vokApplication& app) { app.DrawTexRect(10.0f, 20.0f, 0.25f, 0.5f, 30.0f, 40.0f, 0.75f, 1.0f, 0xFF112233u); },
     {{10, 40, 0.25f, 1}, {10, 20, 0.25f, 0.5f}, {30, 40, 0.75f, 1}, {30, 20, 0.75f, 0.5f}}},
    // At the virtual screen size UI units are pixels: the axis-aligned quad centre +- extents.
    {"DrawRotatedQuadAxisAligned",
     [](vokApplication& app) {
       app.DrawRotatedQuad(100.0f, 200.0f, 10.0f, 20.0f, 0xFF112233u, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
     },
     {{90, 180, 0, 0}, {110, 180, 1, 0}, {90, 220, 0, 1}, {110, 220, 1, 1}}},
    // A quarter turn about the centre: (x, y) becomes (-y, x).
    {"DrawRotatedQuadQuarterTurn",
     [](vokApplication& app) {
       // The first corner is (-10, -20) from the centre. Turned, it is (20, -10), and adding the
       // centre (100, 200) gives (120, 190).
       app.DrawRotatedQuad(100.0f, 200.0f, 10.0f, 20.0f, 0xFF112233u, static_cast<float>(M_PI / 2), 0.0f, 0.0f, 0.0f,
                           0.0f, 0.0f);
     },
     {{120, 190, 0, 0}, {120, 210, 1, 0}, {80, 190, 0, 1}, {80, 210, 1, 1}}},
};

TEST_F(ApplicationDrawTest, ScreenQuadsGiveTheirCornersInStripOrder) {
  for (const CornerCase& c : kCornerCases) {
    SCOPED_TRACE(c.name);
    // Clears the calls of the case before, so that exactly one DrawPrimitive can be expected and
    // element 0 is the one from this case.
    fake.ClearCalls();
    c.draw(app);
    ASSERT_EQ(fake.Count("DrawPrimitive"), 1);
    // The third argument is the number of primitives: a strip of four vertices makes two
    // triangles.
    EXPECT_EQ(Ints(fake.CallsNamed("DrawPrimitive")[0].args)[2], 2);
    EXPECT_EQ(Ints(fake.CallsNamed("DrawPrimitive")[0].args)[0], rend::PT_TRIANGLESTRIP);
    EXPECT_EQ(LastWrite().vb, Stream(vokApplication::STREAM_SCREEN));
    const std::vector<ScreenVertex> v = LastScreenVertices();
    ASSERT_EQ(v.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      // Positions get a tolerance because the quarter turn goes through a float angle, whose sine
      // and cosine are not exactly 1 and 0.
      EXPECT_NEAR(v[i].x, c.expected[i][0], 1e-4) << "vertex " << i;
      EXPECT_NEAR(v[i].y, c.expected[i][1], 1e-4) << "vertex " << i;
      EXPECT_NEAR(v[i].u, c.expected[i][2], 1e-6) << "vertex " << i;
      EXPECT_NEAR(v[i].v, c.expected[i][3], 1e-6) << "vertex " << i;
      EXPECT_EQ(v[i].z, 0.0f);
      EXPECT_FLOAT_EQ(v[i].rhw, 0.1f);
      EXPECT_EQ(v[i].colour, 0xFF112233u);
    }
  }
}

TEST_F(ApplicationDrawTest, RotatedQuadIsGivenInUiUnits) {
  // Twice the virtual width of 1024 and half the virtual height of 768, so x is scaled by 2 and y
  // by 0.5. The centre (512, 384) becomes (1024, 192) and the extents (100, 50) become (200, 25),
  // which gives x from 824 to 1224 and y from 167 to 217. Different factors show up an axis scaled
  // with the wrong one.
  fake.SetViewportSize(2048, 384);
  app.DrawRotatedQuad(512.0f, 384.0f, 100.0f, 50.0f, 0xFFFFFFFFu, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  const std::vector<ScreenVertex> v = LastScreenVertices();
  ASSERT_EQ(v.size(), 4u);
  EXPECT_FLOAT_EQ(v[0].x, 824.0f);
  EXPECT_FLOAT_EQ(v[0].y, 167.0f);
  EXPECT_FLOAT_EQ(v[3].x, 1224.0f);
  EXPECT_FLOAT_EQ(v[3].y, 217.0f);
}

TEST_F(ApplicationDrawTest, RectOutlineDrawsFourLinesAlsoWhenTheCornersMeet) {
  struct Case {
    CVector2 a;
    CVector2 b;
  };
  // The first case has both corners at the same point. The outline is still drawn with its four
  // lines, each of zero length, and is not skipped.
  for (const Case& c : {Case{{5, 6}, {5, 6}}, Case{{10, 20}, {30, 40}}}) {
    fake.ClearCalls();
    app.DrawRectOutline(c.a, c.b, 0xFFABCDEFu);
    ASSERT_EQ(fake.Count("DrawPrimitive"), 1);
    const std::vector<int> args = Ints(fake.CallsNamed("DrawPrimitive")[0].args);
    EXPECT_EQ(args[0], rend::PT_LINELIST);
    EXPECT_EQ(args[1], LastWrite().start);
    EXPECT_EQ(args[2], 4);
    const std::vector<ScreenVertex> v = LastScreenVertices();
    ASSERT_EQ(v.size(), 8u);
    // A line list shares no vertices, so four edges need eight. They go round from corner a along
    // the top, right, bottom and left, and each line starts where the one before ended.
    const float expected[8][2] = {{c.a.x, c.a.y}, {c.b.x, c.a.y}, {c.b.x, c.a.y}, {c.b.x, c.b.y},
                                  {c.b.x, c.b.y}, {c.a.x, c.b.y}, {c.a.x, c.b.y}, {c.a.x, c.a.y}};
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(v[i].x, expected[i][0]) << i;
      EXPECT_EQ(v[i].y, expected[i][1]) << i;
      EXPECT_EQ(v[i].z, 0.5f);
      EXPECT_EQ(v[i].rhw, 0.5f);
      // The texture coordinate u runs from 0 to 1 along each line and starts again at the next.
      EXPECT_EQ(v[i].u, static_cast<float>(i % 2));
      EXPECT_EQ(v[i].colour, 0xFFABCDEFu);
    }
  }
}

TEST_F(ApplicationDrawTest, LinesAndTrianglesUseTheirOwnBuffers) {
  app.DrawLine3D(CVector(1, 2, 3), CVector(4, 5, 6), 0xFF0000FFu);
  EXPECT_EQ(LastWrite().vb, Stream(vokApplication::STREAM_LINE));
  // Lines have a vertex type of their own, and Decode would report a size mismatch if another one
  // had been written to the line buffer.
  const std::vector<LineVertex> line = Decode<LineVertex>(LastWrite());
  ASSERT_EQ(line.size(), 2u);
  EXPECT_EQ(line[1].z, 6.0f);
  EXPECT_EQ(line[1].colour, 0xFF0000FFu);
  EXPECT_EQ(Ints(fake.CallsNamed("DrawPrimitive").back().args),
            (std::vector<int>{rend::PT_LINELIST, LastWrite().start, 1}));

  const CVector points[3] = {CVector(0, 0, 0), CVector(1, 0, 0), CVector(1, 1, 0)};
  app.DrawTriangle3D(points, 0xFF00FF00u);
  EXPECT_EQ(LastWrite().vb, Stream(vokApplication::STREAM_WORLD));
  const std::vector<WorldVertex> triangle = Decode<WorldVertex>(LastWrite());
  ASSERT_EQ(triangle.size(), 3u);
  EXPECT_EQ(triangle[1].u, 1.0f);
  EXPECT_EQ(triangle[1].v, 0.0f);
  EXPECT_EQ(triangle[2].v, 1.0f);
  EXPECT_EQ(Ints(fake.CallsNamed("DrawPrimitive").back().args),
            (std::vector<int>{rend::PT_TRIANGLELIST, LastWrite().start, 1}));
}

// ---- Immediate text, on the markup tests' font (2 pixels per UI unit) ----

using markup_tests::MarkupWorld;

// Two opposite corners are enough to describe an upright glyph rectangle with its texture
// coordinates.
struct GlyphQuad {
  ScreenVertex topLeft;
  ScreenVertex bottomRight;
};

// The shadow and the glyph of one DrawText character.
void SplitGlyph(const FakeRenderer::VbWrite& write, GlyphQuad& shadow, GlyphQuad& glyph) {
  const std::vector<ScreenVertex> v = Decode<ScreenVertex>(write);
  // A failed ASSERT leaves this helper but not the test that called it. The callers zero their
  // GlyphQuads first, so the checks that follow read defined values.
  ASSERT_EQ(v.size(), 12u);
  // Each quad: (bottom-left, top-left, bottom-right), (top-right, bottom-right, top-left).
  shadow = {v[1], v[2]};
  // Vertices 6 to 11 are the glyph, so its top-left is 6 + 1 and its bottom-right 6 + 2. It comes
  // after the shadow in the list and is therefore drawn over it.
  glyph = {v[7], v[8]};
  EXPECT_EQ(v[0].x, v[1].x);
  EXPECT_EQ(v[3].y, v[1].y);
  EXPECT_EQ(v[4].x, v[2].x);
}

TEST(ApplicationText, DrawTextDrawsEachGlyphWithADropShadow) {
  MarkupWorld world;
  const Font& font = *world.font;
  // The two letters lie on different glyph pages, which forces a change of texture between them.
  // Two characters at four triangles each give 8.
  const int triangles = world.app.DrawText(10.7f, 20.2f, 0xFF123456u, CStrW(u"aA"), 0, -1);
  EXPECT_EQ(triangles, 8);
  const std::vector<FakeRenderer::Call> draws = world.fake.CallsNamed("DrawPrimitive");
  ASSERT_EQ(draws.size(), 2u);
  ASSERT_EQ(world.fake.VbWrites().size(), 2u);
  float penX = 10.7f;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const char16_t ch = i == 0 ? u'a' : u'A';
    const FakeRenderer::VbWrite& write = world.fake.VbWrites()[static_cast<size_t>(i)];
    EXPECT_EQ(Ints(draws[static_cast<size_t>(i)].args), (std::vector<int>{rend::PT_TRIANGLELIST, write.start, 4}));
    GlyphQuad shadow{};
    GlyphQuad glyph{};
    SplitGlyph(write, shadow, glyph);
    const CVector2 size = font.GetGlyphSize(ch);
    const float a = font.GetAbc(ch).a;
    const GlyphTexCoords tc = font.GetGlyphTexCoords(ch);
    // The fraction of the pen is cut off and half a pixel taken away: 10.7 becomes 10 and then
    // 9.5. In the same way the y of 20.2 becomes the 19.5 used below.
    const float left = std::trunc(penX) - 0.5f;
    EXPECT_FLOAT_EQ(glyph.topLeft.x, left);
    EXPECT_FLOAT_EQ(glyph.topLeft.y, 19.5f);
    EXPECT_FLOAT_EQ(glyph.bottomRight.x, left + size.x);
    EXPECT_FLOAT_EQ(glyph.bottomRight.y, 19.5f + size.y);
    EXPECT_EQ(glyph.topLeft.colour, 0xFF123456u);
    EXPECT_FLOAT_EQ(glyph.topLeft.z, 0.8f);
    EXPECT_FLOAT_EQ(glyph.topLeft.rhw, 0.9f);
    EXPECT_FLOAT_EQ(glyph.topLeft.u, tc.left);
    EXPECT_FLOAT_EQ(glyph.bottomRight.v, tc.bottom);
    // The shadow is moved right by the a value of the glyph's ABC widths and down by a tenth of
    // the glyph's height.
    EXPECT_FLOAT_EQ(shadow.topLeft.x, left + a);
    EXPECT_FLOAT_EQ(shadow.topLeft.y, 19.5f + 0.1f * size.y);
    EXPECT_EQ(shadow.topLeft.colour, 0xFF000000u);
    EXPECT_FLOAT_EQ(shadow.topLeft.z, 0.9f);
    EXPECT_FLOAT_EQ(shadow.topLeft.rhw, 1.0f);
    // The pen itself keeps its fraction and is cut only for drawing. Advancing from the truncated
    // position would let the error grow with the length of the text.
    penX += font.GetCharWidth(ch);
  }
  // Each glyph's page is bound when it differs from the one bound last.
  EXPECT_EQ(world.gfx.GetTextTexture(), world.Page(1));
  // The upper-case letter was drawn last, so its page is the one left bound.
  EXPECT_EQ(world.fake.BoundTexture(0), world.Page(1));
  // A depth of zero means that the blend and cull states pushed for the text have been popped
  // again.
  EXPECT_EQ(world.fake.StackDepth("Blend"), 0);
  EXPECT_EQ(world.fake.StackDepth("Cull"), 0);
}

TEST(ApplicationText, DrawTextWithoutAFontOrTextDrawsNothing) {
  MarkupWorld world;
  EXPECT_EQ(world.app.DrawText(0.0f, 0.0f, 0xFFFFFFFFu, CStrW(u"ab"), 0, 7), 0) << "a handle that fails to validate";
  EXPECT_EQ(world.app.DrawText(0.0f, 0.0f, 0xFFFFFFFFu, CStrW(), 0, -1), 0);
  EXPECT_EQ(world.fake.Count("DrawPrimitive"), 0);
  EXPECT_EQ(world.fake.Count("LockVbStreaming"), 0);
  // The literal is split because a hex escape takes as many hex digits as follow: written in one
  // piece, the b would become part of the escape. The letters a and b make the 8 triangles and the
  // control character adds none.
  EXPECT_EQ(world.app.DrawText(0.0f, 0.0f, 0xFFFFFFFFu,
                               CStrW(u"a\x01"
                                     u"b"),
                               0, 0),
            8)
      << "control characters are skipped";
}

TEST(ApplicationText, LineFeedReturnsThePenAndCentringUsesPixels) {
  MarkupWorld world;
  // The line feed draws nothing, so two glyphs give 8 triangles and two writes.
  EXPECT_EQ(world.app.DrawText(30.0f, 40.0f, 0xFFFFFFFFu, CStrW(u"a\na"), 0, -1), 8);
  ASSERT_EQ(world.fake.VbWrites().size(), 2u);
  GlyphQuad shadow{};
  GlyphQuad first{};
  GlyphQuad second{};
  SplitGlyph(world.fake.VbWrites()[0], shadow, first);
  SplitGlyph(world.fake.VbWrites()[1], shadow, second);
  EXPECT_EQ(second.topLeft.x, first.topLeft.x);
  EXPECT_GT(second.topLeft.y, first.topLeft.y) << "the next line goes down";

  const size_t written = world.fake.VbWrites().size();
  CVector2 size;
  world.app.MeasureText(CStrW(u"aa"), size, -1, nullptr, nullptr, nullptr);
  EXPECT_EQ(world.app.DrawText(300.0f, 400.0f, 0xFFFFFFFFu, CStrW(u"aa"), 1, -1), 8);
  // Guards the index on the next line, as the text has to add a write before that element exists.
  ASSERT_GT(world.fake.VbWrites().size(), written);
  SplitGlyph(world.fake.VbWrites()[written], shadow, first);
  // The measure is in UI units, two pixels each here.
  EXPECT_FLOAT_EQ(first.topLeft.x, std::trunc(300.0f - size.x * MarkupWorld::kPixelsPerUnit * 0.5f) - 0.5f);
  // Centring works on both axes. Half the measured size, turned into pixels, is taken from the
  // given point before the usual truncation and half-pixel shift.
  EXPECT_FLOAT_EQ(first.topLeft.y, std::trunc(400.0f - size.y * MarkupWorld::kPixelsPerUnit * 0.5f) - 0.5f);
}

// A glyph rectangle as DrawText drew it, at once or in a batch.
struct TextRect {
  // The corners and their texture coordinates, left and top before right and bottom.
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
  float z, rhw;
  uint32_t colour;
  rend::TexHandle texture;
};

void ExpectSameRects(const std::vector<TextRect>& got, const std::vector<TextRect>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    const TextRect& g = got[i];
    const TextRect& w = want[i];
    // Compares the floats exactly, with no tolerance. The batch has to reach the very same values
    // as drawing at once, not merely close ones.
    EXPECT_EQ(std::vector<float>({g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1, g.z, g.rhw}),
              std::vector<float>({w.x0, w.y0, w.x1, w.y1, w.u0, w.v0, w.u1, w.v1, w.z, w.rhw}));
    EXPECT_EQ(g.colour, w.colour);
    EXPECT_EQ(g.texture, w.texture);
  }
}

TextRect RectOf(const ScreenVertex& topLeft, const ScreenVertex& bottomRight, rend::TexHandle texture) {
  // Depth, rhw and colour are taken from the top-left vertex alone, so a difference at another
  // corner would go unnoticed here.
  return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y, topLeft.u, topLeft.v, bottomRight.u,
          bottomRight.v, topLeft.z, topLeft.rhw, topLeft.colour, texture};
}

// The shadow and glyph rectangles of the characters DrawText drew at once, each with the
// page its draw call used.
std::vector<TextRect> DrawnAtOnce(const MarkupWorld& world) {
  std::vector<TextRect> rects;
  // Stands for no page until the first texture change is seen. Calls are replayed in order, so
  // each draw is matched with the texture bound at that moment.
  rend::TexHandle bound = -1;
  size_t write = 0;
  for (const FakeRenderer::Call& call : world.fake.Calls()) {
    if (call.name == "SetTexture") testing_support::StageZeroTexture(call, bound);
    if (call.name != "DrawPrimitive") continue;
    GlyphQuad shadow{};
    GlyphQuad glyph{};
    // The n-th DrawPrimitive is paired with the n-th buffer write, counted from 0. This holds
    // while the world has drawn nothing but such text; at() throws if there are fewer writes than
    // draws.
    SplitGlyph(world.fake.VbWrites().at(write++), shadow, glyph);
    rects.push_back(RectOf(shadow.topLeft, shadow.bottomRight, bound));
    rects.push_back(RectOf(glyph.topLeft, glyph.bottomRight, bound));
  }
  return rects;
}

// The batch's quads (top-left, top-right, bottom-right, bottom-left), each with the page of
// the indexed draw that drew it, from the write numbered write on; how many quads each draw
// drew goes to quadsPerDraw.
std::vector<TextRect> DrawnInBatches(const MarkupWorld& world, size_t write, std::vector<int>& quadsPerDraw) {
  std::vector<TextRect> rects;
  rend::TexHandle bound = -1;
  // Goes through the whole list of calls, so calls from earlier drawing have to be cleared first,
  // while the first buffer write to use is passed in as an index.
  for (const FakeRenderer::Call& call : world.fake.Calls()) {
    if (call.name == "SetTexture") testing_support::StageZeroTexture(call, bound);
    if (call.name != "DrawIndexedPrimitive") continue;
    const std::vector<std::array<ScreenVertex, 4>> quads =
        testing_support::QuadsOfWrite(world.fake.VbWrites().at(write++));
    quadsPerDraw.push_back(static_cast<int>(quads.size()));
    for (const std::array<ScreenVertex, 4>& q : quads) {
      // These two checks make sure that the corners are in the order RectOf relies on when it
      // takes elements 0 and 2 as opposite corners.
      EXPECT_EQ(q[1].y, q[0].y);
      EXPECT_EQ(q[3].x, q[0].x);
      rects.push_back(RectOf(q[0], q[2], bound));
    }
  }
  return rects;
}

// Inside a text batch DrawText puts the same rectangles on the screen as it draws at once,
// in the same order, but with one draw per glyph page and the text states set once.
TEST(ApplicationText, TextBatchDrawsWhatDrawTextDrawsAtOnceWithOneDrawPerPage) {
  // Lower case on page 0, upper case on page 1; the pen keeps its fractions.
  const CStrW texts[] = {CStrW(u"ab"), CStrW(u"AB"), CStrW(u"c")};
  const float xs[] = {10.7f, 31.2f, 60.5f};
  MarkupWorld world;
  // Each string gets its own colour and a start with its own fraction, so rectangles that are
  // swapped or placed from a rounded pen show up in the comparison.
  for (int i = 0; i < 3; ++i) world.app.DrawText(xs[i], 20.2f, 0xFF000000u + static_cast<uint32_t>(i), texts[i], 0, -1);
  const std::vector<TextRect> atOnce = DrawnAtOnce(world);
  // Five characters with a shadow and a glyph each make 10 rectangles.
  ASSERT_EQ(atOnce.size(), 10u);

  world.ClearCalls();
  // Read after the clearing, so the index is right whether or not that also drops the earlier
  // writes.
  const size_t firstWrite = world.fake.VbWrites().size();
  world.app.BeginTextBatch();
  EXPECT_TRUE(world.app.InTextBatch());
  int triangles = 0;
  for (int i = 0; i < 3; ++i) {
    triangles += world.app.DrawText(xs[i], 20.2f, 0xFF000000u + static_cast<uint32_t>(i), texts[i], 0, -1);
  }
  world.app.EndTextBatch();
  EXPECT_FALSE(world.app.InTextBatch());
  EXPECT_EQ(triangles, 20) << "the same count as drawn at once";
  std::vector<int> quadsPerDraw;
  ExpectSameRects(DrawnInBatches(world, firstWrite, quadsPerDraw), atOnce);
  // The runs are ab, AB and c, with two quads per character. The last run is on page 0 again but
  // isn't merged with the first, because that would change the drawing order.
  EXPECT_EQ(quadsPerDraw, (std::vector<int>{4, 4, 2})) << "a draw for each run of one page";
  EXPECT_EQ(world.fake.Count("DrawPrimitive"), 0);
  EXPECT_EQ(world.fake.Count("PushBlend"), 1) << "the text states once for the batch";
  EXPECT_EQ(world.fake.Count("PushCull"), 1);
  EXPECT_EQ(world.fake.StackDepth("Blend"), 0);
  EXPECT_EQ(world.fake.StackDepth("Cull"), 0);
}

}  // namespace
