/*
 * Exercises selection, scrolling, input, drawing and removal of lines in a list box. Fixed line
 * sizes make the results easy to work out: a 200 high view shows ten 20 high lines, so twenty
 * lines are 400 high and scroll by at most 200. Keys, the wheel and SetSelected move the selection
 * and may scroll the view with it, while a click picks a line from the pointer and the current
 * scroll position. The scroll bar's position is therefore the state that most of the expected
 * coordinates depend on.
 */
#include "engine/ui/StringsListBoxWnd.h"

#include <gtest/gtest.h>

#include <string>

#include "ControlTestWorld.h"
#include "engine/ui/ScrollWnd.h"
#include "support/EngineTest.h"

namespace control_tests {
namespace {

// A list whose lines are 100 wide and 20 high, and which remembers where it drew them.
class FixedLineList final : public StringsListBoxWnd {
 public:
  int MeasureLine(int32_t, CRect& rect) override {
    rect = CRect(100.0f, 20.0f);
    return 1;
  }
  // Records the call and draws nothing, so the quads left in the renderer come from the list
  // itself and not from its lines.
  int DrawLine(int32_t index, const CVector2& position, const DrawContext&) override {
    drawn.push_back({index, position});
    return 1;
  }
  struct Drawn {
    int32_t index;
    CVector2 position;
  };
  std::vector<Drawn> drawn;
};

class ListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { world.LoadStandardThemes(); }

  // A list 200 by 200 at (100, 100) with count lines.
  FixedLineList* AddList(int count) {
    auto* list = world.Add(new FixedLineList(), u"", 0, CRect(100.0f, 100.0f, 300.0f, 300.0f), 11);
    // The text of a line is its index, which lets a test tell which lines remain after a removal.
    for (int i = 0; i < count; ++i) list->AddLine(CStrW(i));
    // Done once the lines are in, because the tests read the bar's range and position straight
    // away.
    list->UpdateScrollBars();
    return list;
  }

