// The in-game windows over the sample level as the program plays it, each picture compared
// with the same frame without the windows: the object hint with the hint key held over an own
// troop, over the enemy's and over a chest (it tells what it may of the object under the
// mouse), and the player info panel with the command labels and the debug window.
#include <gtest/gtest.h>

#include "LevelGameView.h"
#include "support/ImageFiles.h"
#include "viskor/client/ClientMirrors.h"
#include "viskor/ui_game/CommandLabel.h"
#include "viskor/ui_game/DebugWnd.h"
#include "viskor/ui_game/ObjectHintWnd.h"
#include "viskor/ui_game/PlayerInfo.h"

namespace level_tests {
namespace {

using testing_support::TestImage;

class HudPictures : public LevelGameView {
 protected:
  void SetUp() override {
    LevelGameView::SetUp();
    m_game.SetDefaultBindings();
    // Without the debug lines the hint tells what a player sees.
    m_debugMode = g_Kernel->GetEngineCfg().m_debugMode.GetInt();
    g_Kernel->GetEngineCfg().m_debugMode.SetInt(0);
    m_hint = std::make_unique<ObjectHintWnd>(m_game, m_game.GetMirrors(), m_facts, nullptr);
  }
  void TearDown() override {
    m_hint.reset();
    m_game.m_showCursor = 1;
    g_Kernel->GetEngineCfg().m_debugMode.SetInt(m_debugMode);
  }

  // One frame of the level with the hint's pick at the pixel: the back buffer with the level
  // alone, and again once the windows are drawn over it, both before it is presented. The
  // mouse cursor is left out, so only the hint can tell the two apart.
  std::pair<TestImage, TestImage> Shots(std::pair<int32_t, int32_t> pixel, bool held) {
    m_game.SetMousePos(static_cast<float>(pixel.first), static_cast<float>(pixel.second));
    if (held) {
      m_game.SetImpulseState(ObjectHintWnd::kHintImpulse, 1, 0, 0);
    } else {
      m_game.ClearImpulse(ObjectHintWnd::kHintImpulse);
    }
    g_Kernel->GetTimer()->NewFrame();
    m_game.FrameMove();
    m_hint->Update();
    m_game.m_showCursor = 0;
    const PicturesDrawn drawn;
    IRenderer* renderer = m_game.GetRenderer();
    std::pair<TestImage, TestImage> images;
    if (!renderer->BeginScene()) return images;
    m_game.Render(true);
    images.first = ReadBack(*renderer);
    m_game.DrawAll();
    images.second = ReadBack(*renderer);
    renderer->EndScene();
    renderer->PresentScene();
    return images;
  }
  static TestImage ReadBack(IRenderer& renderer) {
    const rend::Viewport viewport = renderer.GetViewport();
    TestImage image;
    rend::TexHandle copy =
        renderer.AddTextureFromBackBuffer(static_cast<int>(viewport.Width), static_cast<int>(viewport.Height));
    if (copy < 0) return image;
    image.width = viewport.Width;
    image.height = viewport.Height;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    if (!renderer.DownloadTexImageRgba8888(image.pixels.data(), copy)) image = TestImage();
    renderer.ReleaseTexture(copy);
    return image;
  }
  // The picture with the hint and without it, over the troop's first unit.
  void ExpectHintOver(const char* troop, int32_t relation, std::size_t lines) {
    const std::pair<int32_t, int32_t> pixel = PixelOfUnit(UnitIds(Troop(troop)).front());
    const auto [level, withHint] = Shots(pixel, true);
    ASSERT_TRUE(m_hint->IsShown()) << troop;
    EXPECT_EQ(m_hint->m_Kind, ObjectHintWnd::KIND_TROOP) << troop;
    EXPECT_EQ(m_hint->m_ObjId, Troop(troop).m_ObjID) << troop;
    EXPECT_EQ(m_facts.Relation(Troop(troop).m_Belong), relation) << troop;
    EXPECT_EQ(m_hint->m_Lines.size(), lines) << troop;
    ASSERT_FALSE(withHint.pixels.empty());
    EXPECT_NE(withHint.pixels, level.pixels) << "the hint over " << troop << " is drawn";
    const auto [levelAfter, released] = Shots(pixel, false);
    EXPECT_FALSE(m_hint->IsShown());
    EXPECT_EQ(released.pixels, levelAfter.pixels) << "without the key nothing is drawn over the level";
  }

