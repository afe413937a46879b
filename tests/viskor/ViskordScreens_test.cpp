// The sample level as player 1 sees it in the real program with "-seed 7": the wardens of
// Greenvale, his army, stand in their ranks at the start, and later they fight the raiders in
// the village, where the fog of war lifts around them. The level is the sample's but for its
// camera, which a copy of the level file places over the wardens' field, so that the start and
// the battle are both in sight. One run takes every screenshot: a program start costs seconds.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "support/ReferenceImage.h"
#include "viskor/GameFolder.h"
#include "viskor/KeyScript.h"
#include "viskor/Screenshot.h"
#include "viskor/ViskordProcess.h"

namespace {

using reference_images::PixelRect;
using std::chrono::seconds;
using testing_support::ReadFile;
using testing_support::TestImage;
using viskor_tests::GameFolder;
using viskor_tests::kFixedStep;
using viskor_tests::KeyScript;
using viskor_tests::kScanConsole;
using viskor_tests::kScanF12;
using viskor_tests::ReadScreenshot;
using viskor_tests::ViskordProcess;
using viskor_tests::kGameRuns;
using viskor_tests::kStartTimeout;

constexpr const char* kBattleLevel = "data\\maps\\greenvale_battle.ssl";
// A bound on the wall clock for a sanitizer build that draws every frame in software on a busy
// machine; the game itself steps by frames.
constexpr seconds kScreensRunTimeout{300};
// The camera over the wardens' field, looking down on them and on the village beside it.
constexpr const char* kBattleCamera =
    "<Section name=\"CAMERA\">\n"
    "        <Key name=\"X\">1350.000</Key>\n"
    "        <Key name=\"Y\">650.000</Key>\n"
    "        <Key name=\"Z\">330.000</Key>\n"
    "        <Key name=\"A\">3.100</Key>\n"
    "        <Key name=\"B\">0.450</Key>\n"
    "        <Key name=\"G\">0.000</Key>\n"
    "    </Section>";
// Where the wardens stand at the start, and the village street where the armies meet: ground
// without trees, which sway in the wind from run to run.
constexpr PixelRect kWardensField{0, 355, 280, 115};
constexpr PixelRect kVillageStreet{380, 380, 150, 100};
// Only the wardens' field is compared with the reference: everything around it is skipped.
const std::vector<PixelRect> kAroundTheField = {{0, 0, 800, 355}, {0, 470, 800, 130}, {280, 355, 520, 115}};
// The units breathe and shift in their ranks a little between runs; without them the field is
// bare grass, and more than 4000 of its pixels differ.
constexpr int kTolerance = 40;
constexpr size_t kAllowedOutliers = 1600;
// Pixels of a rectangle that units cover or uncover between two screenshots; trees and clouds
// change none there.
constexpr int kUnitPixelsAtLeast = 1000;

// Game time the frames draw before a screenshot after a stretch without drawing.
constexpr int kDrawnBeforeShotMs = 3000;
constexpr const char* kDrawNothing = "/vidRenderToNull 1";
constexpr const char* kDrawAgain = "/vidRenderToNull 0";
// Typing either line into the console: the console key, the line, Enter, the console key.
constexpr int kDrawSwitchMs = (static_cast<int>(std::char_traits<char>::length(kDrawNothing)) + 3) *
                              viskor_tests::kFixedStepMs;

// The frames from the next on draw their picture, or draw nothing.
void DrawFrames(KeyScript& keys, bool drawn) {
  keys.Tap(kScanConsole).Type(drawn ? kDrawAgain : kDrawNothing).Tap(kScanConsole);
}

// The sample level's file with the camera above.
std::string BattleLevel(const std::string& level) {
  static const std::regex kCamera("<Section name=\"CAMERA\">[\\s\\S]*?</Section>");
  return std::regex_replace(level, kCamera, kBattleCamera);
}

// Pixels of the rectangle whose colour differs by more than 60 on a channel between the two.
int Changed(const TestImage& a, const TestImage& b, const PixelRect& r) {
  int changed = 0;
  for (uint32_t y = r.y; y < r.y + r.h; ++y) {
    for (uint32_t x = r.x; x < r.x + r.w; ++x) {
      const uint32_t p = a.At(x, y);
      const uint32_t q = b.At(x, y);
      for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 60) {
          ++changed;
          break;
        }
      }
    }
  }
  return changed;
}

// The log's warning and error lines that the level's trigger scripts did not write.
std::vector<std::string> Complaints(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const bool complaint = line.rfind("E ", 0) == 0 || line.rfind("W ", 0) == 0;
    if (complaint && line.find("trigger ") == std::string::npos) lines.push_back(line);
  }
  return lines;
}

TEST(ViskordScreensTest, TheWardensStandAtTheStartAndFightTheRaidersInTheVillage) {
  GameFolder game("", "");
  game.Dir().Write("data/maps/greenvale_battle.ssl", BattleLevel(ReadFile(game.Dir().File("data/maps/greenvale.ssl"))));
  // The first press comes once the fog of war has lifted around the player's units: what the
  // server sends in a frame shows in the next, so the player is known only after the renewal of
  // the first frame, and the fog is renewed every 20th frame. The later ones fall in the battle.
  // Between the screenshots the battle plays without being drawn, which would be most of the
  // run's time: drawing stops after each screenshot and comes back some frames before the next,
  // which come as many frames apart as before.
  KeyScript keys = KeyScript::Stepped();
  keys.Wait(25 * viskor_tests::kFixedStepMs).Tap(kScanF12);
  for (int apart : {40000, 15000}) {
    DrawFrames(keys, false);
    keys.Wait(apart - 2 * kDrawSwitchMs - kDrawnBeforeShotMs);
    DrawFrames(keys, true);
    keys.Wait(kDrawnBeforeShotMs).Tap(kScanF12);
  }
  keys.Tap(kScanConsole).Type("/quit");
  game.Dir().Write("keys.txt", keys.Text());

  ViskordProcess program;
  ASSERT_TRUE(program.Start(
      VISKORD_PATH, game.Dir().Path(),
      {"-level", kBattleLevel, "-seed", "7", "-fixedStep", kFixedStep, "-console", "-inputScript", "keys.txt"}));
  ASSERT_TRUE(program.WaitForLog(kGameRuns, kStartTimeout)) << program.Log();
  ASSERT_EQ(program.WaitForExit(kScreensRunTimeout), 0) << program.Log();
  const std::string log = program.Log();
  EXPECT_EQ(Complaints(log), std::vector<std::string>());
  EXPECT_NE(log.find("trigger SquareEntered"), std::string::npos) << "the armies never reached the square";

  const TestImage start = ReadScreenshot(game.Dir().File("screen00000.tga"));
  ASSERT_EQ(start.width, 800u);
  ASSERT_EQ(start.height, 600u);
  reference_images::ExpectMatchesReference(start, "viskor/greenvale_wardens", kTolerance, kAroundTheField,
                                           kAllowedOutliers);

  // Later the wardens have left their field and fill the street; the second screenshot or the
  // third shows it.
  int left = 0;
  int street = 0;
  for (const char* name : {"screen00001.tga", "screen00002.tga"}) {
    const TestImage later = ReadScreenshot(game.Dir().File(name));
    ASSERT_EQ(later.width, start.width) << name;
    left = std::max(left, Changed(start, later, kWardensField));
    street = std::max(street, Changed(start, later, kVillageStreet));
  }
  EXPECT_GT(left, kUnitPixelsAtLeast) << "nothing moved on the wardens' field";
  EXPECT_GT(street, kUnitPixelsAtLeast) << "nobody came into the village";
}

}  // namespace
