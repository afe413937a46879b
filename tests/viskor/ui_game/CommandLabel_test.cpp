// The two command labels: their places in the row as they are shown and hidden, the town-talk
// label following the near and the last town, the blink on a clock stepped by hand, and the
// clicks that do and do not act.
#include "viskor/ui_game/CommandLabel.h"

#include <gtest/gtest.h>

#include "StepClock.h"
#include "engine/ui/GfxServer.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ClientTest.h"

namespace {

using client_tests::ClientTest;
using ui_game_tests::StepClock;

// Puts a row of two labels on the test client and checks their position, mode, colour and the
// command a click sends. Both labels share the row, so showing or hiding one can move the other,
// and a shown label is also listed among the open game windows. Blinking depends on the
// hand-stepped clock and is read after a draw.
class CommandLabelTest : public ClientTest {
 protected:
  CommandLabel& Tower() { return m_row.Label(0); }
  CommandLabel& Talk() { return m_row.Label(1); }
  uint32_t DrawnColour(CommandLabel& label) {
    label.Draw(DrawContext());
    return label.GetCurrentColour();
  }

  StepClock m_clock;
  CommandLabelRow m_row{m_game, nullptr};
};

TEST_F(CommandLabelTest, ShownLabelsLineUpFromTheRightEndOfTheRow) {
  Talk().Show(true);
  EXPECT_FLOAT_EQ(Talk().m_rect.x, 672.0f);
  EXPECT_FLOAT_EQ(Talk().m_rect.y, 22.0f);
  Tower().Show(true);
  EXPECT_FLOAT_EQ(Tower().m_rect.x, 672.0f);
  // The first label takes the right end and pushes the second 52 units left, from 672 to 620;
  // hiding the first lets the second return.
  EXPECT_FLOAT_EQ(Talk().m_rect.x, 620.0f);
  Tower().Show(false);
  EXPECT_FLOAT_EQ(Talk().m_rect.x, 672.0f);
  EXPECT_FLOAT_EQ(Tower().m_rect.x, 672.0f) << "a hidden label keeps its place";
  EXPECT_EQ(m_game.GetGameWindows().Windows().size(), 1u);
}

TEST_F(CommandLabelTest, TheTownTalkLabelFollowsTheNearTownThenTheLastOne) {
  Talk().UpdateTownTalk(-1, -1, false);
  EXPECT_FALSE(Talk().IsShown());
  // The arguments are the last town, the near town and whether there is news, with -1 for no town.
  Talk().UpdateTownTalk(-1, 7, true);
  EXPECT_TRUE(Talk().IsShown());
  EXPECT_EQ(Talk().GetMode(), CommandLabel::kModeNearTown);
  EXPECT_EQ(Talk().GetTownId(), 7);
  EXPECT_TRUE(Talk().IsBlinking()) << "the near town has news";
  EXPECT_FLOAT_EQ(Talk().m_rect.x, 672.0f);

  Talk().UpdateTownTalk(7, -1, false);
  EXPECT_EQ(Talk().GetMode(), CommandLabel::kModeLastTown);
  EXPECT_EQ(Talk().GetTownId(), 7);
  EXPECT_FALSE(Talk().IsBlinking()) << "the last town never blinks";
  EXPECT_EQ(Talk().m_tipText, GetWndStation()->GetString(CStr("TalkWithLastTown")));
  Talk().SetBlink(true);
  EXPECT_FALSE(Talk().IsBlinking()) << "blinking changes only for a near town";

  Talk().UpdateTownTalk(-1, -1, false);
  EXPECT_FALSE(Talk().IsShown());
  EXPECT_TRUE(m_game.GetGameWindows().Windows().empty());
}

TEST_F(CommandLabelTest, ADeadPlayersLabelStaysAsItWas) {
  // The lock is a global, so it is put back at once. Without it, near town 7 would show the label,
  // as in the test above.
  m_DeadPlayerLock = 1;
  Talk().UpdateTownTalk(-1, 7, false);
  m_DeadPlayerLock = 0;
  EXPECT_FALSE(Talk().IsShown());
}

TEST_F(CommandLabelTest, ABlinkingLabelAlternatesEveryPeriod) {
  Tower().Show(true);
  Tower().SetBlink(true);
  m_clock.Advance(800);
  EXPECT_EQ(DrawnColour(Tower()), 0xffff0000u);
  m_clock.Advance(799);
  EXPECT_EQ(DrawnColour(Tower()), 0xffff0000u);
  // Periods last 800 ms: the label is still red at 1599 ms, turns to colour 0 at 1600 and is red
  // again at 2400.
  m_clock.Advance(1);
  EXPECT_EQ(DrawnColour(Tower()), 0u) << "schema colour 0";
  m_clock.Advance(800);
  EXPECT_EQ(DrawnColour(Tower()), 0xffff0000u);
  Tower().SetBlink(false);
  EXPECT_EQ(DrawnColour(Tower()), 0u);
}

TEST_F(CommandLabelTest, OnlyAPressOnAShownLabelActs) {
  m_game.SetDefaultBindings();
  GameMode = GS_GAME;
  EXPECT_EQ(Talk().OnLButton(1, CVector2(4, 4)), 1);
  EXPECT_EQ(m_game.Take(), "") << "hidden";
  Talk().Show(true);
  EXPECT_EQ(Talk().OnLButton(0, CVector2(4, 4)), 1);
  EXPECT_EQ(m_game.Take(), "") << "a release";
  // OnLButton returns 1 in all three cases, so only the command taken from the game tells a click
  // that acted from one that did not.
  EXPECT_EQ(Talk().OnLButton(1, CVector2(4, 4)), 1);
  EXPECT_EQ(m_game.Take(), "47+");
  EXPECT_EQ(m_game.PollImpulse(47), 0);
}

}  // namespace
