// The in-game windows of the real program in a window of a real X server, on a level of the
// test's own: the sample's ground with the mage and twelve troops of his on the north-east
// plain, and a trigger that shows the counter box. The level starts with its windows hidden;
// Backspace shows them (the minimap, the message log with the line that tells the interface is
// shown, that line fading left of the middle of the screen, the player panel, the counter box
// and the troop labels, eleven in the grid's bottom row and the twelfth above), M opens the full map over them and
// M closes it, B opens the spell book and B closes it. Each window is checked against the same
// view without it, in its own rectangle, while a stretch of ground no window covers stays as it
// was. One run takes every screenshot. Skipped where Xvfb or xdotool is not installed.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "support/ReferenceImage.h"
#include "viskor/GameFolder.h"
#include "viskor/KeyScript.h"
#include "viskor/Screenshot.h"
#include "viskor/ViskordProcess.h"
#include "viskor/XServer.h"

namespace {

using std::chrono::seconds;
using testing_support::ReadFile;
using testing_support::TestImage;
using viskor_tests::Area;
using viskor_tests::DifferingPixels;
using viskor_tests::GameFolder;
using viskor_tests::kFixedStep;
using viskor_tests::kFixedStepMs;
using viskor_tests::KeyScript;
using viskor_tests::kGameRuns;
using viskor_tests::kScanBackspace;
using viskor_tests::kScanConsole;
using viskor_tests::kScanF12;
using viskor_tests::kStartTimeout;
using viskor_tests::ReadScreenshot;
using viskor_tests::ScanOf;
using viskor_tests::ScreenRect;
using viskor_tests::ViskordProcess;
using viskor_tests::XServer;

constexpr seconds kWindowsServerTimeout{20};
// A bound on the wall clock for a sanitizer build that draws every frame in software on a busy
// machine; the game itself steps by frames.
constexpr seconds kWindowsRunTimeout{300};

constexpr const char* kWindowsLevel = "data\\maps\\windows.ssl";
constexpr const char* kWindowsCamera =
    "<Section name=\"CAMERA\">\n"
    "        <Key name=\"X\">1850.000</Key>\n"
    "        <Key name=\"Y\">300.000</Key>\n"
    "        <Key name=\"Z\">330.000</Key>\n"
    "        <Key name=\"A\">3.100</Key>\n"
    "        <Key name=\"B\">0.450</Key>\n"
    "        <Key name=\"G\">0.000</Key>\n"
    "    </Section>";
// One second of game time after the start the counter box shows a text of its own.
constexpr const char* kWindowsTriggers = R"xml(<?xml version="1.0" encoding="windows-1251" standalone="yes" ?>
<triggers>
    <trigger name="RaidersCount">
        <event eventid="GE_TIME_PERIOD" timeout="1" />
        <script>
            GET_GLOBAL_OBJECT("g_ObjContainer"):CounterBox(1, "", "Raiders left: 3", 0)
            trigger:Deactivate()
        </script>
    </trigger>
</triggers>
)xml";
constexpr int kOwnTroops = 12;

