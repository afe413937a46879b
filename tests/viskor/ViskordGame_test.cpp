// A level that names a server scene runs its game in the real program: the server loads the
// scene's objects and ticks, "/saveScene" writes the running game, and "-loadScene" of that
// file starts the same game again.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// The number of the first attribute of the name after the first text of the anchor; -1
// without them.
double NumberAfter(const std::string& scene, const std::string& anchor, const std::string& name) {
  const size_t at = scene.find(anchor);
  return at == std::string::npos ? -1.0 : NumberOf(scene.substr(at), name);
}

// The amount of the goods in the first "Repository" after the anchor ("Food, 10; Gold, 5").
int AmountAfter(const std::string& scene, const std::string& anchor, const std::string& goods) {
  const size_t at = scene.find(anchor);
  const size_t stock = at == std::string::npos ? at : scene.find(" Repository=\"", at);
  if (stock == std::string::npos) return -1;
  const std::string list = scene.substr(stock, scene.find('"', stock + 14) - stock);
  const size_t item = list.find(goods + ", ");
  return item == std::string::npos ? 0 : std::atoi(list.c_str() + item + goods.size() + 2);
}

// The mage's values that move on with the time the game ran: its time played, its mana, which
// trickles away outside the mana field of its own units (the sample's mage has none), its
// avatar's animation clock and the count-down before its next attack warning.
const char* const kMageTimedValues[] = {"ElapsedTime", "Mana", "TimeOut", "UnderAttackNotificationTimeOut"};
constexpr const char* kMage = " name=\"Player1\"";
constexpr const char* kTown = "ModelName=\"Town\"";
constexpr const char* kLair = "ModelName=\"Lair\"";
// The town's: its stock, which its production cycle fills, its prosperity, its free
// inhabitants, who grow in number, and its count-downs to the next birth and the next look at
// what it needs.
const char* const kTownTimedValues[] = {"Repository", "Prosperity", "CurPopulation", "ReproductRemain", "NewDesireRemain"};
// The den's: its animation clock and its count-down to the next litter.
const char* const kLairTimedValues[] = {"TimeOut", "ReproductRemain"};

// The scene without the attributes of the name from the anchor on to the first end text after
// it.
std::string WithoutAttributes(std::string scene, const std::string& name, const std::string& anchor,
                              const std::string& end) {
  const size_t from = scene.find(anchor);
  if (from == std::string::npos) return scene;
  const std::string key = " " + name + "=\"";
  for (size_t at = scene.find(key, from); at != std::string::npos && at < scene.find(end, from);
       at = scene.find(key, at)) {
    scene.erase(at, scene.find('"', at + key.size()) + 1 - at);
  }
  return scene;
}

// Takes every position out of the scene, in order. A unit stands on the ground at the place
// it was saved at; the save keeps three decimals, so the ground is met again to within one in
// the last of them.
std::vector<std::array<double, 3>> TakePositions(std::string& scene) {
  std::vector<std::array<double, 3>> positions;
  const std::string key = " pos=\"(";
  for (size_t at = scene.find(key); at != std::string::npos; at = scene.find(key, at + 1)) {
    std::array<double, 3> pos{};
    std::sscanf(scene.c_str() + at + key.size(), "%lf,%lf,%lf", &pos[0], &pos[1], &pos[2]);
    positions.push_back(pos);
    scene.erase(at + key.size(), scene.find(')', at) - at - key.size());
  }
  return positions;
}

// The scene without what moves on with the time the game ran: the pending events, the
// triggers' counters (the level's heartbeat counts its beats), the chests' idle animations and
// the town's, the den's and the mage's timed values.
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
  for (const char* name : kTownTimedValues) scene = WithoutAttribute(scene, name, scene.find(kTown));
  scene = WithoutAttributes(scene, "TTL", kTown, "</TaskManager>");
  for (const char* name : kLairTimedValues) scene = WithoutAttribute(scene, name, scene.find(kLair));
  const size_t mage = scene.find(kMage);
  if (mage == std::string::npos) return scene;
  for (const char* name : kMageTimedValues) scene = WithoutAttribute(scene, name, mage);
  return scene;
}

// Both scenes the same without their timed state, and their objects in the same places.
void ExpectSameScene(std::string again, std::string saved) {
  const std::vector<std::array<double, 3>> placed = TakePositions(saved);
  const std::vector<std::array<double, 3>> found = TakePositions(again);
  ASSERT_EQ(found.size(), placed.size());
  for (size_t i = 0; i < placed.size(); ++i) {
    for (size_t axis = 0; axis < 3; ++axis) EXPECT_NEAR(found[i][axis], placed[i][axis], 0.0015) << i;
  }
  EXPECT_EQ(WithoutTimedState(again), WithoutTimedState(saved));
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
  EXPECT_GT(NumberAfter(saved, kMage, "ElapsedTime"), 0);
  EXPECT_GT(NumberAfter(again, kMage, "ElapsedTime"), NumberAfter(saved, kMage, "ElapsedTime"));
  EXPECT_LT(NumberAfter(again, kMage, "Mana"), NumberAfter(saved, kMage, "Mana"));
  EXPECT_GT(NumberAfter(again, kMage, "Mana"), 0);
  EXPECT_LE(NumberAfter(again, kMage, "UnderAttackNotificationTimeOut"), NumberAfter(saved, kMage, "UnderAttackNotificationTimeOut"));
  // The town and the den live on from their saved state: the town's stock only grows while it
  // feeds itself, a load puts its prosperity at the middle of its level, and the count-downs
  // run on from where they were.
  EXPECT_GE(AmountAfter(again, kTown, "Food"), AmountAfter(saved, kTown, "Food"));
  EXPECT_GT(AmountAfter(saved, kTown, "Food"), 0);
  EXPECT_GT(NumberAfter(again, kTown, "Prosperity"), 50.0);
  EXPECT_LT(NumberAfter(again, kTown, "NewDesireRemain"), NumberAfter(saved, kTown, "NewDesireRemain"));
  EXPECT_NE(NumberAfter(again, kTown, "ReproductRemain"), NumberAfter(saved, kTown, "ReproductRemain"));
  EXPECT_LT(NumberAfter(again, kLair, "ReproductRemain"), NumberAfter(saved, kLair, "ReproductRemain"));
  ExpectSameScene(again, saved);
}

}  // namespace
