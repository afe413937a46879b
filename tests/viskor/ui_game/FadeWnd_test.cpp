// The fade overlay on a clock stepped by hand: its alpha at the start, half-way and the end of
// a fade of its own and of a cinematic one, where it stands among the station's windows, the
// mouse it holds while a fade of its own runs, and a fade counted in frames under a fixed step.
#include "viskor/ui_game/FadeWnd.h"

#include <gtest/gtest.h>

#include "StepClock.h"
#include "viskor/client/ClientTest.h"
#include "viskor/ui_game/GameWindows.h"

namespace {

using client_tests::ClientTest;
using ui_game_tests::StepClock;

class FadeWndTest : public ClientTest {
 protected:
  FadeWndTest() : m_fade(m_game, m_game.GetState(), m_game.GetConfig().cinematicFadePeriod) {}
  ~FadeWndTest() override { m_game.SetCapture(nullptr); }

  bool Attached() const { return m_game.IsDirectChild(&m_fade); }

  StepClock m_clock;
  FadeWnd m_fade;
};

struct FadeCase {
  int32_t direction;
  float start;
  float half;
  float end;
  bool attachedAtEnd;
};

TEST_F(FadeWndTest, AFadeOfItsOwnRunsFromStartToEnd) {
  // Clearing: black to clear, then the overlay goes and the mouse comes back. Darkening: it
  // stays black, in front, with the mouse held.
  const FadeCase cases[] = {{FadeWnd::kClear, 255.0f, 127.5f, 1.0f, false},
                            {FadeWnd::kDarken, 1.0f, 127.5f, 255.0f, true}};
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(c.direction);
    m_fade.Start(2.0f, c.direction);
    EXPECT_TRUE(Attached());
    EXPECT_EQ(m_game.GetFirstChildWnd(), &m_fade);
    EXPECT_EQ(m_game.GetCapture(), &m_game);
    EXPECT_EQ(m_game.m_showCursor, 0);
    EXPECT_FLOAT_EQ(m_fade.GetAlpha(), c.start);
    EXPECT_TRUE(m_fade.IsRunning());
    m_clock.Advance(1000);
    EXPECT_FLOAT_EQ(m_fade.GetAlpha(), c.half);
    EXPECT_TRUE(m_fade.IsRunning());
    m_clock.Advance(1000);
    EXPECT_FLOAT_EQ(m_fade.GetAlpha(), c.end);
    EXPECT_FALSE(m_fade.IsRunning());
    EXPECT_EQ(Attached(), c.attachedAtEnd);
    EXPECT_EQ(m_game.GetCapture(), c.attachedAtEnd ? &m_game : nullptr);
    EXPECT_EQ(m_game.m_showCursor, c.attachedAtEnd ? 0 : 1);
    m_clock.Advance(5000);
    EXPECT_FLOAT_EQ(m_fade.GetAlpha(), c.end);
  }
}

TEST_F(FadeWndTest, AnUnknownDirectionKeepsThePreviousOne) {
  m_fade.Start(2.0f, FadeWnd::kClear);
  m_fade.Start(2.0f, 5);
  m_clock.Advance(500);
  EXPECT_FLOAT_EQ(m_fade.GetAlpha(), 255.0f - 63.75f);
  // The overlay's first direction darkens.
  FadeWnd fresh(m_game, m_game.GetState(), m_game.GetConfig().cinematicFadePeriod);
  fresh.Start(2.0f, 7);
  m_clock.Advance(500);
  EXPECT_FLOAT_EQ(fresh.GetAlpha(), 63.75f);
  fresh.Hide();
}

// A period that is not a positive number ends the fade at once instead of dividing by zero.
TEST_F(FadeWndTest, AnEmptyPeriodEndsTheFadeAtOnce) {
  m_fade.Start(0.0f, FadeWnd::kDarken);
  m_clock.Advance(1);
  EXPECT_FLOAT_EQ(m_fade.GetAlpha(), 255.0f);
  EXPECT_FALSE(m_fade.IsRunning());
}

// A program stepped by a fixed time counts a fade in frames: half the period's frames make
// half the fade, however little time the wall clock has seen, and a pause stops nothing.
TEST_F(FadeWndTest, UnderAFixedStepAFadeCountsFrames) {
  m_clock.GetTimer().SetFixedStep(100);
  m_clock.Frame();
  m_fade.Start(2.0f, FadeWnd::kDarken);
  m_clock.GetTimer().m_speed = 0.0f;
  for (int frame = 0; frame < 10; ++frame) m_clock.Frame();
  m_clock.Advance(60000);
  EXPECT_FLOAT_EQ(m_fade.GetAlpha(), 127.5f);
  for (int frame = 0; frame < 10; ++frame) m_clock.Frame();
  EXPECT_FLOAT_EQ(m_fade.GetAlpha(), 255.0f);
  EXPECT_FALSE(m_fade.IsRunning());
  m_fade.Hide();
}

TEST_F(FadeWndTest, ACinematicFadeFollowsTheStageAndItsStart) {
  Wnd other;
  other.Create(CStrW(), 0, CRect(0.0f, 0.0f, 10.0f, 10.0f), 0);
  m_game.AddChild(&other);
  CVokaris::State& state = m_game.GetState();
  m_clock.Advance(3000);
  state.cinematicStageStart = static_cast<int32_t>(m_clock.Now());
  // Stage 4: back in the game, the screen clears.
  state.cinematicStage = 4;
  m_fade.Show();
  EXPECT_EQ(m_game.GetFirstChildWnd(), &m_fade);
  EXPECT_FLOAT_EQ(m_fade.GetAlpha(), 255.0f);
  m_clock.Advance(1000);
  EXPECT_FLOAT_EQ(m_fade.GetAlpha(), 127.5f);
  m_clock.Advance(1000);
  EXPECT_FLOAT_EQ(m_fade.GetAlpha(), 1.0f);
  // The client takes a cinematic overlay away itself, and the mouse is not the overlay's.
  EXPECT_TRUE(Attached());
  EXPECT_EQ(m_game.GetCapture(), nullptr);
  // Stage 0 darkens from its own start.
  state.cinematicStage = 0;
  state.cinematicStageStart = static_cast<int32_t>(m_clock.Now());
  m_clock.Advance(500);
  EXPECT_FLOAT_EQ(m_fade.GetAlpha(), 63.75f);
  m_fade.Hide();
  EXPECT_FALSE(Attached());
  m_game.RemoveChild(&other);
}

// The client's cinematic reaches the overlay through the game windows: shown in front, raised
// to the front again over a window that came later, taken away; without one nothing happens.
TEST_F(FadeWndTest, TheGameWindowsShowRaiseAndHideTheCinematicOverlay) {
  GameWindows windows(m_game);
  windows.ShowFade();
  EXPECT_FALSE(Attached());
  windows.SetFadeOverlay(&m_fade);
  windows.ShowFade();
  EXPECT_TRUE(Attached());
  EXPECT_EQ(m_game.GetFirstChildWnd(), &m_fade);
  Wnd later;
  later.Create(CStrW(), 0, CRect(0.0f, 0.0f, 10.0f, 10.0f), 0);
  m_game.AddChild(&later);
  m_game.LinkChildFirst(&later);
  ASSERT_EQ(m_game.GetFirstChildWnd(), &later);
  windows.RaiseFade();
  EXPECT_EQ(m_game.GetFirstChildWnd(), &m_fade);
  windows.HideFade();
  EXPECT_FALSE(Attached());
  m_game.RemoveChild(&later);
}

}  // namespace