  ServerHintFacts m_facts;
  std::unique_ptr<ObjectHintWnd> m_hint;
  int32_t m_debugMode = 0;
};

// The detailed hint of an own troop: amount, lp, attack, damage and armor.
TEST_F(HudPictures, OverAnOwnTroop) { ExpectHintOver("Left", 4, 5); }

TEST_F(HudPictures, ThePlayerPanelTheCommandLabelsAndTheDebugWindowAreDrawn) {
  const std::pair<int32_t, int32_t> away(8, 760);
  const auto [bare, nothing] = Shots(away, false);
  EXPECT_EQ(nothing.pixels, bare.pixels) << "no window yet";
  PlayerInfo info(CStr(PlayerInfo::kDialogFile), m_game, nullptr);
  ClientPlayerState player;
  player.gold = 250;
  player.mana = 30;
  player.maxMana = 60;
  info.Update(player);
  const auto [level, withPanel] = Shots(away, false);
  EXPECT_NE(withPanel.pixels, level.pixels) << "the player info panel";
  m_game.HideGameWnd(&info);
  CommandLabelRow labels(m_game, nullptr);
  labels.Label(0).Show(true);
  const auto [level2, withLabel] = Shots(away, false);
  EXPECT_NE(withLabel.pixels, level2.pixels) << "the own tower's label";
  labels.Label(0).Show(false);
  DebugWnd debug(m_game, [] {
    DebugFigures figures;
    figures.trianglesPerFrame = 1234;
    return figures;
  });
  const auto [level3, hiddenDebug] = Shots(away, false);
  EXPECT_EQ(hiddenDebug.pixels, level3.pixels) << "the debug window waits to be shown";
  debug.m_style |= WND_VISIBLE;
  const auto [level4, withDebug] = Shots(away, false);
  EXPECT_NE(withDebug.pixels, level4.pixels) << "the debug window";
}

// The level's scene with a chest of gold between the mage and his troops.
class HudPicturesWithChest : public HudPictures {
 protected:
  HudPicturesWithChest() {
    std::string scene(kScene);
    const std::string end = "</Scene>";
    scene.insert(scene.rfind(end),
                 "    <object ModelName=\"Gold\" name=\"Box\" pos=\"(1850.000,640.000,0.000)\" Amount=\"25\" />\n");
    std::ofstream("data/maps/greenvale/orders.xml", std::ios::binary) << scene;
  }
};

TEST_F(HudPicturesWithChest, OverAChest) {
  const GObj& chest = *Objects().GetEntityByObjName(CStr("Box"));
  LookAt(ClientPos(chest));
  Frames(2);
  const Node* node = Client::Current()->FindNode(chest.m_ObjID);
  ASSERT_NE(node, nullptr);
  const float middle = (node->m_groupBox.min.z + node->m_groupBox.max.z) * 0.5f;
  const std::pair<int32_t, int32_t> pixel =
      Pixel(*m_game.GetRenderer(), node->m_worldPos + CVector(0.0f, 0.0f, middle));
  const auto [level, withHint] = Shots(pixel, true);
  ASSERT_TRUE(m_hint->IsShown());
  EXPECT_EQ(m_hint->m_Kind, ObjectHintWnd::KIND_CHEST);
  EXPECT_EQ(std::u16string(m_hint->m_Heading.text.c_str()).find(u"(25)") != std::u16string::npos, true)
      << "the amount after the name";
  EXPECT_NE(withHint.pixels, level.pixels);
}

TEST_F(HudPictures, OverAnEnemyTroop) {
  LookAt(ClientPos(Troop("Foe")));
  Frame();
  ExpectHintOver("Foe", 1, 1);
}

}  // namespace
}  // namespace level_tests