  ControlWorld world;
};

TEST_F(ListBoxTest, CreatesAVerticalBarAlongItsRightEdge) {
  FixedLineList* list = AddList(5);
  EXPECT_EQ(list->m_style, static_cast<uint32_t>(WND_VISIBLE | WND_NOBACKGROUND | WND_TAKEFOCUS | WND_TABSTOP));
  EXPECT_EQ(list->m_font, 1);
  ASSERT_NE(list->m_vScroll, nullptr);
  EXPECT_TRUE(list->m_vScroll->IsVertical());
  CRect bar = list->m_vScroll->GetRect();
  // Relative to the list, not the screen: 200 - 20 = 180.
  EXPECT_FLOAT_EQ(bar.x, 180.0f);
  EXPECT_FLOAT_EQ(bar.w, 20.0f);
  EXPECT_FLOAT_EQ(bar.h, 200.0f);
  EXPECT_TRUE(list->m_vScroll->HasStyle(WND_DISABLED)) << "five lines fit";

  // The width becomes 300, so the bar moves to 300 - 20 = 280. Five lines need 100 and the view is
  // 50 high, which leaves a range of 50.
  list->SetRect(CRect(100.0f, 100.0f, 400.0f, 150.0f));
  bar = list->m_vScroll->GetRect();
  EXPECT_FLOAT_EQ(bar.x, 280.0f);
  EXPECT_FLOAT_EQ(bar.h, 50.0f);
  list->UpdateScrollBars();
  EXPECT_FALSE(list->m_vScroll->HasStyle(WND_DISABLED)) << "a 50 high list cannot show 100";
  EXPECT_EQ(list->m_vScroll->GetRange(), 50);

  list->Create(u"", 0, CRect(100.0f, 100.0f, 300.0f, 300.0f), 11);
  int bars = 0;
  for (Wnd* child = list->GetFirstChildWnd(); child; child = child->GetNextWnd()) ++bars;
  EXPECT_EQ(bars, 1) << "creating again keeps the one bar";
}

TEST_F(ListBoxTest, SelectingALineOutsideTheMiddleHalfRecentresIt) {
  const struct {
    int32_t line;
    int32_t scrolled;
  } cases[] = {{9, 80}, {5, 0}, {2, 0}, {7, 0}, {8, 60}, {19, 200}};
  for (const auto& c : cases) {
    FixedLineList* list = AddList(20);
    list->SetSelected(c.line);
    EXPECT_EQ(list->GetSelected(), c.line);
    EXPECT_EQ(list->m_vScroll->GetPosition(), c.scrolled) << c.line;
    delete list;
  }
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndKeepItInTheMiddleHalf) {
  FixedLineList* list = AddList(20);
  EXPECT_EQ(list->NavigateKey(StringsListBoxWnd::KEY_UP, true), 1);
  EXPECT_EQ(list->GetSelected(), 0) << "Up on the first line";
  for (int32_t expected = 1; expected < 20; ++expected) {
    EXPECT_EQ(list->NavigateKey(StringsListBoxWnd::KEY_DOWN, true), 1);
    EXPECT_EQ(list->NavigateKey(StringsListBoxWnd::KEY_DOWN, false), 1) << "a release changes nothing";
    ASSERT_EQ(list->GetSelected(), expected);
    const int32_t offset = list->m_vScroll->GetPosition();
    const int32_t top = 20 * expected - offset;
    if (offset > 0 && offset < list->m_vScroll->GetRange()) {
      EXPECT_GE(top + 20, 50) << expected;
      EXPECT_LE(top, 150) << expected;
    }
    EXPECT_GE(top, 0) << expected;
    EXPECT_LE(top + 20, 200) << expected;
  }
  list->NavigateKey(StringsListBoxWnd::KEY_DOWN, true);
  EXPECT_EQ(list->GetSelected(), 19) << "Down on the last line";
  // 0 tells the caller that the key was not used. A navigation key returns 1 even when the
  // selection cannot move.
  EXPECT_EQ(list->NavigateKey('a', true), 0);
  // The modifier travels in the same 16 bits as the key, so it has to be masked off before the key
  // is compared.
  EXPECT_EQ(list->NavigateKey(static_cast<uint16_t>(StringsListBoxWnd::KEY_UP | KEYMOD_LSHIFT), true), 1);
  EXPECT_EQ(list->GetSelected(), 18);
  EXPECT_TRUE(world.TakeCommands().empty()) << "navigation is not reported";

  // With no lines the selection still reads 0, so that index does not prove that a line exists.
  FixedLineList* empty = AddList(0);
  EXPECT_EQ(empty->NavigateKey(StringsListBoxWnd::KEY_DOWN, true), 1);
  EXPECT_EQ(empty->GetSelected(), 0);
}

TEST_F(ListBoxTest, TheWheelMovesOneLinePerEventWhateverItsSize) {
  FixedLineList* list = AddList(20);
  world.MoveTo(150.0f, 150.0f);
  // Three notches in one event still move one line.
  EXPECT_EQ(world.Wheel(150.0f, 150.0f, -3 * 120), 1);
  EXPECT_EQ(list->GetSelected(), 1);
  world.Wheel(150.0f, 150.0f, -120);
  world.Wheel(150.0f, 150.0f, 120);
  world.Wheel(150.0f, 150.0f, 120);
  world.Wheel(150.0f, 150.0f, 120);
  EXPECT_EQ(list->GetSelected(), 0);

  FixedLineList* empty = AddList(0);
  // This list covers the same rectangle as the first, so the handler is called directly and does
  // not depend on which one the pointer would hit.
  EXPECT_EQ(empty->OnMouseWheel(-120, CVector2(5.0f, 5.0f)), 1);
  EXPECT_EQ(empty->GetSelected(), 0);
}

TEST_F(ListBoxTest, AClickSelectsTheLineUnderItAndTheReleaseAlwaysReports) {
  FixedLineList* list = AddList(20);
  world.MoveTo(150.0f, 145.0f);
  world.Press(150.0f, 145.0f);
  EXPECT_EQ(list->GetSelected(), 2);
  world.Release(150.0f, 145.0f);
  std::vector<ReceivedCommand> commands = world.TakeCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].sender, list);
  EXPECT_EQ(commands[0].id, 11);

  list->m_vScroll->SetPosition(80);
  world.Press(150.0f, 145.0f);
  EXPECT_EQ(list->GetSelected(), 6) << "the line under the pointer in the scrolled view";
  world.Release(150.0f, 145.0f);
  EXPECT_EQ(world.TakeCommands().size(), 1u);

  // Right of the highlight (the client width ends at 179) is no line: the selection stays.
  world.MoveTo(279.5f, 105.0f);
  world.Press(279.5f, 105.0f);
  EXPECT_EQ(list->GetSelected(), 6);

  // A release that no press on a line preceded still reports.
  world.Release(279.5f, 105.0f);
  EXPECT_EQ(world.TakeCommands().size(), 1u);
}

