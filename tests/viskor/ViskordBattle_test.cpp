// The sample level's battle in the real program, headless: the level's triggers start it, the
// game saved with "/saveScene" in the middle of the battle and started again with "-loadScene"
// plays on, and the trigger on the fallen army tells that the raiders lost, as they do in the
// level's battle played without a save.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/EngineTest.h"
#include "viskor/GameFolder.h"
#include "viskor/KeyScript.h"
#include "viskor/ViskordProcess.h"

namespace {

using std::chrono::seconds;
using testing_support::ReadFile;
using viskor_tests::GameFolder;
using viskor_tests::kFixedStep;
using viskor_tests::KeyScript;
using viskor_tests::kScanConsole;
using viskor_tests::ViskordProcess;
using viskor_tests::kGameRuns;
using viskor_tests::kStartTimeout;

constexpr const char* kSaved = "The game was saved in midfight.xml with ";
constexpr const char* kLost = " lost the battle";
constexpr const char* kWardensLost = "the wardens' army is gone, player 1 lost the battle";
constexpr const char* kRaidersLost = "the raiders' army is gone, player 2 lost the battle";
// The armies meet about half a minute of game time into the game; the save comes while they
// fight.
constexpr int kSaveAfterMs = 45000;
// Bounds on the wall clock for a sanitizer build that draws every frame in software on a busy
// machine; the game's own time steps by frames.
constexpr seconds kBattleTimeout{240};
constexpr seconds kQuitTimeout{60};

// The player who lost as the trigger tells it: "Wardens", "Raiders", or empty.
std::string Loser(const std::string& log) {
  if (log.find(kWardensLost) != std::string::npos) return "Wardens";
  if (log.find(kRaidersLost) != std::string::npos) return "Raiders";
  return std::string();
}

// Plays until a trigger tells who lost, then quits with SIGTERM; the loser.
std::string PlayToTheEnd(ViskordProcess& game) {
  if (!game.WaitForLog(kLost, kBattleTimeout)) return std::string();
  game.Signal(SIGTERM);
  EXPECT_EQ(game.WaitForExit(kQuitTimeout), 0) << game.Log();
  return Loser(game.Log());
}

TEST(ViskordBattleTest, ABattleSavedInItsMiddleEndsAfterLoadingAsTheLevelsBattleEnds) {
  // The battle is what the test follows, not its picture: the frames draw nothing, which makes
  // them ten times faster in a sanitizer build.
  GameFolder game("vidRenderToNull=\"1\"", "");
  KeyScript keys = KeyScript::Stepped();
  // A name without a doubled letter: a slow frame can turn two taps of one key into three.
  keys.Wait(kSaveAfterMs).Tap(kScanConsole).Type("/saveScene midfight.xml").Tap(kScanConsole).Wait(500);
  keys.Tap(kScanConsole).Type("/quit");
  game.Dir().Write("save.txt", keys.Text());
  ViskordProcess first;
  ASSERT_TRUE(first.Start(VISKORD_PATH, game.Dir().Path(),
                          {"-level", "data\\maps\\greenvale.ssl", "-seed", "7", "-fixedStep", kFixedStep, "-console",
                           "-inputScript", "save.txt"}));
  ASSERT_TRUE(first.WaitForLog(kGameRuns, kStartTimeout)) << first.Log();
  ASSERT_EQ(first.WaitForExit(kBattleTimeout), 0) << first.Log();
  const std::string log = first.Log();
  ASSERT_NE(log.find(kSaved), std::string::npos) << log;
  // The save came in the middle of the battle: the raiders had taken the gold and marched, and
  // both armies were in the field.
  EXPECT_NE(log.find("trigger GoldTaken:"), std::string::npos);
  EXPECT_EQ(log.find(kLost), std::string::npos);
  const std::string saved = ReadFile(game.Dir().File("midfight.xml"));
  EXPECT_NE(saved.find("name=\"Wardens\""), std::string::npos);
  EXPECT_NE(saved.find("name=\"Raiders\""), std::string::npos);

  // The second run writes a log of its own. Played without a save, the level's battle ends with
  // the raiders' fall (the headless battle test shows it tick by tick).
  std::filesystem::rename(game.Dir().File("ostragar.log"), game.Dir().File("first.log"));
  ViskordProcess second;
  ASSERT_TRUE(second.Start(
      VISKORD_PATH, game.Dir().Path(),
      {"-level", "data\\maps\\greenvale.ssl", "-loadScene", "midfight.xml", "-seed", "7", "-fixedStep", kFixedStep}));
  ASSERT_TRUE(second.WaitForLog(kGameRuns, kStartTimeout)) << second.Log();
  EXPECT_EQ(PlayToTheEnd(second), "Raiders") << second.Log();
}

}  // namespace
