// The order direction marker in the client's game view, through the in-game windows: a drag
// with the order button held gives the move order its direction; a click without a drag
// leaves the direction unmeasured.
#include <gtest/gtest.h>

#include <cmath>

#include "viskor/client/GameViewTest.h"
#include "viskor/ui_game/GameWindows.h"

namespace client_tests {
namespace {

class DirectionOrderTest : public GameViewTest {
 protected:
  DirectionOrderTest() {
    m_windows.MakePlayerPanels(nullptr);
    m_game.SetInGameWindows(&m_windows);
    SelectedTroops = {101};
  }
  ~DirectionOrderTest() override { m_game.SetInGameWindows(nullptr); }

  GameWindows m_windows{m_game};
};

TEST_F(DirectionOrderTest, ReleasingADragSendsTheMoveWithItsDirection) {
  Right(700, 800, true);
  MoveTo(760, 800);
  Right(760, 800, false);
  const std::vector<SentCommand> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_MOVETO);
  EXPECT_NEAR(sent[0].Point[0], 700.0f, 1e-2f) << "the order goes where the drag began";
  EXPECT_NEAR(sent[0].Point[1], 800.0f, 1e-2f);
  EXPECT_GT(sent[0].Vector[0], 2.0f * std::fabs(sent[0].Vector[1])) << "mostly to the right";
  EXPECT_FLOAT_EQ(sent[0].Vector[2], 0.0f);
}

TEST_F(DirectionOrderTest, AClickWithoutADragLeavesTheDirectionUnmeasured) {
  RightClick(700, 800);
  const std::vector<SentCommand> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_MOVETO);
  for (float component : sent[0].Vector) EXPECT_FLOAT_EQ(component, -1.0f);
}

}  // namespace
}  // namespace client_tests
