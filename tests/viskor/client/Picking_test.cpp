// Picking, selection and orders with injected mouse input through the default bindings: what
// the view posts to the server for clicks, drags and right clicks, and the command states.
#include <gtest/gtest.h>

#include <set>

#include "GameViewTest.h"
#include "platform/input/ScanCodes.h"

namespace client_tests {
namespace {

// Units 11 and 12 of troops 101 and 102 stand close together, and enemy unit 21 stands far from
// both. A pixel of the view hits the ground at the same world x and y, so the tests give one pair
// of numbers for the mouse and for the unit.
class PickingTest : public GameViewTest {
 protected:
  PickingTest() {
    m_scene.AddUnit(11, 500.0f, 500.0f, kOwn, false, 101);
    m_scene.AddUnit(12, 540.0f, 520.0f, kOwn, false, 102);
    m_scene.AddUnit(21, 1500.0f, 1500.0f, kEnemy, true, 201);
  }
};

TEST_F(PickingTest, RightClickOnTheGroundOrdersAMoveToTheHitPoint) {
  RightClick(700, 800);
  const std::vector<SentCommand> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_MOVETO);
  // No troop is followed here, so the order carries -1. With a followed troop its id stands in
  // this place.
  EXPECT_EQ(sent[0].Param1, -1);
  EXPECT_EQ(sent[0].Param2, -1);
  EXPECT_NEAR(sent[0].Point[0], 700.0f, 1e-2f);
  EXPECT_NEAR(sent[0].Point[1], 800.0f, 1e-2f);
  EXPECT_FLOAT_EQ(sent[0].Point[2], 0.0f);
  EXPECT_FLOAT_EQ(sent[0].Vector[2], -1.0f);
}

TEST_F(PickingTest, ShiftTurnsTheRightClickIntoAnAttackMove) {
  Key(plat::DIK_LSHIFT, true);
  // The mouse move makes the view look at the held key, which sets the state and the attack
  // cursor, 9, before the click.
  MoveTo(700, 700);
  EXPECT_EQ(CommandState, CS_SHIFT);
  EXPECT_EQ(m_CursorKind, 9);
  RightClick(700, 800);
  const std::vector<SentCommand> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_ATTACKMOVE);
}

TEST_F(PickingTest, RightClickOnAnEnemyAttacksItAndOnAnOwnUnitMovesBehindIt) {
  RightClick(1500, 1500);
  std::vector<SentCommand> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_ATTACKUNIT);
  // Orders name the unit that was hit, 21, and not its troop, 201.
  EXPECT_EQ(sent[0].Param1, 21);
  RightClick(500, 500);
  sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_MOVETO);
}

TEST_F(PickingTest, ADragOfEightPixelsOrMoreSelectsOwnTroopsOnly) {
  // The enemy stands between the two own units, so the rectangle covers it and has to leave it
  // out.
  m_scene.AddUnit(22, 520.0f, 510.0f, kEnemy, true);
  Drag(480, 480, 560, 560);
  const std::vector<SentCommand> sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_SELECTUNIT);
  EXPECT_EQ(sent[1].Command, CNT_CMD_ADDSELECTUNIT);
  // The first command replaces the selection and the second adds to it. Which unit comes first is
  // left open, so the ids are compared as a set.
  EXPECT_EQ((std::set<int32_t>{sent[0].Param1, sent[1].Param1}), (std::set<int32_t>{11, 12}));
}

TEST_F(PickingTest, EightPixelsIsARectangleAndSevenAClick) {
  // Only an enemy inside: the rectangle posts nothing, the click (own units only) deselects.
  m_scene.AddUnit(23, 1004.0f, 1000.0f, kEnemy, true);
  // 1008 - 1000 = 8 pixels along x are enough, even with no height at all. The next drag covers
  // 1008 - 1001 = 7 and counts as a click.
  Drag(1000, 1000, 1008, 1000);
  EXPECT_TRUE(Sent().empty());
  Drag(1001, 1000, 1008, 1000);
  const std::vector<SentCommand> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_DESELECTUNIT);
}

TEST_F(PickingTest, AClickSelectsTheOwnUnitUnderTheCursorAndShiftAddsIt) {
  Click(500, 500);
  std::vector<SentCommand> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_SELECTUNIT);
  EXPECT_EQ(sent[0].Param1, 11);
  // Shift first gives the attack cursor; a click then goes on as in CS_NONE.
  Key(plat::DIK_LSHIFT, true);
  // Without a mouse move, this update is what lets the held Shift take effect before the click.
  m_game.UpdateCommandCursor(0.01f);
  Click(540, 520);
  sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_ADDSELECTUNIT);
}

