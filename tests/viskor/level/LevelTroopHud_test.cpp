// The troop labels and the troop command panel on a level with its game server: the labels
// of the player's two troops drawn over the view, a label click that selects on the server,
// and the panel's Disband, which takes the troop out of its army there.
#include <gtest/gtest.h>

#include <memory>

#include "LevelGameView.h"
#include "Server/units/GArmy.h"
#include "engine/ui/ButtonWnd.h"
#include "viskor/ui_game/GameWindows.h"
#include "viskor/ui_game/IconTable.h"
#include "viskor/ui_game/InvWnd.h"
#include "viskor/ui_game/TroopInfo.h"
#include "viskor/ui_game/TroopLabel.h"

namespace level_tests {
namespace {

// Takes the place of a message box: it returns 1 at once whatever it is given, so code that puts a
// question through it never waits for a player.
int Yes(const CStrW&, const CStrW&, int32_t) { return 1; }

class LevelTroopHud : public LevelGameView {
 protected:
  void SetUp() override {
    // The icon table comes first because the troop windows are given a bare pointer to it; it has
    // to outlive them.
    m_icons = std::make_unique<IconTable>(*m_game.GetRenderer(), &Yes);
    m_hud.CreateTroopWindows(m_icons.get(), &Yes);
    // Set before the first frame: the labels come with the first troop information.
    m_game.SetInGameWindows(&m_hud);
    LevelGameView::SetUp();
    m_game.GatherSelection();
  }
  // Undoes the setup in reverse. The game must let go of m_hud here, because the members of this
  // class are destroyed before the base destructor, which still cleans the level through m_game.
  // The windows go before the icon table whose pointer they were given.
  void TearDown() override {
    m_game.SetInGameWindows(&m_windows);
    m_hud.DestroyTroopWindows();
    m_icons.reset();
  }

  // Troop() dereferences what it finds, so the name must still exist; a test that removes a troop
  // has to keep its id beforehand.
  int32_t IdOf(const char* name) const { return Troop(name).m_ObjID; }
  // The frame's step of the program: the level, then the labels and the panel.
  void HudFrames(int count) {
    for (int i = 0; i < count; ++i) {
      Frame();
      m_game.GatherSelection();
    }
  }
  // Draws the windows alone on an opaque black ground, without the scene, and returns the picture.
  // Drawing to the device is off by default in this fixture, so it is switched on until the
  // function returns. The game time does not advance, so two calls in a row differ by what was
  // done to the windows in between. If the scene cannot begin, the image is empty.
  testing_support::TestImage Interface() {
    const PicturesDrawn drawn;
    IRenderer& renderer = *m_game.GetRenderer();
    if (!renderer.BeginScene()) return {};
    renderer.ClearViewport(static_cast<rend::ClearFlags>(rend::CLEAR_TARGET | rend::CLEAR_ZBUFFER), 0xFF000000u);
    m_game.DrawAll();
    // Read before presenting, since a back buffer need not keep its contents afterwards.
    testing_support::TestImage image = testing_support::ReadBackBuffer(renderer);
    renderer.EndScene();
    renderer.PresentScene();
    return image;
  }

