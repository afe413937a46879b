// The minimap and the full map on a recording renderer and a fake world: a right press
// orders the selection to the clicked point once, a blocked point takes the first free probe
// in probe order, a point with no free probe orders nothing; clicks snap to marks; marks are
// placed, layered, pulsed and removed by their keys; units are drawn under the sight rule
// with the icons of each view; the full map's keys.
#include "viskor/ui_game/MapViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "WindowFakes.h"
#include "StepClock.h"
#include "support/FakeScreen.h"
#include "viskor/client/GameWindowList.h"
#include "viskor/support/DataFolderTest.h"
#include "viskor/ui_game/IconTable.h"
#include "viskor/ui_game/MinimapMarkWnd.h"
#include "viskor/ui_game/TroopStateIcons.h"

namespace {

using testing_support::DataFolderTest;
using testing_support::FakeScreen;
using ui_game_tests::FakeMapWorld;
using ui_game_tests::StepClock;

// 16 cells: 5,120 client units a side; the minimap's scale is 128 / 5120, the full map's
// 512 / 5120.
constexpr float kMiniScale = 128.0f / 5120.0f;
// A client coordinate times this scale gives its pixel inside the map area, and a click divides by
// it to get back: client 1003 lies 100.3 pixels in on the full map, but 25.075 on the minimap.
constexpr float kFullScale = 512.0f / 5120.0f;

// Both views run on one fake world and one icon table, so a test can change the world's fields and
// compare what each view makes of them. Only the minimap is given the window list.
class MapViewsTest : public DataFolderTest {
 protected:
  // The order matters: the item file is written and served before the icon table is made, and the
  // table exists before the two views that take its pointer. No picture files are written, so the
  // tests identify a picture by its texture name alone.
  void SetUp() override {
    DataFolderTest::SetUp();
    // The array is global while each test has its own renderer, so handles of an earlier test must
    // not be carried into this one.
    std::fill(std::begin(TroopStateIcons), std::end(TroopStateIcons), rend::INVALID_HANDLE);
    WriteData("data/if/ico/ico.xml",
              "<?xml version=\"1.0\"?>\n<troops_ico>\n"
              "  <Item id=\"EnemyMark\" file=\"enemy.tga\"/>\n  <Item id=\"NeutralMark\" file=\"neutral.tga\"/>\n"
              "  <Item id=\"AllyMark\" file=\"ally.tga\"/>\n  <Item id=\"OwnMark\" file=\"own.tga\"/>\n"
              "  <Item id=\"MinimapMark\" file=\"mark.tga\"/>\n  <Item id=\"TownMark\" file=\"town.tga\"/>\n"
              "  <Item id=\"MinimapFov\" file=\"fov.tga\"/>\n  <Item id=\"Swordsmen\" file=\"swords.tga\"/>\n"
              "</troops_ico>\n");
    ServeData();
    m_icons = std::make_unique<IconTable>(m_screen.fake, &RecordBox);
    m_minimap = std::make_unique<MinimapWnd>(m_world, m_icons.get(), m_windows);
    m_map = std::make_unique<MapWnd>(m_world, m_icons.get());
    m_minimap->Init();
    m_map->Init();
  }
  // Teardown runs against the order of SetUp: the views hold a raw pointer to the icon table and
  // go first, then the table, and last the global handles are made invalid again.
  void TearDown() override {
    m_map.reset();
    m_minimap.reset();
    m_icons.reset();
    std::fill(std::begin(TroopStateIcons), std::end(TroopStateIcons), rend::INVALID_HANDLE);
    DataFolderTest::TearDown();
  }

  // A handle the renderer does not know gives an empty name, so a wrong handle fails the
  // comparison of names instead of crashing the test.
  std::string TextureName(rend::TexHandle texture) const {
    const FakeRenderer::Texture* found = m_screen.fake.FindTexture(texture);
    return found ? found->name : "";
  }
  // Each batch of the units drawn: its picture and its number of quads.
  std::vector<std::string> DrawnUnits(MapLayer& layer) {
    // Calls recorded while the views were set up are dropped, so that only those of DrawUnits are
    // counted.
    m_screen.fake.ClearCalls();
    layer.DrawUnits();
    std::vector<std::string> batches;
    std::string texture;
    for (const FakeRenderer::Call& call : m_screen.fake.Calls()) {
      // The handle is read from behind the first comma of the recorded arguments. The name is kept
      // until the next SetTexture, as a draw call does not carry its own texture.
      if (call.name == "SetTexture") texture = TextureName(std::stoi(call.args.substr(call.args.find(',') + 1)));
      if (call.name != "DrawIndexedPrimitive") continue;
      // The last argument is the triangle count, and a quad is two triangles: 4 triangles are
      // reported as "x2".
      const int triangles = std::stoi(call.args.substr(call.args.rfind(',') + 1));
      batches.push_back(texture + " x" + std::to_string(triangles / 2));
    }
    return batches;
  }
  // The town number becomes objId and the task number questId, the pair DeleteMark goes by. A
  // townMark other than 0 makes a town mark, the default a quest mark.
  static MapMark Mark(float x, float y, int32_t town, int32_t task, int32_t townMark = 0) {
    MapMark mark;
    mark.position = CVector(x, y, 0.0f);
    mark.objId = town;
    mark.questId = task;
    mark.townMark = townMark;
    return mark;
  }

