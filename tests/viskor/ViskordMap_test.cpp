// A level started from the console: "/map greenvale" in the program started without a level
// loads the sample level as a single game with its server, shows its loading screen until a
// key is pressed, and then draws it: the screenshot after the key is not black.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "viskor/GameFolder.h"
#include "viskor/KeyScript.h"
#include "viskor/Screenshot.h"
#include "viskor/ViskordProcess.h"

namespace {

using std::chrono::seconds;
using viskor_tests::Brightness;
using viskor_tests::GameFolder;
using viskor_tests::KeyScript;
using viskor_tests::kScanConsole;
using viskor_tests::kScanEnter;
using viskor_tests::kScanF12;
using viskor_tests::ReadScreenshot;
using viskor_tests::ViskordProcess;
using viskor_tests::kStartTimeout;

constexpr seconds kRunTimeout{90};

TEST(ViskordMapTest, TheMapCommandLoadsTheLevelWithItsServerAndDrawsItAfterAKey) {
  GameFolder game("", "");
  KeyScript keys;
  keys.Wait(1000).Tap(kScanConsole).Type("/map greenvale").Wait(8000).Tap(kScanEnter).Wait(2000).Tap(kScanF12);
  keys.Wait(1000).Tap(kScanConsole).Type("/quit");
  game.Dir().Write("keys.txt", keys.Text());

  ViskordProcess program;
  ASSERT_TRUE(program.Start(VISKORD_PATH, game.Dir().Path(), {"-console", "-inputScript", "keys.txt"}));
  ASSERT_TRUE(program.WaitForLog("-- Loading Level: data\\maps\\greenvale.ssl --", kStartTimeout)) << program.Log();
  ASSERT_EQ(program.WaitForExit(kRunTimeout), 0) << program.Log();
  const std::string log = program.Log();
  const size_t menu = log.find("-- Loading Level: data\\maps\\MainMenu.ssl --");
  const size_t level = log.find("-- Loading Level: data\\maps\\greenvale.ssl --");
  ASSERT_NE(menu, std::string::npos) << log;
  EXPECT_LT(menu, level);
  EXPECT_NE(log.find("----------------------- Server inited in: ", level), std::string::npos) << log;
  EXPECT_NE(log.find("-- Loading Level: Ok --", level), std::string::npos) << log;

  const auto shot = ReadScreenshot(game.Dir().File("screen00000.tga"));
  ASSERT_GT(shot.width, 0u) << log;
  int lit = 0;
  for (uint32_t y = 0; y < shot.height; y += 4) {
    for (uint32_t x = 0; x < shot.width; x += 4) lit += Brightness(shot.At(x, y)) > 60 ? 1 : 0;
  }
  EXPECT_GT(lit, static_cast<int>(shot.width * shot.height / 16 / 2)) << "the level is not drawn";
}

// A level that does not load is an error in the log, and the program goes back to the main menu
// instead of closing.
TEST(ViskordMapTest, ALevelThatDoesNotLoadLeadsBackToTheMainMenu) {
  GameFolder game("", "");
  KeyScript keys;
  keys.Wait(3000).Tap(kScanConsole).Type("/quit");
  game.Dir().Write("keys.txt", keys.Text());

  ViskordProcess program;
  ASSERT_TRUE(program.Start(VISKORD_PATH, game.Dir().Path(),
                            {"-level", "data\\maps\\none.ssl", "-console", "-inputScript", "keys.txt"}));
  ASSERT_EQ(program.WaitForExit(kRunTimeout), 0) << program.Log();
  const std::string log = program.Log();
  const size_t failed = log.find("Level file data\\maps\\none.ssl not found");
  ASSERT_NE(failed, std::string::npos) << log;
  EXPECT_NE(log.find("-- Loading Level: data\\maps\\MainMenu.ssl --", failed), std::string::npos) << log;
}

}  // namespace