// The mage and his army of twelve troops of one swordsman each, in two rows of six.
std::string WindowsScene() {
  std::string troops;
  for (int i = 0; i < kOwnTroops; ++i) {
    const std::string pos =
        "(" + std::to_string(1700 + 60 * (i % 6)) + ".000," + std::to_string(560 + 80 * (i / 6)) + ".000,0.000)";
    troops += "        <object ModelName=\"Swordsmen\" pos=\"" + pos + "\" Belong=\"1\">\n"
              "            <object ModelName=\"Swordsman\" pos=\"" + pos + "\" Belong=\"1\" />\n"
              "        </object>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\" ?>\n"
         "<Scene ExpEqualValue=\"500000.000\">\n"
         "    <Version Number=\"1.0\" />\n"
         "    <relationship />\n"
         "    <object ModelName=\"Player1\" name=\"Player1\" pos=\"(1760.000,480.000,0.000)\" Belong=\"1\" "
         "cur_exp=\"1000\" />\n"
         "    <object ModelName=\"Army\" name=\"Wardens\" pos=\"(1850.000,600.000,0.000)\" Belong=\"1\">\n" +
         troops + "    </object>\n</Scene>\n";
}

// The sample level's file with the test's scene, triggers and camera.
std::string WindowsLevelFile(std::string level) {
  static const std::regex kCamera("<Section name=\"CAMERA\">[\\s\\S]*?</Section>");
  static const std::regex kScene("<Key name=\"SERVERDYN\">scene.xml</Key>");
  static const std::regex kTriggers("<Key name=\"TRIGGERSNAME\">triggers.xml</Key>");
  level = std::regex_replace(level, kCamera, kWindowsCamera);
  level = std::regex_replace(level, kScene, "<Key name=\"SERVERDYN\">windows.xml</Key>");
  return std::regex_replace(level, kTriggers, "<Key name=\"TRIGGERSNAME\">windows_triggers.xml</Key>");
}

// Rectangles of the 800 by 600 screenshots. The counter box at the top left; the message log's
// buttons and the start of its lines, at the top right; the player panel below it; the fading
// line, left of the middle; the minimap at the right; the full map's picture and the spell
// book, in the middle; grass at the left edge, which no window covers and nothing moves on.
constexpr ScreenRect kCounterBox{4, 62, 140, 34};
constexpr ScreenRect kMessageLog{490, 2, 94, 98};
constexpr ScreenRect kPlayerPanel{590, 190, 205, 90};
constexpr ScreenRect kFadingLine{50, 414, 150, 20};
constexpr ScreenRect kMinimap{692, 356, 104, 104};
constexpr ScreenRect kFullMap{205, 80, 390, 390};
constexpr ScreenRect kSpellBook{100, 70, 600, 450};
constexpr ScreenRect kOpenGrass{0, 160, 85, 90};
// The troop label grid: cell k stands in column k mod 11 and row k div 11, counted from the
// bottom right leftwards and upwards, 57 by 70 apart on the 1024 by 768 interface screen; a
// rectangle a little inside the label.
constexpr int kGridColumns = 11;
ScreenRect GridCell(int k) {
  constexpr float kScale = 800.0f / 1024.0f;
  const float x = (1024.0f - 160.0f - 51.0f - 6.0f - 57.0f * static_cast<float>(k % kGridColumns)) * kScale;
  const float y = (768.0f - 6.0f - 64.0f - 70.0f * static_cast<float>(k / kGridColumns)) * kScale;
  return {static_cast<uint32_t>(x) + 2, static_cast<uint32_t>(y) + 2, 36, 46};
}

// The label of a cell cut out of a screenshot, and the whole of such a cut-out.
constexpr ScreenRect kLabelPicture{0, 0, 36, 46};
TestImage LabelPicture(const TestImage& shot, int k) {
  const ScreenRect cell = GridCell(k);
  return reference_images::Crop(shot, cell.x, cell.y, cell.w, cell.h);
}

// The screenshots of the run, in the order of the script.
enum Shot { kHidden, kShown, kFullMapOpen, kSpellBookOpen, kClosedAgain, kShots };

class ViskordGameWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_TRUE(m_x.Start(kWindowsServerTimeout)) << "Xvfb did not start";
  }

  XServer m_x;
};

