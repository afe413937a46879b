// A level that names a server scene runs its game in the real program: the server loads the
// scene's objects and ticks, "/saveScene" writes the running game, and "-loadScene" of that
// file starts the same game again.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/EngineTest.h"
#include "support/SavedScene.h"
#include "viskor/GameFolder.h"
#include "viskor/KeyScript.h"
#include "viskor/ViskordProcess.h"

namespace {

using saved_scene::kLair;
using saved_scene::kMage;
using saved_scene::kTown;
using saved_scene::NumberOf;
using saved_scene::OwnAmount;
using saved_scene::OwnNumber;
using std::chrono::seconds;
using testing_support::ReadFile;
using viskor_tests::GameFolder;
using viskor_tests::kFixedStep;
using viskor_tests::KeyScript;
using viskor_tests::kScanConsole;
using viskor_tests::ViskordProcess;
using viskor_tests::kGameRuns;
using viskor_tests::kStartTimeout;

// Bounds on waiting for the program, not on how the game goes: the game steps by -fixedStep
// each frame, so a busy machine only makes it take longer.
constexpr seconds kGameRunTimeout{120};

// Saves the running game under the name, then quits.
std::string SaveAndQuit(const char* file) {
  KeyScript keys = KeyScript::Stepped();
  keys.Wait(1000).Tap(kScanConsole).Type(std::string("/saveScene ") + file).Tap(kScanConsole).Wait(500);
  keys.Tap(kScanConsole).Type("/quit");
  return keys.Text();
}

// The armies stand where the level puts them: the level's triggers that send them to battle
// are left out of the game folder's copy, so that two saves of the running game a few seconds
// apart hold the same scene.
void HoldTheArmies(const GameFolder& game) {
  const std::string file = game.Dir().File("data/maps/greenvale/triggers.xml");
  std::string triggers = ReadFile(file);
  for (const char* name : {"RaidersSetOut", "WardensMarch", "GoldTaken"}) {
    const size_t from = triggers.find(std::string("    <trigger name=\"") + name + "\"");
    const size_t to = triggers.find("</trigger>\n", from);
    ASSERT_NE(to, std::string::npos) << name;
    triggers.erase(from, to + std::string("</trigger>\n").size() - from);
  }
  game.Dir().Write("data/maps/greenvale/triggers.xml", triggers);
}

// The digits after the line's start; empty without the line.
std::string ObjectCount(const std::string& log) {
  const size_t at = log.find(kGameRuns);
  if (at == std::string::npos) return std::string();
  const size_t from = at + std::string(kGameRuns).size();
  return log.substr(from, log.find_first_not_of("0123456789", from) - from);
}

TEST(ViskordGameTest, TheSampleLevelsGameRunsSavesAndLoadsAgain) {
  // The game is what the test follows, not its picture: the frames draw nothing.
  GameFolder game("vidRenderToNull=\"1\"", "");
  ASSERT_NO_FATAL_FAILURE(HoldTheArmies(game));
  game.Dir().Write("save.txt", SaveAndQuit("first.xml"));
  ViskordProcess first;
  ASSERT_TRUE(first.Start(VISKORD_PATH, game.Dir().Path(),
                          {"-level", "data\\maps\\greenvale.ssl", "-seed", "7", "-fixedStep", kFixedStep, "-console",
                           "-inputScript", "save.txt"}));
  ASSERT_TRUE(first.WaitForLog(kGameRuns, kStartTimeout)) << first.Log();
  ASSERT_EQ(first.WaitForExit(kGameRunTimeout), 0) << first.Log();
  const std::string count = ObjectCount(first.Log());
  ASSERT_FALSE(count.empty());
  EXPECT_GT(std::stoi(count), 5);
  // Every unit of the level is shown with its own model, none with the placeholder.
  EXPECT_EQ(first.Log().find("is not loaded, use BOX"), std::string::npos);
  EXPECT_NE(first.Log().find("The game was saved in first.xml with " + count + " objects"), std::string::npos);
  const std::string saved = ReadFile(game.Dir().File("first.xml"));
  ASSERT_NE(saved.find("<Version Number=\"2.0\""), std::string::npos) << first.Log();
  EXPECT_NE(saved.find("name=\"Farmhouse\""), std::string::npos);

  game.Dir().Write("again.txt", SaveAndQuit("second.xml"));
  ViskordProcess second;
  ASSERT_TRUE(second.Start(VISKORD_PATH, game.Dir().Path(),
                           {"-level", "data\\maps\\greenvale.ssl", "-loadScene", "first.xml", "-seed", "7",
                            "-fixedStep", kFixedStep, "-console", "-inputScript", "again.txt"}));
  ASSERT_TRUE(second.WaitForLog(kGameRuns, kStartTimeout)) << second.Log();
  ASSERT_EQ(second.WaitForExit(kGameRunTimeout), 0) << second.Log();
  EXPECT_EQ(ObjectCount(second.Log()), count);
  // Loading a save starts its game again with GE_GAME_START, and the level's triggers renew
  // their four subscriptions to the square and the oak: five events more, and the heartbeat's.
  // The mage plays on from its saved time and mana.
  const std::string again = ReadFile(game.Dir().File("second.xml"));
  EXPECT_GE(NumberOf(again, "EventDebugNum"), NumberOf(saved, "EventDebugNum") + 5);
  EXPECT_GT(NumberOf(saved, "EventDebugNum"), 0);
  EXPECT_GT(OwnNumber(saved, kMage, "ElapsedTime"), 0);
  EXPECT_GT(OwnNumber(again, kMage, "ElapsedTime"), OwnNumber(saved, kMage, "ElapsedTime"));
  EXPECT_LT(OwnNumber(again, kMage, "Mana"), OwnNumber(saved, kMage, "Mana"));
  EXPECT_GT(OwnNumber(again, kMage, "Mana"), 0);
  EXPECT_LE(OwnNumber(again, kMage, "UnderAttackNotificationTimeOut"),
            OwnNumber(saved, kMage, "UnderAttackNotificationTimeOut"));
  // The town and the den live on from their saved state: the town's stock only grows while it
  // feeds itself, a load puts its prosperity at the middle of its level, and the count-downs
  // run on from where they were.
  EXPECT_GE(OwnAmount(again, kTown, "Food"), OwnAmount(saved, kTown, "Food"));
  EXPECT_GT(OwnAmount(saved, kTown, "Food"), 0);
  EXPECT_GT(OwnNumber(again, kTown, "Prosperity"), 50.0);
  EXPECT_LT(OwnNumber(again, kTown, "NewDesireRemain"), OwnNumber(saved, kTown, "NewDesireRemain"));
  EXPECT_NE(OwnNumber(again, kTown, "ReproductRemain"), OwnNumber(saved, kTown, "ReproductRemain"));
  EXPECT_LT(OwnNumber(again, kLair, "ReproductRemain"), OwnNumber(saved, kLair, "ReproductRemain"));
  saved_scene::ExpectSameScene(again, saved);
}

}  // namespace
