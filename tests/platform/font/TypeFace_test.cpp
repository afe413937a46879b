/*
 * Opens fonts by face name and checks the file chosen, the character widths and the drawn pixels.
 * A height is first turned into an em size in pixels, which Open takes together with the style;
 * widths and drawing then depend on the opened face. The drawing tests tie both together, as the
 * ink must lie where the widths say. The expected file names need the DejaVu fonts to be
 * installed.
 */
#include "platform/font/TypeFace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/font/FaceResolver.h"

namespace {

using plat::CharAbc;
using plat::CoverageBitmap;
using plat::TypeFace;

bool EndsWith(const std::string& text, const std::string& tail) {
  // The size check must come first: for a shorter text the unsigned subtraction would wrap and
  // compare would throw.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(TypeFaceTest, ResolvesFacesAndOpensAtTheGdiHeight) {
  struct HeightCase {
    float height;
    int32_t em;
  };
  // The em is four thirds of the height with the fraction dropped: 19 gives 25.33 and so 25, 19.5
  // gives 26, and 0.5 gives 0.67 and so 0.
  for (const HeightCase& c : {HeightCase{12.0f, 16}, HeightCase{19.0f, 25}, HeightCase{19.5f, 26},
                              HeightCase{0.5f, 0}, HeightCase{0.0f, 0}}) {
    EXPECT_EQ(TypeFace::EmPixelsForHeight(c.height), c.em) << c.height;
  }
  EXPECT_EQ(plat::StandInFamily("Lucida Console"), "DejaVu Sans Mono");
  EXPECT_EQ(plat::StandInFamily("lucida console"), "DejaVu Sans Mono");
  EXPECT_EQ(plat::StandInFamily("Arial"), "Arial");

  struct FaceCase {
    const char* face;
    bool bold;
    const char* file;
  };
  // An unknown face falls back to DejaVu Sans and keeps the requested weight, while a face that is
  // installed is used as it is.
  for (const FaceCase& c : {FaceCase{"Lucida Console", false, "/DejaVuSansMono.ttf"},
                            FaceCase{"No Such Face At All", false, "/DejaVuSans.ttf"},
                            FaceCase{"No Such Face At All", true, "/DejaVuSans-Bold.ttf"},
                            FaceCase{"DejaVu Serif", false, "/DejaVuSerif.ttf"}}) {
    TypeFace face;
    ASSERT_TRUE(face.Open(c.face, 16, c.bold, false)) << c.face;
    EXPECT_TRUE(EndsWith(face.GetFilePath(), c.file)) << c.face << " -> " << face.GetFilePath();
    EXPECT_GT(face.GetAscent(), 0);
    EXPECT_GT(face.GetCellHeight(), 16) << "the cell holds the em and the internal leading";
  }
  TypeFace closed;
  // An em of 0, which tiny heights produce, is refused. A face that is not open reports zero
  // widths, so callers can still ask.
  EXPECT_FALSE(closed.Open("DejaVu Sans", 0, false, false));
  EXPECT_FALSE(closed.IsOpen());
  EXPECT_EQ(closed.GetAbcWidths(u'A').b, 0);
}

TEST(TypeFaceTest, AbcWidthsAddUpToTheAdvance) {
  TypeFace mono;
  ASSERT_TRUE(mono.Open("Lucida Console", 16, false, false));
  const CharAbc m = mono.GetAbcWidths(u'm');
  // The advance is a + b + c: gap before the ink, ink width, gap after it. The gaps may be
  // negative, so only the sum has to agree in a fixed pitch face. The last character is Cyrillic,
  // beyond Latin-1.
  for (char16_t ch : std::u16string(u"AiW.|\u0416")) {
    const CharAbc abc = mono.GetAbcWidths(ch);
    EXPECT_EQ(abc.a + abc.b + abc.c, m.a + m.b + m.c) << "fixed pitch, char " << static_cast<int>(ch);
    EXPECT_GT(abc.b, 0);
  }
  TypeFace sans;
  ASSERT_TRUE(sans.Open("DejaVu Sans", 16, false, false));
  const CharAbc i = sans.GetAbcWidths(u'i');
  const CharAbc w = sans.GetAbcWidths(u'W');
  EXPECT_LT(i.a + i.b + i.c, w.a + w.b + w.c);
  EXPECT_LT(i.b, w.b);
  const CharAbc space = sans.GetAbcWidths(u' ');
  EXPECT_EQ(space.a, 0);
  // A space has no ink, so its whole advance sits in c. The drawing test below relies on this.
  EXPECT_EQ(space.b, 0);
  EXPECT_GT(space.c, 0);
}

// Every covered pixel of a drawing, as a box; empty (right < left) when nothing is covered.
struct Box {
  // The starting values lie beyond any test bitmap on the wrong side, so the first covered pixel
  // sets all four edges. Right and bottom are inclusive.
  int32_t left = 1 << 20;
  int32_t top = 1 << 20;
  int32_t right = -1;
  int32_t bottom = -1;
};

Box CoveredBox(const CoverageBitmap& bitmap, uint8_t background) {
  Box box;
  for (int32_t y = 0; y < bitmap.height; ++y) {
    for (int32_t x = 0; x < bitmap.width; ++x) {
      if (bitmap.At(x, y) == background) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

TEST(TypeFaceTest, DrawsDeterministicallyIntoTheCell) {
  TypeFace first;
  TypeFace second;
  ASSERT_TRUE(first.Open("DejaVu Sans", 20, false, false));
  ASSERT_TRUE(second.Open("DejaVu Sans", 20, false, false));
  CoverageBitmap a(64, 64);
  CoverageBitmap b(64, 64);
  first.DrawChar(u'A', 5, 3, a);
  second.DrawChar(u'A', 5, 3, b);
  // Two separately opened faces must give identical pixels, so drawing may not depend on state
  // left in one object.
  EXPECT_EQ(a.pixels, b.pixels);

  const CharAbc abc = first.GetAbcWidths(u'A');
  const Box box = CoveredBox(a, 0);
  ASSERT_GE(box.right, box.left);
  // The character is drawn with its cell at (5, 3): ink may start at 5 + a and must end before 5 +
  // a + b.
  EXPECT_GE(box.left, 5 + abc.a);
  EXPECT_LT(box.right, 5 + abc.a + abc.b);
  EXPECT_GE(box.top, 3);
  EXPECT_LT(box.bottom, 3 + first.GetCellHeight());
  EXPECT_GT(box.bottom, 3 + first.GetAscent() - 3) << "the baseline lies at y + ascent";

  // Opaque: the cell is cleared to black, everything around it stays.
  CoverageBitmap white(64, 64);
  white.pixels.assign(white.pixels.size(), 255);
  // A space draws no ink, so whatever turns black here was cleared as background.
  first.DrawChar(u' ', 5, 3, white);
  const int32_t advance = abc.a + abc.b + abc.c;
  const CharAbc spaceAbc = first.GetAbcWidths(u' ');
  EXPECT_EQ(white.At(5, 3), 0);
  // The last pixel of the cell is cleared and, in the checks below, the first ones to the left,
  // right and underneath are still white. The cell is c wide because a and b are 0 for a space.
  EXPECT_EQ(white.At(5 + spaceAbc.c - 1, 3 + first.GetCellHeight() - 1), 0);
  EXPECT_EQ(white.At(4, 3), 255);
  EXPECT_EQ(white.At(5 + spaceAbc.c, 3), 255);
  EXPECT_EQ(white.At(5, 3 + first.GetCellHeight()), 255);
  EXPECT_GT(advance, 0);

  // Drawing partly or wholly outside the bitmap is clipped.
  CoverageBitmap small(8, 8);
  // These calls compare no pixels; what counts is that they return without writing outside the 8x8
  // bitmap.
  first.DrawChar(u'W', -10, -10, small);
  first.DrawChar(u'W', 6, 6, small);
  first.DrawChar(u'W', 100, 100, small);

  TypeFace italic;
  ASSERT_TRUE(italic.Open("DejaVu Sans", 20, false, true));
  CoverageBitmap slanted(64, 64);
  italic.DrawChar(u'l', 5, 3, slanted);
  CoverageBitmap upright(64, 64);
  first.DrawChar(u'l', 5, 3, upright);
  EXPECT_NE(slanted.pixels, upright.pixels);
  // An upright l is a narrow stroke, so slanting it must widen the ink.
  EXPECT_GT(CoveredBox(slanted, 0).right - CoveredBox(slanted, 0).left,
            CoveredBox(upright, 0).right - CoveredBox(upright, 0).left);
}

}  // namespace
