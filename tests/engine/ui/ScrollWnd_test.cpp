/*
 * Checks a scroll bar's numbers, layout, drawing and input against a simulated world that sends it
 * the pointer and records what it draws. A test makes a bar through AddBar, gives it a content
 * size, which sets the range, and then moves it by position, by drag or by arrow command. These
 * ways all act on one fraction from 0 to 1, from which the position and the thumb's place follow.
 * Themes are loaded before each test body, because the arrows' images and the drawing come from
 * the skin.
 */
#include "engine/ui/ScrollWnd.h"

#include <gtest/gtest.h>

#include "ControlTestWorld.h"
#include "engine/ui/ButtonWnd.h"
#include "engine/ui/WndStation.h"

namespace control_tests {
namespace {

class ScrollWndTest : public ::testing::Test {
 protected:
  void SetUp() override { world.LoadStandardThemes(); }

  // A created bar of the given direction at rect, as a child of the parent.
  ScrollWnd* AddBar(const CRect& rect, int32_t vertical) {
    auto* bar = new ScrollWnd();
    // The bar starts with an empty rect and gets its real one from SetRect once it has a parent,
    // so the layout checked below is the one SetRect leaves.
    bar->Create(CRect(), vertical);
    world.parent->AddChild(bar);
    bar->SetRect(rect);
    return bar;
  }

