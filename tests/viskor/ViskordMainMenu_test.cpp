// The real program started without a level, in a window of a real X server: it comes up in the
// main menu, whose window stands over the menu level, and a click on "Local Game" without a
// profile opens the game menu at the player page. The input comes from an input script on a
// program stepped by frames, so each screenshot is taken at a known frame; one run takes the
// menu with its level, another the menu of a game folder without the menu level. Skipped where
// Xvfb or xdotool is not installed (scripts/deps.sh installs both).

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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
using viskor_tests::Area;
using viskor_tests::DifferingPixels;
using viskor_tests::GameFolder;
using viskor_tests::kExitTimeout;
using viskor_tests::kFixedStep;
using viskor_tests::kFixedStepMs;
using viskor_tests::kScanF12;
using viskor_tests::kStartTimeout;
using viskor_tests::kStarted;
using viskor_tests::LitPixels;
using viskor_tests::ReadScreenshot;
using viskor_tests::ScreenRect;
using viskor_tests::ViskordProcess;
using viskor_tests::XServer;

constexpr seconds kMenuServerTimeout{20};
// A bound on the wall clock for the frames up to the last screenshot, drawn in software by a
// sanitizer build on a busy machine.
constexpr seconds kShotsTimeout{240};

// The main menu window (60, 300, 260, 400 on the 1024 by 768 interface screen), the game menu
// centred on the screen (300 by 700 there) and the sky and fields right of both.
constexpr ScreenRect kMainMenuWindow{48, 236, 200, 310};
constexpr ScreenRect kGameMenu{285, 30, 230, 540};
constexpr ScreenRect kBesideTheMenus{560, 40, 220, 520};
// The centre of "Local Game" in the main menu window, in screen pixels.
constexpr int kLocalGameX = 148;
constexpr int kLocalGameY = 300;

// Frames of the program before each step of the script.
constexpr int kFramesToTheMenu = 20;
constexpr int kFramesToThePlayerPage = 10;

// The mouse from the top left corner to the point, and a click of the left button there.
std::string ClickAt(int at, int x, int y) {
  const std::string start = std::to_string(at);
  return start + " move -4000 -4000\n" + std::to_string(at + kFixedStepMs) + " move " + std::to_string(x) + " " +
         std::to_string(y) + "\n" + std::to_string(at + 2 * kFixedStepMs) + " button 0 down\n" +
         std::to_string(at + 3 * kFixedStepMs) + " button 0 up\n";
}

std::string ShotAt(int at) {
  return std::to_string(at) + " down " + std::to_string(kScanF12) + "\n" + std::to_string(at) + " up " +
         std::to_string(kScanF12) + "\n";
}

class ViskordMainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_TRUE(m_x.Start(kMenuServerTimeout)) << "Xvfb did not start";
  }

  // Runs the program in the folder with the script until the screenshots are written; the
  // screenshots in order.
  std::vector<TestImage> Run(const GameFolder& game, const std::string& script, int shots) {
    game.Dir().Write("keys.txt", "0 focus on\n" + script);
    ViskordProcess program;
    EXPECT_TRUE(program.Start(VISKORD_PATH, game.Dir().Path(), {"-fixedStep", kFixedStep, "-inputScript", "keys.txt"},
                              {{"DISPLAY", m_x.Display()}, {"SDL_VIDEODRIVER", "x11"}}));
    EXPECT_TRUE(program.WaitForLog(kStarted, kStartTimeout)) << program.Log();
    // A screenshot is written whole once the log says so.
    program.WaitForLog("Screen shot", kShotsTimeout, shots);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(kExitTimeout), 0) << program.Log();
    m_log = program.Log();
    std::vector<TestImage> images;
    for (int i = 0; i < shots; ++i) {
      images.push_back(ReadScreenshot(game.Dir().File("screen0000" + std::to_string(i) + ".tga")));
      EXPECT_EQ(images.back().width, 800u) << "screenshot " << i << "\n" << m_log;
      EXPECT_EQ(images.back().height, 600u) << "screenshot " << i;
    }
    return images;
  }

  XServer m_x;
  std::string m_log;
};

TEST_F(ViskordMainMenuTest, TheMainMenuStandsOverTheMenuLevelAndLocalGameOpensThePlayerPage) {
  const int menu = kFramesToTheMenu * kFixedStepMs;
  const int click = menu + kFixedStepMs;
  const int page = click + (4 + kFramesToThePlayerPage) * kFixedStepMs;
  GameFolder withLevel("vidWidth=\"800\" vidHeight=\"600\" vidFullScreen=\"0\"", "");
  const std::vector<TestImage> shots = Run(withLevel, ShotAt(menu) + ClickAt(click, kLocalGameX, kLocalGameY) + ShotAt(page), 2);
  ASSERT_EQ(shots.size(), 2u);
  ASSERT_EQ(shots[1].width, 800u);
  EXPECT_NE(m_log.find("-- Loading Level: data\\maps\\MainMenu.ssl --"), std::string::npos) << m_log;

  GameFolder withoutLevel("vidWidth=\"800\" vidHeight=\"600\" vidFullScreen=\"0\"", "");
  std::filesystem::remove(withoutLevel.Dir().File("data/maps/MainMenu.ssl"));
  const std::vector<TestImage> bare = Run(withoutLevel, ShotAt(menu), 1);
  ASSERT_EQ(bare.size(), 1u);
  ASSERT_EQ(bare[0].width, 800u);
  EXPECT_NE(m_log.find("Could not find main menu level..."), std::string::npos) << m_log;

  // Without its level the menu window alone is drawn, on black.
  EXPECT_GT(LitPixels(bare[0], kMainMenuWindow), Area(kMainMenuWindow) / 3) << "no main menu window";
  EXPECT_LT(LitPixels(bare[0], kBesideTheMenus), Area(kBesideTheMenus) / 100);
  // With it the level shows around the window, and the window over it.
  EXPECT_GT(LitPixels(shots[0], kBesideTheMenus), Area(kBesideTheMenus) / 4) << "a black frame";
  EXPECT_GT(DifferingPixels(shots[0], bare[0], kBesideTheMenus), Area(kBesideTheMenus) / 4);
  EXPECT_GT(LitPixels(shots[0], kMainMenuWindow), Area(kMainMenuWindow) / 3);
  // "Local Game" brought up the game menu in the middle of the screen.
  EXPECT_GT(DifferingPixels(shots[0], shots[1], kGameMenu), Area(kGameMenu) / 5) << "the game menu did not open";
}

}  // namespace
