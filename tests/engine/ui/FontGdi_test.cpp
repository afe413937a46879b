/*
 * Builds fonts from system faces on a fake renderer and checks the texture pages, the glyph cells
 * and the widths that come out. The page size depends on the pixel height and the character set,
 * and a large font spreads over several pages. The packing test recovers pixel cells from the
 * texture coordinates and proves that they stay inside their page and apart from each other.
 * Failed builds must leave no textures behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/TCharDictionary.h"
#include "support/EngineTest.h"
#include "support/FakeRenderer.h"

namespace {

using testing_support::LogCapture;

struct PageCase {
  float height;  // at a viewport width of 1024 the size is the pixel height
  int32_t charSet;
  const char* page;  // AddDynamicTexture's arguments
};

TEST(FontGdiTest, PageSizeFollowsHeightAndCharacterSet) {
  // Heights are tested on both sides of each step: up to 8 the page is 256x128, up to 13 256x256,
  // up to 19 512x256, and above that 512x512. Character sets 129, 2, 134, 136 and 163 get the full
  // page even at a height of 6 or 10, while 204 follows the height.
  const PageCase cases[] = {
      {8.0f, 0, "256,128,4"},    {8.5f, 0, "256,256,4"},   {13.0f, 204, "256,256,4"}, {13.5f, 0, "512,256,4"},
      {19.0f, 0, "512,256,4"},   {19.5f, 0, "512,512,4"},  {10.0f, 129, "512,512,4"}, {10.0f, 2, "512,512,4"},
      {10.0f, 134, "512,512,4"}, {6.0f, 136, "512,512,4"}, {10.0f, 163, "512,512,4"},
  };
  for (const PageCase& c : cases) {
    FakeRenderer renderer;
    Font font(&renderer);
    ASSERT_TRUE(font.CreateFromGdi("Arial", c.height, Font::STYLE_BOLD, c.charSet)) << c.height;
    ASSERT_FALSE(renderer.CallsNamed("AddDynamicTexture").empty());
    EXPECT_EQ(renderer.CallsNamed("AddDynamicTexture")[0].args, c.page) << c.height << " charset " << c.charSet;
    // The key is made of face, style and character set. The height is not part of it.
    EXPECT_EQ(font.GetKey(), CStr("Arial_1_") + CStr(c.charSet));
    EXPECT_EQ(font.GetKind(), Font::KIND_GDI);
    EXPECT_EQ(font.GetFlags(), Font::STYLE_BOLD);
    EXPECT_FLOAT_EQ(font.GetHeight(), c.height);
    EXPECT_FLOAT_EQ(font.GetScale(), 1.0f);
  }
  FakeRenderer renderer;
  renderer.SetViewportSize(2048, 1536);
  Font doubled(&renderer);
  ASSERT_TRUE(doubled.CreateFromGdi("Arial", 10.0f, 0, 204));
  // A viewport 2048 wide is twice the base of 1024, so 10 units become 20 pixels. The page follows
  // the pixel height: 20 is above 19 and needs 512x512, where an unscaled 10 would get 256x256.
  EXPECT_FLOAT_EQ(doubled.GetHeight(), 20.0f);
  EXPECT_FLOAT_EQ(doubled.GetPixelsPerUnit(), 2.0f);
  EXPECT_EQ(renderer.CallsNamed("AddDynamicTexture")[0].args, "512,512,4");
}

struct Cell {
  int32_t page;
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// The cells of every dictionary character in page pixels, checked to lie inside the page.
std::vector<Cell> Cells(const Font& font, int32_t width, int32_t height) {
  std::vector<Cell> cells;
  for (const auto& [ch, coords] : font.GetTexCoordsMap()) {
    // Coordinates are stored as fractions of the page. Adding 0.5 rounds to the nearest pixel,
    // since a product such as 36.9999 would otherwise be cut to 36.
    const Cell cell{coords.page, static_cast<int32_t>(coords.left * width + 0.5f),
                    static_cast<int32_t>(coords.top * height + 0.5f), static_cast<int32_t>(coords.right * width + 0.5f),
                    static_cast<int32_t>(coords.bottom * height + 0.5f)};
    EXPECT_GE(cell.page, 0);
    EXPECT_LT(cell.page, static_cast<int32_t>(font.GetTextures().size()));
    EXPECT_GE(cell.left, 0);
    EXPECT_GE(cell.top, 0);
    EXPECT_LE(cell.right, width) << static_cast<int>(ch);
    EXPECT_LE(cell.bottom, height) << static_cast<int>(ch);
    const GlyphAbc abc = font.GetAbc(ch);
    EXPECT_FLOAT_EQ(abc.b, static_cast<float>(cell.right - cell.left - 2)) << "b is the cell less its spare pixels";
    cells.push_back(cell);
  }
  return cells;
}

bool Overlap(const Cell& a, const Cell& b) {
  // Right and bottom edges are exclusive: a cell ending at 37 and another starting at 37 touch
  // without overlapping.
  return a.page == b.page && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST(FontGdiTest, PacksEveryCharacterDeterministically) {
  const CStrW& chars = GetCharDictionary().GetChars();
  FakeRenderer first;
  FakeRenderer second;
  Font a(&first);
  Font b(&second);
  // The same font on two separate renderers, so that the pages can be compared byte by byte.
  ASSERT_TRUE(a.CreateFromGdi("Lucida Console", 40.0f, 0, 204));
  ASSERT_TRUE(b.CreateFromGdi("Lucida Console", 40.0f, 0, 204));
  ASSERT_GT(a.GetTextures().size(), 1u) << "a large font spreads over several pages";
  ASSERT_EQ(first.CallsNamed("UploadTexImage").size(), a.GetTextures().size());
  for (size_t page = 0; page < a.GetTextures().size(); ++page) {
    const FakeRenderer::Texture* one = first.FindTexture(a.GetTextures()[page]);
    const FakeRenderer::Texture* two = second.FindTexture(b.GetTextures()[page]);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->pixels, two->pixels) << "page " << page;
    EXPECT_EQ(one->params.at(rend::TP_FILTER), 1u) << "point filtering";
    ASSERT_EQ(one->pixels.size(), 512u * 512u * 4u);
    // All four channels hold the same value, which is why the coverage count further down needs to
    // read only the first byte of each pixel.
    for (size_t i = 0; i < one->pixels.size(); i += 4) {
      ASSERT_TRUE(one->pixels[i] == one->pixels[i + 1] && one->pixels[i] == one->pixels[i + 2] &&
                  one->pixels[i] == one->pixels[i + 3]);
    }
  }
  EXPECT_EQ(first.CallsNamed("UploadTexImage")[0].args, std::to_string(a.GetTextures()[0]) + ",512,512,4,0");
  EXPECT_EQ(a.GetTexCoordsMap().size(), a.GetAbcMap().size());
  for (int i = 0; i < chars.length(); ++i) EXPECT_EQ(a.GetTexCoordsMap().count(chars[i]), 1u) << i;

  const std::vector<Cell> cells = Cells(a, 512, 512);
  for (size_t i = 0; i < cells.size(); ++i) {
    for (size_t j = i + 1; j < cells.size(); ++j) ASSERT_FALSE(Overlap(cells[i], cells[j])) << i << " " << j;
  }
  // The glyph of "W" shows in its cell.
  const GlyphTexCoords w = a.GetGlyphTexCoords(u'W');
  const FakeRenderer::Texture* page = first.FindTexture(a.GetTextures()[static_cast<size_t>(w.page)]);
  // Counts the pixels of the cell that are more than half covered. An empty or misplaced cell
  // would leave the count near zero.
  int covered = 0;
  for (int y = static_cast<int>(w.top * 512 + 0.5f); y < static_cast<int>(w.bottom * 512 + 0.5f); ++y) {
    for (int x = static_cast<int>(w.left * 512 + 0.5f); x < static_cast<int>(w.right * 512 + 0.5f); ++x) {
      covered += page->pixels[(static_cast<size_t>(y) * 512 + x) * 4] > 128;
    }
  }
  EXPECT_GT(covered, 40);
  const GlyphAbc abcW = a.GetAbc(u'W');
  const GlyphAbc abcM = a.GetAbc(u'm');
  // b holds A + B, so the face's own advance is b + c.
  EXPECT_FLOAT_EQ(abcW.b + abcW.c, abcM.b + abcM.c) << "fixed pitch";
  // The drawn size includes the 2 spare pixels that b leaves out.
  EXPECT_FLOAT_EQ(a.GetGlyphSize(u'W').x, static_cast<float>(abcW.b + 2));
}

TEST(FontGdiTest, FailuresLeaveNoPages) {
  LogCapture log;
  FakeRenderer renderer;
  Font tiny(&renderer);
  EXPECT_FALSE(tiny.CreateFromGdi("Arial", 0.5f, 0, 0)) << "a character height of 0 pixels";
  EXPECT_TRUE(log.Contains("cannot create font: Arial"));
  EXPECT_TRUE(tiny.GetTextures().empty());
  // A failed build must also give back whatever it had created on the renderer.
  EXPECT_EQ(renderer.LiveTextureCount(), 0);

  // Glyphs larger than a page are left out; the build still ends.
  Font huge(&renderer);
  EXPECT_TRUE(huge.CreateFromGdi("Arial", 600.0f, 0, 0));
  EXPECT_TRUE(log.Contains("Font Arial_0_0: "));
  EXPECT_TRUE(log.Contains(" characters are too large for a 512x512 page and have no glyph"));
  // A page of -1 marks a character without a glyph, so callers have to check it before using it as
  // an index.
  EXPECT_EQ(huge.GetGlyphTexCoords(u'W').page, -1);
  // Success does not promise a page: with every glyph left out the list is empty although the
  // build returned true.
  EXPECT_TRUE(huge.GetTextures().empty());

  Font noRenderer(nullptr);
  EXPECT_FALSE(noRenderer.CreateFromGdi("Arial", 12.0f, 0, 0)) << "no application, no viewport";
}

}  // namespace
