// The screen fade of the real program in a window of a real X server: the sample level started
// with "-level", a cinematic started from the console ("/cinematic 1"), whose set-up fade clears
// the screen from black, and screenshots at the fade's start, half-way and end. The program is
// stepped by frames, and the fade counts its time in them, so each screenshot lies at a known
// point of the fade. Skipped where Xvfb or xdotool is not installed (scripts/deps.sh installs
// both).

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/EngineTest.h"
#include "viskor/GameFolder.h"
#include "viskor/KeyScript.h"
#include "viskor/Screenshot.h"
#include "viskor/ViskordProcess.h"
#include "viskor/XServer.h"

namespace {

using std::chrono::seconds;
using testing_support::TestImage;
using viskor_tests::Brightness;
using viskor_tests::GameFolder;
using viskor_tests::kExitTimeout;
using viskor_tests::kFixedStep;
using viskor_tests::kFixedStepMs;
using viskor_tests::KeyScript;
using viskor_tests::kGameRuns;
using viskor_tests::kScanConsole;
using viskor_tests::kScanF12;
using viskor_tests::kStartTimeout;
using viskor_tests::ReadScreenshot;
using viskor_tests::ViskordProcess;
using viskor_tests::XServer;

constexpr seconds kFadeServerTimeout{20};
// A bound on the wall clock for the frames up to the last screenshot, drawn in software by a
// sanitizer build on a busy machine.
constexpr seconds kFadeShotsTimeout{240};

// The fade lasts 40 frames: the frame or two between the command and the first screenshot are
// a small part of it.
constexpr int kFadeFrames = 40;
constexpr int kFramesToTheLevel = 20;

// The middle of the 800 by 600 screen, clear of the cinema panel at its edges.
struct FadeProbe {
  uint32_t x, y, w, h;
};
constexpr FadeProbe kFadeProbe{100, 150, 600, 300};

// The mean brightness (0 to 765) of the probe's pixels.
double MeanBrightness(const TestImage& image) {
  double sum = 0.0;
  for (uint32_t y = kFadeProbe.y; y < kFadeProbe.y + kFadeProbe.h; ++y) {
    for (uint32_t x = kFadeProbe.x; x < kFadeProbe.x + kFadeProbe.w; ++x) sum += Brightness(image.At(x, y));
  }
  return sum / (static_cast<double>(kFadeProbe.w) * kFadeProbe.h);
}

TEST(ViskordFadeTest, HalfWayThroughTheCinematicFadeTheScreenIsNeitherBlackNorClear) {
  if (!XServer::Available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  XServer x;
  ASSERT_TRUE(x.Start(kFadeServerTimeout)) << "Xvfb did not start";
  GameFolder game("vidWidth=\"800\" vidHeight=\"600\" vidFullScreen=\"0\" cinematicFadePeriod=\"" +
                      std::to_string(kFadeFrames * kFixedStepMs / 1000.0) + "\"",
                  "");
  // The command runs on the frame of its Enter; the console closes a frame later and the first
  // screenshot comes a frame after that, two frames into the fade.
  KeyScript keys = KeyScript::Stepped();
  keys.Wait(kFramesToTheLevel * kFixedStepMs).Tap(kScanConsole).Type("/cinematic 1").Tap(kScanConsole);
  keys.Tap(kScanF12).Wait((kFadeFrames / 2 - 3) * kFixedStepMs).Tap(kScanF12);
  keys.Wait((kFadeFrames / 2 + 2) * kFixedStepMs).Tap(kScanF12);
  game.Dir().Write("keys.txt", "0 focus on\n" + keys.Text());

  ViskordProcess program;
  ASSERT_TRUE(program.Start(VISKORD_PATH, game.Dir().Path(),
                            {"-level", "data\\maps\\greenvale.ssl", "-seed", "7", "-fixedStep", kFixedStep, "-console",
                             "-inputScript", "keys.txt"},
                            {{"DISPLAY", x.Display()}, {"SDL_VIDEODRIVER", "x11"}}));
  ASSERT_TRUE(program.WaitForLog(kGameRuns, kStartTimeout)) << program.Log();
  // A screenshot is written whole once the log says so.
  const bool shot = program.WaitForLog("Screen shot", kFadeShotsTimeout, 3);
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitForExit(kExitTimeout), 0) << program.Log();
  ASSERT_TRUE(shot) << program.Log();
  ASSERT_EQ(program.LogCount("Screen shot"), 3) << program.Log();

  double brightness[3] = {};
  for (int i = 0; i < 3; ++i) {
    const TestImage shot = ReadScreenshot(game.Dir().File("screen0000" + std::to_string(i) + ".tga"));
    ASSERT_EQ(shot.width, 800u) << "screenshot " << i;
    ASSERT_EQ(shot.height, 600u) << "screenshot " << i;
    brightness[i] = MeanBrightness(shot);
  }
  const double start = brightness[0];
  const double half = brightness[1];
  const double end = brightness[2];
  EXPECT_GT(end, 100.0) << "the level does not show at the end of the fade";
  EXPECT_LT(start, 0.2 * end) << "the fade does not start black";
  EXPECT_GT(half, 0.3 * end) << "half-way the screen is still black";
  EXPECT_LT(half, 0.7 * end) << "half-way the screen is already clear";
}

}  // namespace