TEST_F(ListBoxTest, DrawsTheLinesScrolledWithTheSelectionHighlighted) {
  FixedLineList* list = AddList(20);
  list->SetSelected(9);
  world.ClearCalls();
  world.Draw(list);
  std::vector<DrawnQuad> quads = world.Quads();
  ASSERT_EQ(quads.size(), 1u) << "the highlight; the lines draw themselves";
  EXPECT_FLOAT_EQ(quads[0].x0, 100.0f);
  EXPECT_FLOAT_EQ(quads[0].x1, 100.0f + 179.0f);
  EXPECT_FLOAT_EQ(quads[0].y0, 100.0f + 180.0f - 80.0f);
  EXPECT_FLOAT_EQ(quads[0].y1, 100.0f + 200.0f - 80.0f);
  EXPECT_EQ(quads[0].colour, GetGfxServer()->GetColor(GfxServer::CLR_SELECTED));
  ASSERT_EQ(list->drawn.size(), 20u);
  EXPECT_FLOAT_EQ(list->drawn[9].position.y, 100.0f);
  EXPECT_FLOAT_EQ(list->drawn[0].position.y, -80.0f);

  list->m_options = StringsListBoxWnd::LIST_NO_HIGHLIGHT;
  world.ClearCalls();
  world.Draw(list);
  EXPECT_TRUE(world.Quads().empty());
}

TEST_F(ListBoxTest, RemovingLinesKeepsPositionsAndTheSelectionValid) {
  FixedLineList* list = AddList(3);
  list->RemoveLine(2);
  EXPECT_EQ(list->GetLineCount(), 2);
  EXPECT_EQ(list->GetSelected(), 1) << "removing the last line selects the new last one";

  list->AddLine(u"c");
  // The lines are now "1" and "c". The selection keeps its index, 1, and so refers to "c".
  list->RemoveLine(0);
  list->UpdateScrollBars();
  EXPECT_EQ(std::u16string(list->m_lines[0].text.c_str()), u"1");
  EXPECT_FLOAT_EQ(list->m_lines[0].position.y, 0.0f) << "later lines are placed again";
  EXPECT_FLOAT_EQ(list->m_lines[1].position.y, 20.0f);
  EXPECT_EQ(list->GetSelected(), 1);
  EXPECT_EQ(list->CompareLines(0, 1) < 0, true) << "\"1\" before \"c\"";
  EXPECT_EQ(list->CompareLines(1, 0) > 0, true);

  list->RemoveLine(0);
  EXPECT_EQ(list->GetSelected(), 0) << "the selection never points past the end";

  // Captures the asserts that a bad index raises, so the test can go on, see the 0 returned and
  // count one assert per call.
  testing_support::AssertCapture asserts;
  EXPECT_EQ(list->RemoveLine(5), 0);
  EXPECT_EQ(list->RemoveLine(-1), 0);
  EXPECT_EQ(asserts.Expressions().size(), 2u);
  EXPECT_EQ(list->GetLineCount(), 1);
  list->RemoveLine(0);
  EXPECT_EQ(list->GetLineCount(), 0);
  EXPECT_EQ(list->m_vScroll->GetRange(), 0);
}

}  // namespace
}  // namespace control_tests
