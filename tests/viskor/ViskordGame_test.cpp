// A level that names a server scene runs its game in the real program: the server loads the
// scene's objects and ticks, "/saveScene" writes the running game, and "-loadScene" of that
// file starts the same game again.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "support/EngineTest.h"
#include "viskor/GameFolder.h"
#include "viskor/KeyScript.h"
#include "viskor/ViskordProcess.h"

namespace {

using std::chrono::seconds;
using testing_support::ReadFile;
using viskor_tests::GameFolder;
using viskor_tests::KeyScript;
using viskor_tests::kScanConsole;
using viskor_tests::ViskordProcess;

constexpr const char* kGameRuns = "The level's game runs with ";
constexpr seconds kStartTimeout{90};
constexpr seconds kRunTimeout{60};

// Saves the running game under the name, then quits.
std::string SaveAndQuit(const char* file) {
  KeyScript keys;
  keys.Wait(1000).Tap(kScanConsole).Type(std::string("/saveScene ") + file).Tap(kScanConsole).Wait(500);
  keys.Tap(kScanConsole).Type("/quit");
  return keys.Text();
}

// The number of the scene's first attribute of the name; -1 without one.
double NumberOf(const std::string& scene, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const size_t at = scene.find(key);
  return at == std::string::npos ? -1.0 : std::atof(scene.c_str() + at + key.size());
}

// The scene without its first attribute of the name from the offset on.
std::string WithoutAttribute(std::string scene, const std::string& name, size_t from = 0) {
  const std::string key = " " + name + "=\"";
  const size_t at = scene.find(key, from);
  if (at != std::string::npos) scene.erase(at, scene.find('"', at + key.size()) + 1 - at);
  return scene;
}

// The mage's values that move on with the time the game ran: its time played, its mana, which
// trickles away outside the mana field of its own units (the sample's mage has none), its
// avatar's animation clock and the count-down before its next attack warning.
const char* const kMageTimedValues[] = {"ElapsedTime", "Mana", "TimeOut", "UnderAttackNotificationTimeOut"};

// The scene without what moves on with the time the game ran: the pending events, the
// triggers' counters (the level's heartbeat counts its beats), the chests' idle animations and
// the mage's timed values.
std::string WithoutTimedState(std::string scene) {
  const size_t queue = scene.find("<ProcessManager");
  const size_t end = scene.find("</ProcessManager>");
  if (queue != std::string::npos && end != std::string::npos) scene.erase(queue, end - queue);
  const std::string key = " Count=\"";
  for (size_t at = scene.find(key); at != std::string::npos; at = scene.find(key, at)) {
    scene.erase(at, scene.find('"', at + key.size()) + 1 - at);
  }
  // A chest lies down again after a load and draws its idle animations anew.
  const std::string chest = "ClassName=\"GChest\"";
  for (size_t at = scene.find(chest); at != std::string::npos; at = scene.find(chest, at + 1)) {
    scene = WithoutAttribute(scene, "ActionID", at);
  }
  const size_t mage = scene.find(" name=\"Player1\"");
  if (mage == std::string::npos) return scene;
  for (const char* name : kMageTimedValues) scene = WithoutAttribute(scene, name, mage);
  return scene;
}

// The digits after the line's start; empty without the line.
std::string ObjectCount(const std::string& log) {
  const size_t at = log.find(kGameRuns);
  if (at == std::string::npos) return std::string();
  const size_t from = at + std::string(kGameRuns).size();
  return log.substr(from, log.find_first_not_of("0123456789", from) - from);
}

TEST(ViskordGameTest, TheSampleLevelsGameRunsSavesAndLoadsAgain) {
  GameFolder game("", "");
  game.Dir().Write("save.txt", SaveAndQuit("first.xml"));
  ViskordProcess first;
  ASSERT_TRUE(first.Start(VISKORD_PATH, game.Dir().Path(),
                          {"-level", "data\\maps\\greenvale.ssl", "-seed", "7", "-console", "-inputScript", "save.txt"}));
  ASSERT_TRUE(first.WaitForLog(kGameRuns, kStartTimeout)) << first.Log();
  ASSERT_EQ(first.WaitForExit(kRunTimeout), 0) << first.Log();
  const std::string count = ObjectCount(first.Log());
  ASSERT_FALSE(count.empty());
  EXPECT_GT(std::stoi(count), 5);
  EXPECT_NE(first.Log().find("The game was saved in first.xml with " + count + " objects"), std::string::npos);
  const std::string saved = ReadFile(game.Dir().File("first.xml"));
  ASSERT_NE(saved.find("<Version Number=\"2.0\""), std::string::npos) << first.Log();
  EXPECT_NE(saved.find("name=\"Farmhouse\""), std::string::npos);

  game.Dir().Write("again.txt", SaveAndQuit("second.xml"));
  ViskordProcess second;
  ASSERT_TRUE(second.Start(VISKORD_PATH, game.Dir().Path(),
                           {"-level", "data\\maps\\greenvale.ssl", "-loadScene", "first.xml", "-seed", "7", "-console",
                            "-inputScript", "again.txt"}));
  ASSERT_TRUE(second.WaitForLog(kGameRuns, kStartTimeout)) << second.Log();
  ASSERT_EQ(second.WaitForExit(kRunTimeout), 0) << second.Log();
  EXPECT_EQ(ObjectCount(second.Log()), count);
  // Loading a save starts its game again with GE_GAME_START, and the level's triggers renew
  // their four subscriptions to the square and the oak: five events more, and the heartbeat's.
  // The mage plays on from its saved time and mana.
  const std::string again = ReadFile(game.Dir().File("second.xml"));
  EXPECT_GE(NumberOf(again, "EventDebugNum"), NumberOf(saved, "EventDebugNum") + 5);
  EXPECT_GT(NumberOf(saved, "EventDebugNum"), 0);
  EXPECT_GT(NumberOf(saved, "ElapsedTime"), 0);
  EXPECT_GT(NumberOf(again, "ElapsedTime"), NumberOf(saved, "ElapsedTime"));
  EXPECT_LT(NumberOf(again, "Mana"), NumberOf(saved, "Mana"));
  EXPECT_GT(NumberOf(again, "Mana"), 0);
  EXPECT_LE(NumberOf(again, "UnderAttackNotificationTimeOut"), NumberOf(saved, "UnderAttackNotificationTimeOut"));
  EXPECT_EQ(WithoutTimedState(again), WithoutTimedState(saved));
}

}  // namespace