  ControlWorld world;
};

void ExpectRect(const CRect& actual, const CRect& expected, const char* what) {
  EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
  EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
  EXPECT_FLOAT_EQ(actual.w, expected.w) << what;
  EXPECT_FLOAT_EQ(actual.h, expected.h) << what;
}

// Rectangles of the table are x, y, w, h.
CRect Box(float x, float y, float w, float h) { return CRect(x, y, x + w, y + h); }

TEST_F(ScrollWndTest, GeometryFollowsTheRangeAndThePosition) {
  // For VerticalHalfway the range is 500 - 200 = 300. The track is 200 less two arrows of 20, so
  // 160, and the thumb can travel 160 - 30 = 130. Position 150 is half the range, which puts the
  // thumb at 20 + 65 = 85.
  const struct {
    const char* name;
    int32_t vertical;
    CRect rect;
    int32_t contentW;
    int32_t contentH;
    // May lie outside the range: 900 reads back as 300 and -40 as 0.
    int32_t position;
    int32_t range;
    int32_t readBack;
    CRect track;
    // With a range of 0 the thumb still follows the position asked for: 150 sends it to the end,
    // 20 + 130 = 150, though the position reads back as 0. Position 0 leaves it at 20.
    CRect thumb;
  } cases[] = {
      {"VerticalHalfway", 1, Box(0, 0, 20, 200), 0, 500, 150, 300, 150, Box(0, 20, 20, 160), Box(0, 85, 20, 30)},
      {"VerticalAtEnd", 1, Box(0, 0, 20, 200), 0, 500, 900, 300, 300, Box(0, 20, 20, 160), Box(0, 150, 20, 30)},
      {"VerticalBeforeStart", 1, Box(0, 0, 20, 200), 0, 500, -40, 300, 0, Box(0, 20, 20, 160), Box(0, 20, 20, 30)},
      {"HorizontalHalfway", 0, Box(0, 0, 200, 20), 500, 0, 150, 300, 150, Box(20, 0, 160, 20), Box(85, 0, 30, 20)},
      {"ContentFits", 1, Box(0, 0, 20, 200), 0, 200, 150, 0, 0, Box(0, 20, 20, 160), Box(0, 150, 20, 30)},
      {"NothingToScrollAtZero", 1, Box(0, 0, 20, 200), 0, 100, 0, 0, 0, Box(0, 20, 20, 160), Box(0, 20, 20, 30)},
  };
  for (const auto& c : cases) {
    ScrollWnd* bar = AddBar(c.rect, c.vertical);
    bar->SetContentSize(c.contentW, c.contentH);
    EXPECT_EQ(bar->GetThumbSize(), 30) << c.name;
    bar->SetPosition(c.position);
    EXPECT_EQ(bar->GetRange(), c.range) << c.name;
    EXPECT_EQ(bar->GetPosition(), c.readBack) << c.name;
    ExpectRect(bar->GetTrackRect(), c.track, c.name);
    ExpectRect(bar->GetThumbRect(), c.thumb, c.name);
    delete bar;
  }
}

TEST_F(ScrollWndTest, EveryWholePositionReadsBackAsSet) {
  ScrollWnd* bar = AddBar(Box(0, 0, 20, 200), 1);
  for (int32_t content : {500, 977, 4296, 100200}) {
    bar->SetContentSize(0, content);
    const int32_t range = bar->GetRange();
    // The ranges are 300, 777, 4096 and 100000. Only the last is sampled, at 14286 positions, to
    // keep the loop short.
    const int32_t step = range > 5000 ? 7 : 1;
    for (int32_t p = 0; p <= range; p += step) {
      bar->SetPosition(p);
      // Stops at the first mismatch, which would otherwise be reported for thousands of positions.
      ASSERT_EQ(bar->GetPosition(), p) << "range " << range;
    }
  }
}

TEST_F(ScrollWndTest, ContentThatFitsResetsTheBarAndLargerContentKeepsTheFraction) {
  ScrollWnd* bar = AddBar(Box(0, 0, 20, 200), 1);
  bar->SetContentSize(0, 500);
  bar->SetPosition(150);
  // The range grows from 300 to 1000 - 200 = 800 while the fraction stays at 0.5, so the position
  // moves from 150 to 400.
  bar->SetContentSize(0, 1000);
  EXPECT_EQ(bar->GetRange(), 800);
  EXPECT_EQ(bar->GetPosition(), 400) << "the fraction stays";
  bar->SetContentSize(0, 150);
  EXPECT_EQ(bar->GetRange(), 0);
  EXPECT_EQ(bar->GetPosition(), 0);
  EXPECT_FLOAT_EQ(bar->GetFraction(), 0.0f);
}

TEST_F(ScrollWndTest, VerticalBarLaysOutItsArrowsWithTheSkinImages) {
  ScrollWnd* bar = AddBar(Box(100, 100, 20, 200), 1);
  ButtonWnd* up = bar->GetDecrementButton();
  ButtonWnd* down = bar->GetIncrementButton();
  ASSERT_NE(up, nullptr);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(bar->GetFirstChildWnd(), up) << "the decrement arrow comes first";
  EXPECT_EQ(up->m_id, ScrollWnd::kDecrementId);
  EXPECT_EQ(down->m_id, ScrollWnd::kIncrementId);
  EXPECT_STREQ(up->GetClassName(), "ButtonWnd");
  EXPECT_FALSE(up->HasStyle(WND_TABSTOP | WND_TAKEFOCUS));
  EXPECT_TRUE(up->HasStyle(WND_PASSTOPARENT));
  // The arrows' rects are relative to the bar, while the quads further down are in screen
  // coordinates and include the bar's origin of 100.
  ExpectRect(up->GetRect(), Box(0, 0, 20, 20), "up");
  ExpectRect(down->GetRect(), Box(0, 180, 20, 20), "down");
  EXPECT_EQ(world.fake.FindTexture(up->m_images[ButtonWnd::IMAGE_NORMAL])->name, "up.tga");
  EXPECT_EQ(world.fake.FindTexture(up->m_images[ButtonWnd::IMAGE_PRESSED])->name, "up-down.tga");
  EXPECT_EQ(world.fake.FindTexture(down->m_images[ButtonWnd::IMAGE_NORMAL])->name, "down.tga");

  bar->SetContentSize(0, 500);
  bar->SetPosition(150);
  world.ClearCalls();
  world.Draw(bar);
  // Drawing the bar gives only the track and the thumb. The arrows are child windows and are drawn
  // by calls of their own, hence three quads here.
  world.Draw(up);
  const std::vector<DrawnQuad> quads = world.Quads();
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_EQ(quads[0].texture, "body.tga");
  EXPECT_FLOAT_EQ(quads[0].y0, 120.0f);
  EXPECT_FLOAT_EQ(quads[0].y1, 280.0f);
  EXPECT_EQ(quads[1].texture, "thumb.tga");
  // Origin 100, plus 20 for the arrow, plus half of the 130 of travel.
  EXPECT_FLOAT_EQ(quads[1].y0, 185.0f);
  EXPECT_FLOAT_EQ(quads[1].y1, 215.0f);
  EXPECT_EQ(quads[2].texture, "up.tga");

  bar->Enable(false);
  for (Wnd* wnd : {static_cast<Wnd*>(bar), static_cast<Wnd*>(up), static_cast<Wnd*>(down)}) {
    EXPECT_TRUE(wnd->HasStyle(WND_DISABLED));
  }
  world.ClearCalls();
  world.Draw(bar);
  EXPECT_EQ(world.Quads().at(0).colour, GetGfxServer()->GetColor(GfxServer::CLR_WNDDISABLE));
  bar->Enable(true);
  EXPECT_FALSE(down->HasStyle(WND_DISABLED));
}

TEST_F(ScrollWndTest, DraggingMovesTheThumbUnderThePointerUntilRelease) {
  ScrollWnd* bar = AddBar(Box(100, 100, 20, 200), 1);
  bar->SetContentSize(0, 500);
  // Grabbed below the thumb: the grab point is kept within the thumb (29 of 30).
  world.MoveTo(110.0f, 200.0f);
  world.Press(110.0f, 200.0f);
  EXPECT_EQ(world.app.GetCapture(), bar);
  // The pointer is 100 below the bar's top and the thumb starts at 20, so the grab offset of 80 is
  // cut to 29. The thumb's top goes to 71, which is 51 of 130.
  EXPECT_FLOAT_EQ(bar->GetFraction(), (100.0f - 20.0f - 29.0f) / 130.0f);
  // The last two arguments are the movement since the previous point, here 250 - 200.
  world.MoveTo(110.0f, 250.0f, 0.0f, 50.0f);
  EXPECT_FLOAT_EQ(bar->GetFraction(), (150.0f - 20.0f - 29.0f) / 130.0f);
  world.MoveTo(110.0f, 600.0f, 0.0f, 350.0f);
  EXPECT_FLOAT_EQ(bar->GetFraction(), 1.0f) << "outside the bar, still dragging";
  world.Release(110.0f, 600.0f);
  EXPECT_EQ(world.app.GetCapture(), nullptr);
  world.MoveTo(110.0f, 150.0f, 0.0f, -450.0f);
  EXPECT_FLOAT_EQ(bar->GetFraction(), 1.0f) << "released: the thumb stays";

  // A press on an arrow reaches the bar too: the thumb jumps to that end.
  world.MoveTo(110.0f, 105.0f);
  world.Press(110.0f, 105.0f);
  EXPECT_FLOAT_EQ(bar->GetFraction(), 0.0f);
  world.Release(110.0f, 105.0f);
  world.MoveTo(110.0f, 295.0f);
  world.Press(110.0f, 295.0f);
  EXPECT_FLOAT_EQ(bar->GetFraction(), 1.0f);
  world.Release(110.0f, 295.0f);
  EXPECT_TRUE(world.TakeCommands().empty()) << "the owner is never notified";
}

TEST_F(ScrollWndTest, ArrowCommandsStepByOneThumbLength) {
  ScrollWnd* bar = AddBar(Box(100, 100, 20, 200), 1);
  bar->SetContentSize(0, 500);
  world.app.SendKeyClick(bar->GetIncrementButton(), Wnd::KEY_SPACE, 0);
  world.Pump();
  // The step is the thumb's share of the track, 30 / 160, and not of the 130 of travel.
  EXPECT_FLOAT_EQ(bar->GetFraction(), 0.1875f);
  world.app.SendKeyClick(bar->GetDecrementButton(), Wnd::KEY_SPACE, 0);
  world.app.SendKeyClick(bar->GetDecrementButton(), Wnd::KEY_SPACE, 0);
  world.Pump();
  EXPECT_FLOAT_EQ(bar->GetFraction(), 0.0f) << "kept at the start";
  EXPECT_EQ(bar->OnCommand(nullptr, 999, 0), 1) << "every command is taken";
}

TEST_F(ScrollWndTest, ABarWithoutSkinOrTravelStaysStill) {
  // Height 70 less two arrows of 20 leaves a track of 30, exactly the thumb's length, so a drag
  // has no travel to divide by.
  ScrollWnd* bar = AddBar(Box(100, 100, 20, 70), 1);
  bar->SetContentSize(0, 500);
  world.MoveTo(110.0f, 140.0f);
  world.Press(110.0f, 140.0f);
  world.MoveTo(110.0f, 150.0f, 0.0f, 10.0f);
  world.Release(110.0f, 150.0f);
  EXPECT_FLOAT_EQ(bar->GetFraction(), 0.0f) << "a thumb as long as the track cannot move";
  EXPECT_EQ(bar->OnCommand(nullptr, ScrollWnd::kIncrementId, 0), 1);
  // A command still works without travel: its step is 30 / 30, the whole fraction.
  EXPECT_FLOAT_EQ(bar->GetFraction(), 1.0f);

  GetGfxServer()->ReleaseSkins();
  world.ClearCalls();
  world.Draw(bar);
  EXPECT_TRUE(world.Quads().empty());
}

}  // namespace
}  // namespace control_tests
