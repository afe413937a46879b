/*
 * Builds a font from per-character formulas, installs it as the current font of the UI server, and
 * turns the fake renderer's record back into glyph quads and batches. MetricsOf and CellOf feed
 * both the font's lists and the values tests compare with, so a change there moves both sides
 * together. The constructor clears the record last, which keeps its own set-up out of the results.
 * The forced hieroglyphic setting lives in the global kernel, so it is saved on construction and
 * put back on destruction.
 */
#include "MarkupFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/app/Vertex2D.h"
#include "engine/ui/Font.h"
#include "engine/ui/FontManager.h"
#include "engine/ui/TCharDictionary.h"
#include "support/ListFont.h"

namespace markup_tests {

namespace {

constexpr char16_t kFirstChar = 32;
constexpr char16_t kLastChar = 126;

// Nine significant digits identify a float exactly, so the coordinates lose nothing on their way
// through the text lists.
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
  return text;
}

// The "abc" and "tcs" (version 2) lists of the characters 32 to 126, which are the first
// entries of the default character dictionary.
void GlyphLists(std::string& abc, std::string& tcs) {
  // The entries carry no character code and are matched by position, so this order must be that of
  // the dictionary, without gaps.
  for (char16_t ch = kFirstChar; ch <= kLastChar; ++ch) {
    const MarkupWorld::Metrics m = MarkupWorld::MetricsOf(ch);
    const GlyphTexCoords cell = MarkupWorld::CellOf(ch);
    abc += Number(m.a) + " " + Number(m.b) + " " + Number(m.c) + " ";
    tcs += std::to_string(m.page) + " " + Number(cell.left) + " " + Number(cell.top) + " " + Number(cell.right) + " " +
           Number(cell.bottom) + " ";
  }
}

}  // namespace

// Advance is a + b + c in pixels: an upper case letter takes 1 + 10 + 1 = 12, which is 6 units.
MarkupWorld::Metrics MarkupWorld::MetricsOf(char16_t ch) {
  switch (ch) {
    case u' ':
      return Metrics{0, 4, 0, 0, 4, 16};
    case u'|':
      return Metrics{0, 100, 0, 0, 100, 40};
    case u'$':
      return Metrics{0, 200, 0, 0, 200, 40};
    case u'@':
      return Metrics{0, 50, 0, 0, 50, 16};
    case u'#':
      return Metrics{0, 30, 0, 0, 30, 16};
    default:
      break;
  }
  if (ch >= u'A' && ch <= u'Z') return Metrics{1, 10, 1, 1, 10, 18};
  return Metrics{};
}

// Cells sit on a 16 by 20 pixel grid by character; wide ones overlap, which no test minds.
GlyphTexCoords MarkupWorld::CellOf(char16_t ch) {
  // For "X" (88) the index is 56: column 8, row 3, so left is 128 / 256 = 0.5 and top 60 / 256.
  // Characters below 32 would give a negative index.
  const Metrics m = MetricsOf(ch);
  const int index = ch - kFirstChar;
  const float left = static_cast<float>(index % 16 * 16);
  const float top = static_cast<float>(index / 16 * 20);
  const float page = static_cast<float>(kPageSize);
  return GlyphTexCoords{m.page, left / page, top / page, (left + m.width) / page, (top + m.height) / page};
}

MarkupWorld::MarkupWorld() {
  fake.SetViewportSize(2048, 1536);
  fake.SetDefaultTextureSize(kPageSize, kPageSize);
  m_savedForce = g_Kernel->GetEngineCfg().m_forceHieroglyphicFont.GetInt();
  SetForceHieroglyphic(false);
  EXPECT_EQ(GetCharDictionary().GetChars()[0], u' ');

  std::string abc;
  std::string tcs;
  GlyphLists(abc, tcs);
  auto made = std::make_unique<Font>(&fake);
  EXPECT_TRUE(testing_support::CreateListFont(*made, {"MarkupTest", "16", "glyphs0.tga glyphs1.tga", abc, tcs}));
  // Two pixels per unit at a viewport twice the virtual width.
  made->SetSize(made->GetHeight() / kPixelsPerUnit);
  // The plain pointer is taken before the move below hands ownership to the font manager.
  font = made.get();
  int32_t handle = gfx.GetFontManager()->AddFont(std::move(made));
  EXPECT_EQ(gfx.SetFont(handle), 1);
  EXPECT_EQ(gfx.GetCurrentFont(), font);
  m_screen.ClearCalls();
}

MarkupWorld::~MarkupWorld() { SetForceHieroglyphic(m_savedForce != 0); }

void MarkupWorld::SetForceHieroglyphic(bool on) { g_Kernel->GetEngineCfg().m_forceHieroglyphicFont.SetInt(on ? 1 : 0); }

rend::TexHandle MarkupWorld::Page(int index) const { return font->GetTextures().at(static_cast<size_t>(index)); }

void MarkupWorld::ClearCalls() { m_screen.ClearCalls(); }

// Each write holds the quads of the batch that the next indexed draw draws with the texture
// then bound on stage 0.
std::vector<DrawnGlyph> MarkupWorld::Glyphs() const {
  std::vector<DrawnGlyph> glyphs;
  bool allDrawn = true;
  for (const testing_support::ScreenQuad& quad : m_screen.Read()) {
    // Corners run top left, top right, bottom right, bottom left, so corners 0 and 2 describe the
    // whole rectangle.
    const std::array<ScreenVertex, 4>& v = quad.v;
    EXPECT_EQ(v[1].y, v[0].y);
    EXPECT_EQ(v[3].x, v[0].x);
    allDrawn = allDrawn && quad.drawn;
    if (quad.drawn) {
      glyphs.push_back({v[0].x, v[0].y, v[2].x, v[2].y, v[0].u, v[0].v, v[2].u, v[2].v, v[0].colour, quad.drawnWith});
    }
  }
  EXPECT_TRUE(allDrawn) << "quads written but never drawn";
  return glyphs;
}

std::vector<DrawnBatch> MarkupWorld::Batches() const {
  std::vector<DrawnBatch> batches;
  // Stays -1 for a draw that has no stage 0 binding before it in the record.
  rend::TexHandle bound = -1;
  for (const FakeRenderer::Call& call : fake.Calls()) {
    if (call.name == "SetTexture") testing_support::StageZeroTexture(call, bound);
    if (call.name != "DrawIndexedPrimitive") continue;
    // Arguments: type, first vertex, vertex count, first index, triangles.
    const std::string& args = call.args;
    const std::size_t p1 = args.find(',');
    const std::size_t p2 = args.find(',', p1 + 1);
    // Conversion stops at the comma after the vertex count; 8 vertices make 2 quads.
    const int vertices = std::stoi(args.substr(p2 + 1));
    batches.push_back({bound, vertices / 4});
  }
  return batches;
}

}  // namespace markup_tests
