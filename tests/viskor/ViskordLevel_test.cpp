// The development option "-level": the real program loads the sample level after its
// start-up, logs every loading step with its time, draws it, and "/saveWorld" typed into the
// console writes the scene to "world1.xml" with the level's top-level nodes.

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>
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
using viskor_tests::kStartTimeout;

// The line goes on with the measured time, so the text stops before it and is searched for as a
// part of the line.
constexpr const char* kLoaded = "----------------------- World loaded in: ";
constexpr seconds kLevelRunTimeout{60};

// Matches the text at any depth without parsing the XML: a node counts only if name is its first
// attribute and is not empty. The set drops order and repeats, so two nodes of one name count
// once.
std::set<std::string> NodeNames(const std::string& xml) {
  static const std::regex kName("<Node name=\"([^\"]+)\"");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), kName); it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1].str());
  }
  return names;
}

TEST(ViskordLevelTest, LoadsTheSampleLevelAndSavesItsWorld) {
  GameFolder game("", "");
  KeyScript keys = KeyScript::Stepped();
  // The save is typed ahead of the quit, as the test reads world1.xml only after the program has
  // ended.
  keys.Wait(1000).Tap(kScanConsole).Type("/saveWorld").Tap(kScanConsole).Wait(500).Tap(kScanConsole).Type("/quit");
  game.Dir().Write("keys.txt", keys.Text());

  ViskordProcess program;
  ASSERT_TRUE(program.Start(
      VISKORD_PATH, game.Dir().Path(),
      {"-level", "data\\maps\\greenvale.ssl", "-fixedStep", kFixedStep, "-console", "-inputScript", "keys.txt"}));
  ASSERT_TRUE(program.WaitForLog(kLoaded, kStartTimeout)) << program.Log();
  ASSERT_EQ(program.WaitForExit(kLevelRunTimeout), 0) << program.Log();
  const std::string log = program.Log();
  // Each step is looked for in the whole log, so their order is not checked.
  for (const char* step : {"Landscape", "Servers", "Nodes", "Prefabs"}) {
    EXPECT_NE(log.find(std::string("----------------------- ") + step + " loaded in: "), std::string::npos) << step;
  }
  EXPECT_EQ(log.find("LoadWorld: "), std::string::npos) << log;

  const std::set<std::string> level = NodeNames(ReadFile(game.Dir().File("data/maps/greenvale/world.xml")));
  // Without this floor, two files in which no name matched would give equal empty sets and pass
  // the last check.
  ASSERT_GT(level.size(), 50u);
  const std::string saved = ReadFile(game.Dir().File("world1.xml"));
  ASSERT_FALSE(saved.empty()) << log;
  // Equal sets mean that no name was lost and none was added.
  EXPECT_EQ(NodeNames(saved), level);
}

}  // namespace
