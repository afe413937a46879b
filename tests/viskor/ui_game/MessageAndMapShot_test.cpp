// The game view's message and map windows drawn headless through the real renderer: the
// minimap with units, the log with a line, the counter box and a fading line, and then the
// full map, each against the same screen without them; the windows taken off again leave
// the bare screen. (The program does not build its interface yet, so the screenshots of the
// whole program wait for the client's game start.)
#include <gtest/gtest.h>

#include <memory>

#include "WindowFakes.h"
#include "StepClock.h"
#include "support/AppHarness.h"
#include "viskor/client/GameWindowList.h"
#include "viskor/ui_game/FadingMsgList.h"
#include "viskor/ui_game/IconTable.h"
#include "viskor/ui_game/LogMenu.h"
#include "viskor/ui_game/MapViews.h"
#include "viskor/ui_game/TextMsgWnd.h"

namespace {

using testing_support::AppHarness;
using testing_support::AppHarnessOptions;
using testing_support::TestImage;
using ui_game_tests::FakeMapWorld;
using ui_game_tests::NullLogHost;
using ui_game_tests::StepClock;

// Pixels that differ inside the rectangle (UI units of a 1024 by 768 screen).
int DifferingPixels(const TestImage& a, const TestImage& b, const CRect& rect) {
  int differing = 0;
  for (uint32_t y = static_cast<uint32_t>(rect.y); y < static_cast<uint32_t>(rect.y + rect.h); ++y) {
    for (uint32_t x = static_cast<uint32_t>(rect.x); x < static_cast<uint32_t>(rect.x + rect.w); ++x) {
      if (a.At(x, y) != b.At(x, y)) ++differing;
    }
  }
  return differing;
}

TEST(MessageAndMapShot, EachWindowChangesItsPartOfTheScreen) {
  AppHarnessOptions options;
  options.dataParts = {"if", "cursors"};
  AppHarness app(options);
  ASSERT_TRUE(app.Started());
  StepClock clock;
  auto draw = [&app] { return app.DrawScene([&app] { app.DrawAll(); }, 0xFF204060u); };
  const TestImage bare = draw();
  ASSERT_EQ(bare.width, 1024u);

  GameWindowList windows(app);
  IconTable icons(*app.GetRenderer());
  FakeMapWorld world;
  world.units = {MapUnit{1, CVector(2560.0f, 2560.0f, 0.0f), 1}, MapUnit{1, CVector(1000.0f, 4000.0f, 0.0f), 1}};
  world.camera = CVector(2560.0f, 2560.0f, 0.0f);
  ui_game_tests::FadingSettings settings;
  NullLogHost host;
  {
    FadingMsgList fading(windows, settings.show, settings.fade, settings.count);
    LogMenu log(CStr(LogMenu::kDialogFile), windows, host, &fading);
    ASSERT_NE(log.FindChildByName(CStr("MsgList")), nullptr);
    log.AddLine(CStrW(u"The bridge has fallen"));
    TextMsgWnd box(CStrW(u"Enemies left: 12"), windows);
    MinimapWnd minimap(world, &icons, windows);
    minimap.Init();
    minimap.UpdateCamera();
    const TestImage shown = draw();
    EXPECT_GT(DifferingPixels(bare, shown, minimap.GetRect()), 1000) << "the minimap";
    EXPECT_GT(DifferingPixels(bare, shown, log.GetRect()), 1000) << "the log";
    EXPECT_GT(DifferingPixels(bare, shown, box.GetRect()), 200) << "the counter box";
    ASSERT_EQ(fading.Lines().size(), 1u);
    EXPECT_GT(DifferingPixels(bare, shown, fading.Lines()[0]->GetRect()), 20) << "the fading line";

    MapWnd map(world, &icons);
    map.Init();
    map.UpdateCamera();
    app.AddChild(&map);
    const TestImage full = draw();
    EXPECT_GT(DifferingPixels(shown, full, map.GetRect()), 5000) << "the full map";
    app.RemoveChild(&map);
  }
  const TestImage after = draw();
  EXPECT_EQ(DifferingPixels(bare, after, CRect(1024.0f, 768.0f)), 0);
  app.SetCapture(nullptr);
}

}  // namespace