TEST_F(ViskordGameWindowsTest, TheInterfaceShowsItsWindowsAndTheFullMapAndTheSpellBookOpenOverThem) {
  GameFolder game("vidWidth=\"800\" vidHeight=\"600\" vidFullScreen=\"0\"", "");
  game.Dir().Write("data/maps/windows.ssl", WindowsLevelFile(ReadFile(game.Dir().File("data/maps/greenvale.ssl"))));
  game.Dir().Write("data/maps/greenvale/windows.xml", WindowsScene());
  game.Dir().Write("data/maps/greenvale/windows_triggers.xml", kWindowsTriggers);
  // The first screenshot comes once the troop information has arrived and the counter box is
  // up; each later one a frame after the key that changes the view, as the frame that follows
  // a key is the first to show what it did.
  KeyScript keys = KeyScript::Stepped();
  keys.Wait(25 * kFixedStepMs).Tap(kScanF12);
  keys.Tap(kScanBackspace).Wait(kFixedStepMs).Tap(kScanF12);
  keys.Tap(ScanOf('m')).Wait(kFixedStepMs).Tap(kScanF12).Tap(ScanOf('m')).Wait(kFixedStepMs);
  keys.Tap(ScanOf('b')).Wait(kFixedStepMs).Tap(kScanF12).Tap(ScanOf('b')).Wait(kFixedStepMs);
  keys.Tap(kScanF12).Tap(kScanConsole).Type("/quit");
  game.Dir().Write("keys.txt", "0 focus on\n" + keys.Text());

  ViskordProcess program;
  ASSERT_TRUE(program.Start(
      VISKORD_PATH, game.Dir().Path(),
      {"-level", kWindowsLevel, "-seed", "7", "-fixedStep", kFixedStep, "-console", "-inputScript", "keys.txt"},
      {{"DISPLAY", m_x.Display()}, {"SDL_VIDEODRIVER", "x11"}}));
  ASSERT_TRUE(program.WaitForLog(kGameRuns, kStartTimeout)) << program.Log();
  ASSERT_EQ(program.WaitForExit(kWindowsRunTimeout), 0) << program.Log();
  std::vector<TestImage> shots;
  for (int i = 0; i < kShots; ++i) {
    shots.push_back(ReadScreenshot(game.Dir().File("screen0000" + std::to_string(i) + ".tga")));
    ASSERT_EQ(shots.back().width, 800u) << "screenshot " << i << "\n" << program.Log();
    ASSERT_EQ(shots.back().height, 600u) << "screenshot " << i;
  }
  // The view behind the windows stands still from screenshot to screenshot.
  for (int i = kShown; i < kShots; ++i) {
    EXPECT_LT(DifferingPixels(shots[kHidden], shots[i], kOpenGrass), Area(kOpenGrass) / 50) << "screenshot " << i;
  }

  const TestImage& hidden = shots[kHidden];
  const TestImage& shown = shots[kShown];
  EXPECT_GT(DifferingPixels(hidden, shown, kCounterBox), Area(kCounterBox) / 2) << "no counter box";
  EXPECT_GT(DifferingPixels(hidden, shown, kMessageLog), Area(kMessageLog) / 10) << "no message log";
  EXPECT_GT(DifferingPixels(hidden, shown, kPlayerPanel), Area(kPlayerPanel) / 2) << "no player panel";
  EXPECT_GT(DifferingPixels(hidden, shown, kFadingLine), Area(kFadingLine) / 30) << "no fading line";
  EXPECT_GT(DifferingPixels(hidden, shown, kMinimap), Area(kMinimap) / 2) << "no minimap";
  // Eleven labels fill the grid's bottom row and the twelfth stands above its first, each alike
  // (the troops are alike) and none covered by another window; the cell beside the twelfth
  // stays empty.
  const TestImage firstLabel = LabelPicture(shown, 0);
  for (int k = 0; k < kOwnTroops; ++k) {
    EXPECT_GT(DifferingPixels(hidden, shown, GridCell(k)), Area(GridCell(k)) * 3 / 4) << "no troop label in cell " << k;
    EXPECT_LT(DifferingPixels(firstLabel, LabelPicture(shown, k), kLabelPicture), Area(kLabelPicture) / 5)
        << "cell " << k << " does not show a troop label like the first";
  }
  EXPECT_LT(DifferingPixels(hidden, shown, GridCell(kOwnTroops)), Area(GridCell(kOwnTroops)) / 10)
      << "a label in cell " << kOwnTroops;

  EXPECT_GT(DifferingPixels(shown, shots[kFullMapOpen], kFullMap), Area(kFullMap) / 3) << "the full map did not open";
  EXPECT_GT(DifferingPixels(shown, shots[kSpellBookOpen], kSpellBook), Area(kSpellBook) / 2)
      << "the spell book did not open";
  // M closed the map and B the book: the view is back as it was but for trees in the wind.
  EXPECT_LT(DifferingPixels(shown, shots[kClosedAgain], kFullMap), Area(kFullMap) / 5) << "the full map stayed";
  EXPECT_LT(DifferingPixels(shown, shots[kClosedAgain], kSpellBook), Area(kSpellBook) / 5) << "the spell book stayed";
}

}  // namespace