TEST_F(PickingTest, AClickOnEmptyGroundDeselectsEvenWithShiftAndOnAnEnemyAsWell) {
  for (const auto& at : {std::pair{900, 900}, std::pair{1500, 1500}}) {
    Click(at.first, at.second);
    const std::vector<SentCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Command, CNT_CMD_DESELECTUNIT);
  }
  Key(plat::DIK_LSHIFT, true);
  m_game.UpdateCommandCursor(0.01f);
  // With Shift held, a left click on the ground still deselects and sends no attack move; that
  // belongs to the right button.
  Click(900, 900);
  const std::vector<SentCommand> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_DESELECTUNIT);
}

TEST_F(PickingTest, ForcedAttackWaitsForAUnitAndTheRightButtonCancelsAiming) {
  CommandState = CS_ATTACK;
  Click(900, 900);
  // A click that hits no unit posts nothing and leaves the aiming on, so the player can try again.
  EXPECT_EQ(CommandState, CS_ATTACK);
  EXPECT_TRUE(Sent().empty());
  Click(500, 500);
  const std::vector<SentCommand> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_FORCEATTACKUNIT);
  // A forced attack accepts the player's own unit, which a plain right click would not attack.
  EXPECT_EQ(sent[0].Param1, 11);
  EXPECT_EQ(CommandState, CS_NONE);
  CommandState = CS_MOVE;
  // While aiming, the right button ends the aiming and gives no move order of its own.
  RightClick(900, 900);
  EXPECT_EQ(CommandState, CS_NONE);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(PickingTest, MoveStateSendsTheMoveOnTheLeftButtonsRelease) {
  CommandState = CS_MOVE;
  m_FollowedTroop = 101;
  Left(800, 900, true);
  // The press alone must not post, or the order would go out twice with the release.
  EXPECT_TRUE(Sent().empty());
  Left(800, 900, false);
  const std::vector<SentCommand> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_MOVETO);
  EXPECT_EQ(sent[0].Param1, 101);
  EXPECT_NEAR(sent[0].Point[0], 800.0f, 1e-2f);
  EXPECT_EQ(CommandState, CS_NONE);
}

TEST_F(PickingTest, OneTraceForEachMouseMove) {
  MoveTo(600, 600);
  MoveTo(610, 600);
  // Two moves cost two traces, so the hover point has to come from the same trace as the rest of
  // the hover.
  EXPECT_EQ(m_scene.m_traces, 2);
  EXPECT_NEAR(m_game.GetViewState().hoverPoint.x, 610.0f, 1e-2f);
}

TEST_F(PickingTest, AHoverOnAnEnemyShowsTheAttackCursorOnlyWithTroopsSelected) {
  m_scene.AddUnit(24, 900.0f, 600.0f, kEnemy, true);
  MoveTo(900, 600);
  EXPECT_EQ(m_CursorKind, 0);
  SelectedTroops = {101};
  // The mouse goes to the same pixel again, because the cursor is worked out anew on a move and
  // not when the selection changes.
  MoveTo(900, 600);
  EXPECT_EQ(m_CursorKind, 9);
}

TEST_F(PickingTest, ScreenEdgesScrollWithTheVerticalRuleLast) {
  // In the corner both axes scroll at once, but there is one cursor, and the vertical rule has the
  // last word on it.
  MoveTo(1, 1);
  EXPECT_EQ(m_CursorKind, 1);
  EXPECT_FLOAT_EQ(m_game.GetCamera().edge[0], -200.0f);
  EXPECT_FLOAT_EQ(m_game.GetCamera().edge[1], 200.0f);
  MoveTo(1023, 500);
  EXPECT_EQ(m_CursorKind, 4);
  EXPECT_FLOAT_EQ(m_game.GetCamera().edge[1], 0.0f);
  // One pixel in from the right edge the scrolling stops: x 1023 scrolls and 1022 does not.
  MoveTo(1022, 766);
  EXPECT_FLOAT_EQ(m_game.GetCamera().edge[0], 0.0f);
  EXPECT_FLOAT_EQ(m_game.GetCamera().edge[1], 0.0f);
}