  std::unique_ptr<IconTable> m_icons;
  GameWindows m_hud{m_game};
};

TEST_F(LevelTroopHud, TheOwnTroopsHaveLabelsInTheGridThatShowOverTheView) {
  TroopLabel* left = m_hud.FindTroopLabel(IdOf("Left"));
  TroopLabel* right = m_hud.FindTroopLabel(IdOf("Right"));
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(m_hud.FindTroopLabel(IdOf("Foe")), nullptr) << "the enemy's troop";
  // The lower object id takes the first cell. On the 1024 by 768 layout that is x = 807, y = 698,
  // and the second cell lies 57 to its left, at x = 750.
  TroopLabel* first = IdOf("Left") < IdOf("Right") ? left : right;
  TroopLabel* second = first == left ? right : left;
  EXPECT_FLOAT_EQ(first->m_rect.x, 1024.0f - 160.0f - 51.0f - 6.0f);
  EXPECT_FLOAT_EQ(second->m_rect.x, first->m_rect.x - 57.0f);
  EXPECT_FLOAT_EQ(first->m_rect.y, 768.0f - 6.0f - 64.0f);

  const testing_support::TestImage with = Interface();
  ASSERT_GT(with.width, 0u);
  m_game.HideGameWnd(left);
  m_game.HideGameWnd(right);
  const testing_support::TestImage without = Interface();
  ASSERT_EQ(with.width, without.width);
  // The labels' cells, in pixels of the back buffer.
  const float sx = static_cast<float>(with.width) / 1024.0f, sy = static_cast<float>(with.height) / 768.0f;
  int differing = 0;
  for (const TroopLabel* label : {left, right}) {
    const CRect& r = label->m_rect;
    for (auto y = static_cast<uint32_t>(r.y * sy); y < static_cast<uint32_t>((r.y + r.h) * sy); ++y) {
      for (auto x = static_cast<uint32_t>(r.x * sx); x < static_cast<uint32_t>((r.x + r.w) * sx); ++x) {
        // The comparison counts as 0 or 1, so the sum is the number of changed pixels inside the
        // two cells.
        differing += with.At(x, y) != without.At(x, y);
      }
    }
  }
  EXPECT_GT(differing, 1000) << "the labels drew nothing";
}

TEST_F(LevelTroopHud, ALabelClickSelectsAndDisbandTakesTheTroopOutOfItsArmy) {
  const int32_t leftId = IdOf("Left");
  GArmy* army = RT_DYNCAST(Objects().GetEntityByObjName(CStr("Wardens")), GArmy);
  ASSERT_NE(army, nullptr);
  const size_t troops = army->GetTroops().size();
  m_hud.FindTroopLabel(leftId)->OnLButton(1, CVector2(10.0f, 10.0f));
  // The first frame's server tick takes the click's command; its report reaches the client at the
  // start of the second.
  HudFrames(2);
  ASSERT_TRUE(Selected(Troop("Left")));
  EXPECT_FALSE(Selected(Troop("Right")));
  TroopInfo& panel = *m_hud.GetTroopPanel();
  ASSERT_EQ(panel.GetTroopId(), leftId);
  EXPECT_FALSE(panel.FindChildByName(CStr("Disband"))->HasStyle(WND_DISABLED));

  panel.OnCommand(nullptr, TroopInfo::CMD_DISBAND, TroopInfo::CMD_DISBAND);
  HudFrames(3);
  // Looked up directly, because Troop() would dereference the null expected here.
  EXPECT_EQ(Objects().GetEntityByObjName(CStr("Left")), nullptr) << "the troop is gone from the game";
  EXPECT_EQ(army->GetTroops().size(), troops - 1);
  EXPECT_NE(Objects().GetEntityByObjName(CStr("Right")), nullptr);
  EXPECT_EQ(m_hud.FindTroopLabel(leftId), nullptr) << "its label went with it";
  EXPECT_EQ(panel.GetTroopId(), -1);
}

TEST_F(LevelTroopHud, ALifeDropFlashesTheLabelForTwoHundredMilliseconds) {
  TroopLabel& label = *m_hud.FindTroopLabel(IdOf("Left"));
  Interface();
  EXPECT_EQ(label.m_HarmStart, 0u);
  // The troop had more life at the last draw than it has now.
  label.m_LastLife = label.GetTroop()->lifeValue + 10;
  // This draw notices the drop and stamps the start of the flash with the game time.
  Interface();
  const uint32_t start = label.m_HarmStart;
  ASSERT_NE(start, 0u);
  int frames = 0;
  // Each pass advances 50 ms, so the flash is seen at 0, 50, 100 and 150 ms and is over at 200:
  // four passes. The limit of 20 ends the loop if the flash never does.
  while (label.HarmFlashing(g_Kernel->GetTimer()->GetTime()) && frames < 20) {
    HudFrames(1);
    Interface();
    ++frames;
  }
  EXPECT_EQ(frames, static_cast<int>(200 / kStepMs));
  EXPECT_EQ(label.m_HarmStart, 0u) << "the flash is over";
}

TEST_F(LevelTroopHud, AFullTroopLargerThanItsLifeStatesDrawsItsMarks) {
  // The life states of sixteen units fill the packet's word; the others have none.
  CTroopInfoPacket info;
  info.hdr.Command = SRV_CMD_TROOPINFO;
  info.hdr.ObjID = IdOf("Left");
  info.ModelNum = Troop("Left").m_ModelNum;
  info.Belong = m_LocalBelong;
  info.FullAmount = 40;
  // Handed straight to the client, so the server's troop keeps its three swordsmen. No frame runs
  // before the draw, so no newer report can replace the 40.
  m_game.DispatchServerPacket(&info.hdr, sizeof info);
  ASSERT_EQ(m_hud.FindTroopLabel(IdOf("Left"))->GetTroop()->maxUnits, 40);
  EXPECT_GT(Interface().width, 0u);
}

TEST_F(LevelTroopHud, HoldingTheOrderModifierTurnsMoveAndStopIntoAttackMoveAndHold) {
  const auto* move = RT_DYNCAST(m_hud.GetTroopPanel()->FindChildByName(CStr("Move")), ButtonWnd);
  const auto* stop = RT_DYNCAST(m_hud.GetTroopPanel()->FindChildByName(CStr("Stop")), ButtonWnd);
  ASSERT_TRUE(move && stop);
  const auto icon = [this](const char* name) { return m_icons->GetTexture(CStr(name), 0); };
  // Without this, a missing icon could pass the next check, with both sides an invalid handle.
  EXPECT_NE(icon("DoMove"), rend::INVALID_HANDLE);
  EXPECT_EQ(move->m_images[ButtonWnd::IMAGE_NORMAL], icon("DoMove"));
  EXPECT_EQ(stop->m_images[ButtonWnd::IMAGE_NORMAL], icon("DoStop"));
  m_game.SetImpulseState(11, 1, 0, 0);
  // The panel changes its images in this call, so no frame is needed in between.
  m_game.GatherSelection();
  EXPECT_EQ(move->m_images[ButtonWnd::IMAGE_NORMAL], icon("DoAttackMove"));
  EXPECT_EQ(stop->m_images[ButtonWnd::IMAGE_NORMAL], icon("DoHold"));
  m_game.ClearImpulse(11);
}

TEST_F(LevelTroopHud, TheInventoryClosesOnTabForTheNextTroopAndOnEscape) {
  const TroopState& left = m_game.GetMirrors().Troops().at(IdOf("Left"));
  m_hud.ShowInventoryTroop(&left);
  ASSERT_EQ(m_hud.GetInventory()->GetTroopId(), IdOf("Left"));
  struct Case {
    uint16_t code;
    uint32_t scan;
    int32_t result;
  };
  const Case cases[] = {{Wnd::KEY_TAB, 0x0f, InvWnd::RESULT_NEXT}, {Wnd::KEY_ESCAPE, 0x01, InvWnd::RESULT_CLOSED},
                        {'I', 0x17, InvWnd::RESULT_CLOSED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scan);
    // The character code sits in the low bits and the scan code in the top byte: 'I' with 0x17
    // gives 0x17000049. The key is queued first so that RunInventory finds it waiting.
    m_game.PostEvent(AE_KEYDOWN, static_cast<int32_t>(c.code | c.scan << 24), 0, 0, 0);
    EXPECT_EQ(m_hud.RunInventory(), c.result);
  }
}

}  // namespace
}  // namespace level_tests