  // Members are destroyed in reverse order, so the screen has to stand before the window list that
  // refers to its app, and the world before the views that refer to it.
  StepClock m_clock;
  FakeScreen m_screen;
  GameWindowList m_windows{m_screen.app};
  FakeMapWorld m_world;
  std::unique_ptr<IconTable> m_icons;
  std::unique_ptr<MinimapWnd> m_minimap;
  std::unique_ptr<MapWnd> m_map;
};

TEST_F(MapViewsTest, ARightPressOnTheMinimapOrdersTheSelectionThereOnce) {
  // The map area starts 8 pixels in; (8 + 64, 8 + 32) is client (2560, 1280).
  m_minimap->OnRButton(1, CVector2(72.0f, 40.0f));
  // The same point with state 0 is the release; it must not add a second order to the one the
  // press gave.
  m_minimap->OnRButton(0, CVector2(72.0f, 40.0f));
  ASSERT_EQ(m_world.posted.size(), 1u);
  const ui_game_tests::Order& order = m_world.posted[0];
  EXPECT_EQ(order.objId, -1);
  EXPECT_EQ(order.command, CNT_CMD_MOVETO);
  EXPECT_EQ(order.packType, PACKET_CLIENT);
  EXPECT_EQ(order.param1, 17);
  EXPECT_EQ(order.param2, -1);
  EXPECT_FLOAT_EQ(order.point[0], 64.0f / kMiniScale);
  EXPECT_FLOAT_EQ(order.point[1], 32.0f / kMiniScale);
  EXPECT_EQ(order.point[2], 0.0f);
  EXPECT_EQ(order.vector[0], -1.0f);
  // The packet's size in bytes is pinned, so a new field or changed padding shows up here.
  EXPECT_EQ(sizeof(CClientPacket), 42u);
}

// x = 4 lies in the 8 pixel margin, and x = 136 is 8 + 128, the first position past the right
// edge, so that edge no longer belongs to the map. The third point is a good one and fails only
// for want of a selection.
TEST_F(MapViewsTest, NoSelectionOrAPointOffTheMapOrdersNothing) {
  m_minimap->OnRButton(1, CVector2(4.0f, 40.0f));
  m_minimap->OnRButton(1, CVector2(136.0f, 40.0f));
  m_world.selected = false;
  m_minimap->OnRButton(1, CVector2(72.0f, 40.0f));
  EXPECT_TRUE(m_world.posted.empty());
}

TEST_F(MapViewsTest, ABlockedTargetTakesTheFirstFreeProbeInProbeOrder) {
  // Client (2560, 1280) is server (0, -128). Of the two free cells the nearest lies right
  // above it, but the probes of offset -7 come first.
  m_world.blockAll = true;
  // Seen from (0, -128) these cells are the offsets (0, -1) and (1, -7). The second wins although
  // it is much further away, so the order of the probes decides and not the distance.
  m_world.free = {{0, -129}, {1, -135}};
  ASSERT_TRUE(m_minimap->OrderMoveTo(72.0f, 40.0f));
  ASSERT_EQ(m_world.posted.size(), 1u);
  // A server cell becomes a client coordinate by adding 256, half the map's 512 cells, and
  // multiplying by 10: x is 2570 and y is 1210.
  EXPECT_FLOAT_EQ(m_world.posted[0].point[0], (1.0f + 256.0f) * 10.0f);
  EXPECT_FLOAT_EQ(m_world.posted[0].point[1], (-135.0f + 256.0f) * 10.0f);
}

TEST_F(MapViewsTest, NoFreeProbeSendsNothingAndLeavesTheFullMapOpen) {
  m_world.blockAll = true;
  m_world.free = {{0, -135}};  // seven rings out: beyond the search
  EXPECT_FALSE(m_minimap->OrderMoveTo(72.0f, 40.0f));
  // This is the minimap's point again, as 256 and 128 pixels at 0.1 a unit are client (2560,
  // 1280). The press returns 1 even though no order came of it.
  EXPECT_EQ(m_map->OnRButton(1, CVector2(32.0f + 256.0f, 32.0f + 128.0f)), 1);
  EXPECT_TRUE(m_world.posted.empty());
}

TEST_F(MapViewsTest, ClicksSnapToTheNearestMarkWithinTheSnapDistance) {
  // On the full map a mark is 32 wide and snaps at distance 0: on its centre and up to its
  // width away.
  ASSERT_TRUE(m_map->AddMark(Mark(1003.0f, 2007.0f, 5, 1)));
  // The mark's centre is worked out as the view does it, margin plus scaled position: 32 + 100.3 =
  // 132.3 across and 32 + 200.7 = 232.7 down.
  const float cx = 32.0f + 1003.0f * kFullScale;
  const float cy = 32.0f + 2007.0f * kFullScale;
  ASSERT_TRUE(m_map->OrderMoveTo(cx, cy));
  ASSERT_TRUE(m_map->OrderMoveTo(cx + 32.0f, cy));
  // One pixel beyond the mark's width the click counts as itself. Less the margin of 32 it lies cx
  // + 1 = 133.3 pixels in, which is client 1333 and not the mark's 1003.
  ASSERT_TRUE(m_map->OrderMoveTo(cx + 33.0f, cy));
  ASSERT_EQ(m_world.posted.size(), 3u);
  EXPECT_FLOAT_EQ(m_world.posted[0].point[0], 1003.0f);
  EXPECT_FLOAT_EQ(m_world.posted[0].point[1], 2007.0f);
  EXPECT_FLOAT_EQ(m_world.posted[1].point[0], 1003.0f);
  EXPECT_NEAR(m_world.posted[2].point[0], (cx + 1.0f) / kFullScale, 0.1f);

  // Two marks as far from the click: the later one wins.
  ASSERT_TRUE(m_map->AddMark(Mark(1203.0f, 2007.0f, 6, 1)));
  // The second mark is 200 client units to the right, 20 pixels on this map, so a click 10 pixels
  // along is equally far from both.
  ASSERT_TRUE(m_map->OrderMoveTo(cx + 10.0f, cy));
  EXPECT_FLOAT_EQ(m_world.posted[3].point[0], 1203.0f);
}

TEST_F(MapViewsTest, TheFullMapOrdersOnThePressOnly) {
  EXPECT_EQ(m_map->OnRButton(1, CVector2(32.0f + 256.0f, 32.0f + 128.0f)), 1);
  // The release returns 1 like the press but orders nothing, so one order remains.
  EXPECT_EQ(m_map->OnRButton(0, CVector2(32.0f + 256.0f, 32.0f + 128.0f)), 1);
  ASSERT_EQ(m_world.posted.size(), 1u);
  EXPECT_FLOAT_EQ(m_world.posted[0].point[0], 256.0f / kFullScale);
}

TEST_F(MapViewsTest, MarksSitOnTheirPointsAndOthersLieInFrontOfTowns) {
  // The quest mark is added between two towns on purpose: a town added after it must not get in
  // front of it, while Marks() keeps the order in which they were added.
  ASSERT_TRUE(m_minimap->AddMark(Mark(2560.0f, 1280.0f, 3, 1, 1)));
  ASSERT_TRUE(m_minimap->AddMark(Mark(1280.0f, 2560.0f, 4, 2)));
  ASSERT_TRUE(m_minimap->AddMark(Mark(100.0f, 100.0f, 5, 3, 1)));
  const std::vector<MinimapMarkWnd*>& marks = m_minimap->Marks();
  ASSERT_EQ(marks.size(), 3u);
  const CRect town = marks[0]->GetRect();
  EXPECT_FLOAT_EQ(town.x + town.w * 0.5f, 8.0f + 64.0f);
  EXPECT_FLOAT_EQ(town.y + town.h * 0.5f, 8.0f + 32.0f);
  EXPECT_FLOAT_EQ(town.w, 16.0f);
  EXPECT_EQ(m_minimap->GetFirstChildWnd(), marks[1]) << "the quest mark is drawn over both towns";
  EXPECT_TRUE(marks[1]->HasStyle(WND_PASSTOPARENT));
  EXPECT_EQ(TextureName(marks[0]->GetImage()), "town.tga");
  EXPECT_EQ(TextureName(marks[1]->GetImage()), "mark.tga");
  // The full map shows each mark's own picture, "MinimapMark" without one.
  MapMark pictured = Mark(0.0f, 0.0f, 7, 1, 1);
  pictured.image = CStr("data\\if\\ico\\towns\\big.tga");
  ASSERT_TRUE(m_map->AddMark(pictured));
  ASSERT_TRUE(m_map->AddMark(Mark(0.0f, 0.0f, 8, 1, 1)));
  // The picture's file name is compared here, since the mark brings its own file and not an entry
  // of the icon table.
  EXPECT_EQ(m_map->Marks()[0]->GetImageName(), CStr("data\\if\\ico\\towns\\big.tga"));
  EXPECT_EQ(TextureName(m_map->Marks()[1]->GetImage()), "mark.tga");
}

// AddMark returns true for these marks as well, so its result does not tell a caller that a mark
// was stored. One bad coordinate, NaN or infinite, is enough to leave the mark out.
TEST_F(MapViewsTest, AMarkAtNoNumberIsLeftOut) {
  EXPECT_TRUE(m_minimap->AddMark(Mark(std::nanf(""), 10.0f, 3, 1)));
  EXPECT_TRUE(m_minimap->AddMark(Mark(10.0f, INFINITY, 3, 1)));
  EXPECT_TRUE(m_minimap->Marks().empty());
}

TEST_F(MapViewsTest, DeletingAKeyPairRemovesEveryMarkWithIt) {
  for (const MapMark& mark : {Mark(10.0f, 10.0f, 3, 1), Mark(20.0f, 20.0f, 3, 2), Mark(30.0f, 30.0f, 3, 1),
                              Mark(40.0f, 40.0f, 4, 1)}) {
    ASSERT_TRUE(m_minimap->AddMark(mark));
  }
  // Both numbers must match. The first and third marks go, while (3, 2) and (4, 1), which share
  // just one number with the pair, stay in their order.
  m_minimap->DeleteMark(3, 1);
  ASSERT_EQ(m_minimap->Marks().size(), 2u);
  EXPECT_EQ(m_minimap->Marks()[0]->Info().questId, 2);
  EXPECT_EQ(m_minimap->Marks()[1]->Info().objId, 4);
  m_minimap->DeleteMark(9, 9);
  EXPECT_EQ(m_minimap->Marks().size(), 2u);
  m_minimap->ClearMarks();
  EXPECT_TRUE(m_minimap->Marks().empty());
  // Clearing has to remove the child windows as well as the entries of the list.
  EXPECT_EQ(m_minimap->GetFirstChildWnd(), nullptr);
}

TEST_F(MapViewsTest, AQuestMarkPulsesForFiveSecondsAndATownMarkNever) {
  ASSERT_TRUE(m_minimap->AddMark(Mark(2560.0f, 1280.0f, 3, 1)));
  ASSERT_TRUE(m_minimap->AddMark(Mark(1280.0f, 2560.0f, 4, 1, 1)));
  MinimapMarkWnd* quest = m_minimap->Marks()[0];
  MinimapMarkWnd* town = m_minimap->Marks()[1];
  const CRect base = quest->GetRect();
  float largest = base.w;
  // Fifty steps of 100 ms cover the five seconds up to and including 5000; the step to 5100 below
  // is the first one past the end.
  for (uint32_t t = 100; t <= 5000; t += 100) {
    quest->Update(t, 100);
    town->Update(t, 100);
    const CRect now = quest->GetRect();
    // The rectangle is held by its corner, so the corner has to move by half of the growth for the
    // centre to stay on the marked point.
    EXPECT_FLOAT_EQ(now.x + now.w * 0.5f, base.x + base.w * 0.5f) << "the centre stays at " << t;
    EXPECT_LE(now.w, 2.0f * base.w + 16.0f / 5.0f);
    largest = std::max(largest, now.w);
    EXPECT_FLOAT_EQ(town->GetRect().w, 16.0f);
  }
  // Without this lower bound a mark that never grew would pass all the checks in the loop.
  EXPECT_GT(largest, 1.9f * base.w);
  quest->Update(5100, 100);
  EXPECT_FLOAT_EQ(quest->GetRect().w, base.w);
  EXPECT_FALSE(quest->m_Pulsing);
}

TEST_F(MapViewsTest, ForeignUnitsShowWithinFifteenTimesAnOwnTroopsSight) {
  // A sight of 10 times 15 gives a radius of 150, with the limit itself included: of the six units
  // only the one at 150.02 is hidden.
  m_world.ownTroops = {MapSight{CVector(1000.0f, 1000.0f, 0.0f), 10.0f}};
  m_world.units = {MapUnit{1, CVector(1150.0f, 1000.0f, 0.0f), 2},      // exactly 150 away
                   MapUnit{1, CVector(1150.02f, 1000.0f, 0.0f), 2},     // a hair further
                   MapUnit{1, CVector(4000.0f, 4000.0f, 0.0f), 1},      // own, far away
                   MapUnit{1, CVector(1000.0f, 1100.0f, 0.0f), 3},
                   MapUnit{1, CVector(1010.0f, 1000.0f, 0.0f), 2},
                   MapUnit{1, CVector(990.0f, 1000.0f, 0.0f), 5}};
  // Owner 1 is not listed and its unit is drawn with the own mark. It shows although it is
  // thousands of units from the only sight, because the sight rule holds for foreign units alone.
  m_world.relations = {{2, MAP_ENEMY}, {3, MAP_ALLY}, {5, MAP_NEUTRAL}};
  m_world.modelNames = {{1, "Swordsmen"}};
  m_minimap->UpdateCamera();
  m_map->UpdateCamera();
  // One batch a picture, in the order the pictures first appear among the units.
  EXPECT_EQ(DrawnUnits(*m_minimap), (std::vector<std::string>{"enemy.tga x2", "own.tga x1", "ally.tga x1", "neutral.tga x1"}));
  // The full map goes by the model's name and not by relation, so the five visible units share one
  // picture and one batch.
  EXPECT_EQ(DrawnUnits(*m_map), (std::vector<std::string>{"swords.tga x5"}));
}

TEST_F(MapViewsTest, TheViewFieldTurnsWithTheCamera) {
  // Looking along -y (up the map) is no turn; along +x a quarter turn.
  m_world.view = CVector(0.0f, -0.6f, -0.8f);
  m_minimap->UpdateCamera();
  EXPECT_NEAR(m_minimap->m_CameraYaw, 0.0f, 1e-6f);
  m_world.view = CVector(0.6f, 0.0f, -0.8f);
  m_world.camera = CVector(100.0f, 200.0f, 50.0f);
  m_minimap->UpdateCamera();
  EXPECT_NEAR(m_minimap->m_CameraYaw, -1.5707964f, 1e-5f);
  EXPECT_EQ(m_minimap->m_CameraX, 100.0f);
  // Straight down keeps the heading it had.
  m_world.view = CVector(0.0f, 0.0f, -1.0f);
  // With no horizontal part there is no direction to take an angle from, so the quarter turn of
  // the previous update must remain.
  m_minimap->UpdateCamera();
  EXPECT_NEAR(m_minimap->m_CameraYaw, -1.5707964f, 1e-5f);
}

TEST_F(MapViewsTest, SpaceOnTheFullMapPausesAndEscapeOrMClose) {
  m_map->OnKey(0, MapWnd::kScanSpace, true);
  EXPECT_EQ(m_world.impulses, std::vector<int32_t>{MapWnd::kPauseImpulse});
  EXPECT_EQ(m_map->OnKey(0, MapWnd::kScanEscape, true), 1);
  EXPECT_EQ(m_map->OnKey(0, MapWnd::kScanM, true), 1);
  // The count is still the one from the space key: Escape and M are handled without sending an
  // impulse to the world.
  EXPECT_EQ(m_world.impulses.size(), 1u);
  EXPECT_TRUE(m_world.posted.empty());
}

TEST_F(MapViewsTest, TheViewsTakeTheirPlacesOnTheScreen) {
  const CRect mini = m_minimap->GetRect();
  // 880 + 144 = 1024, so the minimap touches the right edge of the screen. Its width is the 128
  // pixel map with a margin of 8 on both sides.
  EXPECT_EQ(mini.x, 880.0f);
  EXPECT_EQ(mini.y, 450.0f);
  EXPECT_EQ(mini.w, 144.0f);
  const CRect full = m_map->GetRect();
  EXPECT_EQ(full.x, 224.0f);
  // The full map is centred: 224 + 576 + 224 = 1024 across and 61.5 + 645 + 61.5 = 768 down.
  EXPECT_EQ(full.y, 61.5f);
  EXPECT_EQ(full.w, 576.0f);
  EXPECT_EQ(full.h, 645.0f);
  // The screen rectangle is that of the map area, the window's 880 plus the margin of 8.
  EXPECT_EQ(m_minimap->GetScreenRect().x, 888.0f);
  EXPECT_TRUE(m_windows.Windows().size() == 1u && m_windows.Windows()[0] == m_minimap.get());
}

}  // namespace
