/*
 * Checks that a line window replaces the thickness of the rectangle it is given with that of its
 * themed pane, and that it picks the texture by direction. Themes are loaded before a line is
 * constructed, as a new line already has its thickness. The second test leaves the pane out of the
 * themes.
 */
#include "engine/ui/LineWnd.h"

#include <gtest/gtest.h>

#include "ControlTestWorld.h"

namespace control_tests {
namespace {

// The length is kept and the other side replaced: a horizontal line asked for at 300 by 17 becomes
// 300 by 4, a vertical one of 17 by 300 becomes 4 by 300.
TEST(LineWndTest, TakesItsThicknessFromThePaneAndDrawsTheVariantOfItsDirection) {
  const struct {
    const char* name;
    int32_t direction;
    CRect rect;
    CRect expected;
    const char* texture;
  } cases[] = {
      {"Horizontal", LineWnd::LINE_HORIZONTAL, CRect(10.0f, 10.0f, 310.0f, 27.0f), CRect(10.0f, 10.0f, 310.0f, 14.0f),
       "line-h.tga"},
      {"Vertical", LineWnd::LINE_VERTICAL, CRect(10.0f, 10.0f, 27.0f, 310.0f), CRect(10.0f, 10.0f, 14.0f, 310.0f),
       "line-v.tga"},
      {"AnyOtherIsVertical", 5, CRect(0.0f, 0.0f, 9.0f, 50.0f), CRect(0.0f, 0.0f, 4.0f, 50.0f), "line-v.tga"},
  };
  ControlWorld world;
  world.LoadStandardThemes();
  for (const auto& c : cases) {
    auto* line = new LineWnd();
    EXPECT_FLOAT_EQ(line->GetRect().h, 4.0f) << c.name << ": a new line is as high as it is thick";
    ASSERT_TRUE(line->CreateLine(c.rect, 0, c.direction)) << c.name;
    world.parent->AddChild(line);
    const CRect rect = line->GetRect();
    EXPECT_FLOAT_EQ(rect.w, c.expected.w) << c.name;
    EXPECT_FLOAT_EQ(rect.h, c.expected.h) << c.name;
    EXPECT_EQ(line->m_id, 0) << c.name;
    world.ClearCalls();
    world.Draw(line);
    const std::vector<DrawnQuad> quads = world.Quads();
    ASSERT_FALSE(quads.empty()) << c.name;
    EXPECT_EQ(quads[0].texture, c.texture) << c.name;
    EXPECT_FLOAT_EQ(quads[0].x1 - quads[0].x0, c.expected.w) << c.name;
    EXPECT_FLOAT_EQ(quads[0].y1 - quads[0].y0, c.expected.h) << c.name;
    // The world is shared by all cases, so each line goes before the next one is added.
    delete line;
  }
}

TEST(LineWndTest, WithoutItsPaneALineHasNoThicknessAndDrawsNothing) {
  ControlWorld world;
  // A default pane with a background is present on purpose: a line that fell back to it would draw
  // bg.tga.
  world.LoadThemes(R"(<Item name="f" barWidth="6"/>)", R"(<Item name="bg" file="bg.tga"/>)",
                   R"(<Item name="defaultWnd" frameOut="f" bgOut="bg"/>)", "");
  auto* line = new LineWnd();
  // The height 17, the id 12 and the caption must all leave no trace.
  line->Create(u"ignored", 0, CRect(0.0f, 0.0f, 300.0f, 17.0f), 12);
  world.parent->AddChild(line);
  EXPECT_EQ(line->GetThickness(), 0);
  EXPECT_FLOAT_EQ(line->GetRect().h, 0.0f);
  EXPECT_EQ(line->m_id, 0) << "the id is not used";
  EXPECT_TRUE(line->GetCaption().empty()) << "the caption is not used";
  world.ClearCalls();
  world.Draw(line);
  EXPECT_TRUE(world.Quads().empty()) << "not even the fallback pane";
}

}  // namespace
}  // namespace control_tests
