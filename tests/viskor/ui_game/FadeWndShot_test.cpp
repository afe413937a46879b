// The fade overlay drawn headless through the real renderer over a white screen at the start,
// half-way and the end of a darkening fade: the half-way picture differs from both ends, and
// the overlay drawn nowhere leaves the screen white. The whole program's fade under Xvfb is
// tests/viskor/ViskordFade_test.cpp.
#include <gtest/gtest.h>

#include "StepClock.h"
#include "core/CVar.h"
#include "support/AppHarness.h"
#include "viskor/Screenshot.h"
#include "viskor/ui_game/FadeWnd.h"

namespace {

using testing_support::AppHarness;
using testing_support::AppHarnessOptions;
using testing_support::TestImage;
using ui_game_tests::StepClock;
using viskor_tests::Brightness;

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Away from the mouse cursor at (100, 100).
constexpr uint32_t kProbeX = 512;
constexpr uint32_t kProbeY = 600;

TEST(FadeWndShot, HalfWayDiffersFromBothEnds) {
  AppHarnessOptions options;
  options.dataParts = {"if", "cursors"};
  AppHarness app(options);
  ASSERT_TRUE(app.Started());
  StepClock clock;
  CVokaris::State cinematic;
  CVar period;
  period.Declare("testFadePeriod", "2.0", CVAR_FLOAT, 0);
  FadeWnd fade(app, cinematic, period);

  const TestImage bare = app.DrawScene([&app] { app.DrawAll(); }, kWhite);
  ASSERT_GT(bare.width, kProbeX);
  EXPECT_EQ(Brightness(bare.At(kProbeX, kProbeY)), 765);

  fade.Start(2.0f, FadeWnd::kDarken);
  int brightness[3] = {};
  TestImage shots[3];
  for (int step = 0; step < 3; ++step) {
    shots[step] = app.DrawScene([&app] { app.DrawAll(); }, kWhite);
    brightness[step] = Brightness(shots[step].At(kProbeX, kProbeY));
    clock.Advance(1000);
  }
  EXPECT_GE(brightness[0], 750) << "alpha 1 is all but clear";
  EXPECT_GT(brightness[1], 300);
  EXPECT_LT(brightness[1], 465);
  EXPECT_LE(brightness[2], 3) << "the end is black";
  EXPECT_NE(shots[1].pixels, shots[0].pixels);
  EXPECT_NE(shots[1].pixels, shots[2].pixels);
  app.SetCapture(nullptr);
  fade.Hide();
}

}  // namespace