TEST_F(PickingTest, AQuickSpellArmsAtFullChargeOnly) {
  m_data.models = {{7, "Fireball"}, {8, "Lightning"}};
  auto player = Record<CPlayerInfoPacket>(SRV_CMD_PLAYERINFO);
  player.PlayerNum = kOwn;
  // -1 marks an empty slot, so that the two set below are the only ones filled.
  for (int16_t& spell : player.QuickSpells) spell = -1;
  player.QuickSpells[0] = 7;
  player.QuickSpells[1] = 8;
  FromServer(player);
  auto charge = Record<CPlayerChargePacket>(SRV_CMD_PLAYERCHARGE);
  // Slot 0 is one short of the full charge of 100 and slot 1 has it, so F5 does nothing and the
  // next key arms spell 8.
  charge.QuickCharge[0] = 99;
  charge.QuickCharge[1] = 100;
  FromServer(charge);
  Key(plat::DIK_F5, true);
  Key(plat::DIK_F5, false);
  EXPECT_EQ(CommandState, CS_NONE);
  Key(plat::DIK_F5 + 1u, true);
  EXPECT_EQ(CommandState, CS_SPELL);
  EXPECT_EQ(m_SpellId, 8);
  EXPECT_EQ(m_SpellType, 0);
  m_game.UpdateCommandCursor(0.01f);
  EXPECT_EQ(m_CursorKind, 6);
  // A spell the model table does not know casts nothing, and the aiming ends.
  Click(600, 600);
  EXPECT_EQ(CommandState, CS_NONE);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(PickingTest, AClickOrderFlashesTheCursorForAQuarterSecond) {
  Click(900, 900);
  m_game.UpdateCommandCursor(0.1f);
  EXPECT_EQ(m_CursorKind, 8);
  m_game.UpdateCommandCursor(0.1f);
  m_game.UpdateCommandCursor(0.1f);
  EXPECT_EQ(m_CursorKind, 8);
  // The third update still shows the flash, as the steps before it add up to 0.2 s. By the fourth
  // it is 0.3 s, past the quarter second.
  m_game.UpdateCommandCursor(0.1f);
  EXPECT_EQ(m_CursorKind, 0);
}

// Two own troops with labels, 102 being the stronger with 80 against 30. There is no troop 103.
class GroupsTest : public GameViewTest {
 protected:
  GroupsTest() {
    OwnTroop(101, 500.0f, 500.0f, 30);
    OwnTroop(102, 1500.0f, 1200.0f, 80);
  }
};

TEST_F(GroupsTest, AStoredGroupIsRecalledAndADoublePressCentresOnItsStrongestTroop) {
  SelectedTroops = {101, 102, 103};
  Key(plat::DIK_LCONTROL, true);
  // Control and the digit store the selection as a group; the digit alone, pressed further down,
  // recalls it.
  Key(plat::DIK_1 + 2u, true);
  Key(plat::DIK_1 + 2u, false);
  Key(plat::DIK_LCONTROL, false);
  SelectedTroops.clear();
  Key(plat::DIK_1 + 2u, true);
  Key(plat::DIK_1 + 2u, false);
  const std::vector<SentCommand> sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_SELECTUNIT);
  EXPECT_EQ(sent[0].Param1, 101);
  EXPECT_EQ(sent[1].Param1, 102);
  // 103 has no label: it left the group for good.
  EXPECT_EQ(SelectedTroops, (std::vector<int32_t>{101, 102}));
  const CVector before = g_viewCamera.Position();
  // 999 ms after the last press still makes a double press, which moves the camera instead of just
  // recalling the group.
  m_now += 999;
  Key(plat::DIK_1 + 2u, true);
  EXPECT_NE(g_viewCamera.Position().x, before.x);
  const CVector centred = g_viewCamera.Position();
  m_now += 1000;
  Key(plat::DIK_1 + 2u, false);
  Key(plat::DIK_1 + 2u, true);
  EXPECT_FLOAT_EQ(g_viewCamera.Position().x, centred.x);
}

// Each press goes on to the next higher troop id, and after 102, the last, it starts again at 101.
TEST_F(GroupsTest, NextTroopWrapsInIdOrder) {
  GameMode = GS_FOLLOW;
  const int32_t expected[] = {101, 102, 101};
  for (int32_t id : expected) {
    Key(plat::DIK_TAB, true);
    Key(plat::DIK_TAB, false);
    EXPECT_EQ(m_FollowedTroop, id);
  }
}

}  // namespace
}  // namespace client_tests
