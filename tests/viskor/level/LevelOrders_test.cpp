// Selection and orders on a level with its game server: the commands the mouse gives through
// the bindings, and what the server does with them once its ticks have taken them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "LevelGameView.h"

namespace level_tests {
namespace {

using client_tests::SentCommand;

class LevelOrders : public LevelGameView {
 protected:
  static constexpr int32_t kAttackCursor = 9;

  void SetUp() override {
    LevelGameView::SetUp();
    // The enemy stands beyond what the own swordsmen have uncovered.
    g_Kernel->GetEngineCfg().m_FogOfWar.SetInt(0);
  }

  // A drag around the units of the troops, a little wider than their nodes' middles.
  void DragAround(const std::vector<const GTroop*>& troops) {
    int32_t left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
    for (const GTroop* troop : troops) {
      for (int32_t id : UnitIds(*troop)) {
        const auto [x, y] = PixelOfUnit(id);
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x), bottom = std::max(bottom, y);
      }
    }
    Drag(left - 30, top - 30, right + 30, bottom + 30);
  }
  static float Distance2D(const CVector& a, const CVector& b) { return std::hypot(a.x - b.x, a.y - b.y); }
};

TEST_F(LevelOrders, ARightClickOnTheGroundSendsTheMoveAndTheTroopWalksThere) {
  const GTroop& left = Troop("Left");
  const auto [ux, uy] = PixelOfUnit(UnitIds(left)[0]);
  Click(ux, uy);
  Frame();
  ASSERT_TRUE(Selected(left));
  EXPECT_FALSE(Selected(Troop("Right")));

  const auto [gx, gy] = PixelOfGround(1700.0f, 660.0f);
  RightClick(gx, gy);
  const std::vector<SentCommand> sent = Posted();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_MOVETO);
  EXPECT_EQ(sent[0].Param1, -1);
  EXPECT_EQ(sent[0].Param2, -1);
  // The pixel's ground point, within what a whole pixel covers at this distance.
  EXPECT_NEAR(sent[0].Point[0], 1700.0f, 2.0f);
  EXPECT_NEAR(sent[0].Point[1], 660.0f, 2.0f);
  EXPECT_FLOAT_EQ(sent[0].Vector[2], -1.0f);

  const CVector goal(sent[0].Point[0], sent[0].Point[1], 0.0f);
  const float start = Distance2D(ClientPos(left), goal);
  int frames = 0;
  for (; frames < 600 && Distance2D(ClientPos(left), goal) > 20.0f; ++frames) Frame();
  EXPECT_LE(Distance2D(ClientPos(left), goal), 20.0f)
      << "the troop stopped " << Distance2D(ClientPos(left), goal) << " from the goal, " << start << " at the start";
  // The other troop was not ordered.
  EXPECT_GT(Distance2D(ClientPos(Troop("Right")), goal), 150.0f);
}

TEST_F(LevelOrders, ADragOfEightPixelsOrMoreSelectsOwnTroopsOnly) {
  const GTroop& left = Troop("Left");
  const GTroop& right = Troop("Right");
  const GTroop& foe = Troop("Foe");
  DragAround({&left, &right, &foe});
  const std::vector<SentCommand> sent = Posted();
  std::set<int32_t> own;
  for (const GTroop* troop : {&left, &right}) {
    for (int32_t id : UnitIds(*troop)) own.insert(id);
  }
  ASSERT_EQ(sent.size(), own.size()) << "every own unit drawn, no enemy";
  std::set<int32_t> selected;
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].Command, i == 0 ? CNT_CMD_SELECTUNIT : CNT_CMD_ADDSELECTUNIT);
    selected.insert(sent[i].Param1);
  }
  EXPECT_EQ(selected, own);
  Frame();
  EXPECT_TRUE(Selected(left));
  EXPECT_TRUE(Selected(right));
  EXPECT_FALSE(Selected(foe));

  // Seven pixels are a click: on the ground it deselects.
  const auto [gx, gy] = PixelOfGround(1700.0f, 700.0f);
  Drag(gx, gy, gx + 7, gy);
  const std::vector<SentCommand> click = Posted();
  ASSERT_EQ(click.size(), 1u);
  EXPECT_EQ(click[0].Command, CNT_CMD_DESELECTUNIT);
  Frame();
  EXPECT_FALSE(Selected(left));
  EXPECT_FALSE(Selected(right));
}

TEST_F(LevelOrders, ARightClickOnAnEnemySendsTheAttackAndTheTroopClosesIn) {
  const GTroop& left = Troop("Left");
  const GTroop& foe = Troop("Foe");
  DragAround({&left});
  Frame();
  ASSERT_TRUE(Selected(left));
  // The enemy in the middle of the screen, away from the edges that scroll the view; the
  // server's report of the selection reaches the view meanwhile.
  LookAt(ClientPos(foe));
  Frames(2);
  const int32_t target = UnitIds(foe)[0];
  const auto [ex, ey] = PixelOfUnit(target);
  MoveTo(ex, ey);
  Frame();
  EXPECT_EQ(m_CursorKind, kAttackCursor) << "a selected troop over an enemy: the attack cursor";
  RightClick(ex, ey);
  const std::vector<SentCommand> sent = Posted();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_ATTACKUNIT);
  EXPECT_EQ(sent[0].Param1, target);

  const float start = Distance2D(ClientPos(left), ClientPos(foe));
  // Five seconds at a swordsman's walk of 20 units a second.
  Frames(100);
  EXPECT_LT(Distance2D(ClientPos(left), ClientPos(foe)), start - 60.0f) << "the troop did not go for the enemy";
}

}  // namespace
}  // namespace level_tests
