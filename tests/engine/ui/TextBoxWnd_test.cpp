/*
 * Follows a text box from its caption to the drawn glyphs: the caption is wrapped into lines, the
 * lines set the range of the vertical scroll bar, and drawing clips them to the window. Each test
 * gets a fresh world with the standard themes and a fixed font, so positions can be worked out by
 * hand. Boxes are hung below the world's parent window and the tests keep plain pointers to them.
 */
#include "engine/ui/TextBoxWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlTestWorld.h"
#include "engine/ui/ScrollWnd.h"

namespace control_tests {
namespace {

std::vector<std::u16string> Lines(const StringsListBoxWnd& list) {
  std::vector<std::u16string> lines;
  for (const ListLine& line : list.m_lines) lines.emplace_back(line.text.c_str());
  return lines;
}

class TextBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.LoadStandardThemes();
    world.LoadFixedFont();
  }

  // 141 wide: 120 for the text (one less, and the bar's 20), that is 20 characters.
  TextBoxWnd* AddTextBox(float height = 100.0f) {
    auto* box = new TextBoxWnd();
    box->Create(CRect(100.0f, 100.0f, 241.0f, 100.0f + height), 0);
    world.parent->AddChild(box);
    return box;
  }

  ControlWorld world;
};

TEST_F(TextBoxTest, WrapsItsCaptionWithTheColourCarriedToEveryLine) {
  TextBoxWnd* box = AddTextBox();
  EXPECT_EQ(box->m_id, 0);
  EXPECT_EQ(box->m_options, StringsListBoxWnd::LIST_NO_HIGHLIGHT);
  // Colour codes take no width: "aaaa bbbb cccc dddd" is 19 characters and a fifth word would make
  // 24, over the 20 that fit. The first line also gets the default colour in front of the
  // caption's own.
  box->SetCaption(u"@ffff0000aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj");
  EXPECT_EQ(std::u16string(box->GetCaption().c_str()), u"@ffff0000aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj");
  EXPECT_EQ(Lines(*box), (std::vector<std::u16string>{u"@ffffffff@ffff0000aaaa bbbb cccc dddd",
                                                       u"@ffff0000eeee ffff gggg hhhh", u"@ffff0000iiii jjjj"}));
  ASSERT_EQ(box->m_lines.size(), 3u);
  EXPECT_EQ(box->m_lines[2].measured, 1) << "the lines are placed at once";
  EXPECT_FLOAT_EQ(box->m_lines[2].position.y, 32.0f);

  box->SetCaption(u"short");
  EXPECT_EQ(Lines(*box), std::vector<std::u16string>{u"@ffffffffshort"}) << "a new caption replaces the lines";
  box->SetCaption(u"");
  EXPECT_TRUE(box->m_lines.empty());
}

TEST_F(TextBoxTest, ScrollsByPercentOfItsRange) {
  const struct {
    int32_t percent;
    int32_t position;
  } cases[] = {{50, 150}, {0, 0}, {100, 300}, {250, 300}, {-1, 300}, {33, 99}};
  TextBoxWnd* box = AddTextBox();
  // A content of 400 in a box 100 high leaves 300 to scroll, so 50 percent is 150 and 33 percent
  // is 99. Values above 100 and the value -1 both end at 300.
  box->m_vScroll->SetContentSize(0, 400);
  ASSERT_EQ(box->m_vScroll->GetRange(), 300);
  for (const auto& c : cases) {
    EXPECT_EQ(box->SetScrollPercent(c.percent), 1);
    EXPECT_EQ(box->m_vScroll->GetPosition(), c.position) << c.percent;
  }

  ScrollWnd* bar = box->m_vScroll;
  // Without a bar the call must answer 0. The pointer is put back afterwards so that the box is
  // whole again when it is torn down.
  box->m_vScroll = nullptr;
  EXPECT_EQ(box->SetScrollPercent(50), 0);
  box->m_vScroll = bar;
}

TEST_F(TextBoxTest, DrawsItsLinesWithoutHighlight) {
  TextBoxWnd* box = AddTextBox(20.0f);
  box->SetCaption(u"ab|cd|ef");
  ASSERT_EQ(box->m_lines.size(), 3u);
  // Each "|" starts a new line, and three lines of 16 make 48. In a box 20 high the second line,
  // from 16 to 32, has to be cut.
  EXPECT_EQ(box->m_vScroll->GetRange(), 48 - 20);
  world.ClearCalls();
  world.Draw(box);
  const std::vector<DrawnQuad> quads = world.Quads();
  ASSERT_FALSE(quads.empty());
  for (const DrawnQuad& quad : quads) {
    EXPECT_NE(quad.colour, GetGfxServer()->GetColor(GfxServer::CLR_SELECTED)) << "no highlight";
    EXPECT_EQ(quad.texture, "glyphs.tga");
    EXPECT_GE(quad.y0, 100.0f) << "lines outside the window are clipped away";
    EXPECT_LE(quad.y1, 120.0f);
  }
}

}  // namespace
}  // namespace control_tests
