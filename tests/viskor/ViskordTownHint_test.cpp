// The real program on a small level of the test's own, in a window of a real X server: the
// object hint while the hint key (Alt) is held with the mouse over an own troop, over an enemy
// troop and over a chest (and none over bare ground), and the town window once the player talks to the town he stands by
// (T). Each picture is compared with the same view a moment before, without the hint or the
// window. The camera is the level's own and stays where the level file puts it, so every
// object shows at a known pixel; the mouse moves there through the X server, as a person moves
// it. One program start takes every screenshot. Skipped where Xvfb or xdotool is not installed
// (scripts/deps.sh installs both).

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <utility>

#include "support/EngineTest.h"
#include "viskor/GameFolder.h"
#include "viskor/KeyScript.h"
#include "viskor/Screenshot.h"
#include "viskor/ViskordProcess.h"
#include "viskor/XServer.h"

namespace viskord_town_hint_tests {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing_support::ReadFile;
using testing_support::TestImage;
using viskor_tests::Brightness;
using viskor_tests::GameFolder;
using viskor_tests::KeyScript;
using viskor_tests::ReadScreenshot;
using viskor_tests::ViskordProcess;
using viskor_tests::XServer;

constexpr const char* kTownHintLevel = "data\\maps\\townhint.ssl";
constexpr seconds kTownHintServerTimeout{20};
constexpr seconds kTownHintWindowTimeout{30};
constexpr seconds kTownHintFocusTimeout{10};
// A bound on the wall clock for one screenshot of a sanitizer build that draws in software on
// a busy machine; the game itself steps by frames.
constexpr seconds kTownHintShotTimeout{60};
constexpr milliseconds kTownHintPollInterval{50};
constexpr int kScanBackspace = 0x0E;

// The mage on the sample level's flat north-east plain with a troop of his far ahead of the
// camera, a chest of gold before it, an enemy troop nearer the camera, further from the mage's
// troop than a swordsman sees, and his own town behind the camera, within talking reach.
constexpr const char* kTownHintScene = R"xml(<?xml version="1.0" encoding="windows-1251" standalone="yes" ?>
<Scene ExpEqualValue="500000.000">
    <Version Number="1.0" />
    <relationship />
    <object ModelName="Player1" name="Player1" pos="(1760.000,620.000,0.000)" Belong="1" cur_exp="1000" gold="500" />
    <object ModelName="Town" name="Hometown" pos="(1700.000,1300.000,0.000)" Belong="1" />
    <object ModelName="Army" name="Wardens" pos="(1840.000,560.000,0.000)" Belong="1">
        <object ModelName="Swordsmen" name="Left" pos="(1800.000,560.000,0.000)" Belong="1">
            <object ModelName="Swordsman" pos="(1780.000,540.000,0.000)" Belong="1" />
            <object ModelName="Swordsman" pos="(1820.000,540.000,0.000)" Belong="1" />
            <object ModelName="Swordsman" pos="(1800.000,580.000,0.000)" Belong="1" />
        </object>
    </object>
    <object ModelName="Army" name="Raiders" pos="(1980.000,900.000,0.000)" Belong="2">
        <object ModelName="Swordsmen" name="Foe" pos="(1980.000,900.000,0.000)" Belong="2">
            <object ModelName="Swordsman" pos="(1960.000,880.000,0.000)" Belong="2" />
            <object ModelName="Swordsman" pos="(2000.000,880.000,0.000)" Belong="2" />
            <object ModelName="Swordsman" pos="(1980.000,920.000,0.000)" Belong="2" />
        </object>
    </object>
    <object ModelName="Gold" name="Box" pos="(1850.000,700.000,0.000)" Amount="25" />
</Scene>
)xml";

// The camera within talking reach of the town, looking north down the plain at the rest.
constexpr const char* kTownHintCamera =
    "<Section name=\"CAMERA\">\n"
    "        <Key name=\"X\">1880.000</Key>\n"
    "        <Key name=\"Y\">1160.000</Key>\n"
    "        <Key name=\"Z\">240.000</Key>\n"
    "        <Key name=\"A\">0.000</Key>\n"
    "        <Key name=\"B\">0.500</Key>\n"
    "        <Key name=\"G\">0.000</Key>\n"
    "    </Section>";

struct TownHintPoint {
  int x, y;
};
struct TownHintRect {
  int x, y, w, h;
};

// Where the program's pointer starts, in its 800 by 600 view.
constexpr TownHintPoint kMouseStart{100, 100};
// The pixels of the middle swordsman of the own troop, of the front right one of the enemy's
// and of the chest, from the level file's camera; and where each one's hint then stands (at
// the mouse, kept from the right edge), a little inside its frame.
constexpr TownHintPoint kOwnTroop{307, 156};
constexpr TownHintRect kOwnTroopHint{310, 160, 240, 95};
constexpr TownHintPoint kEnemyTroop{633, 383};
constexpr TownHintRect kEnemyTroopHint{635, 388, 160, 65};
constexpr TownHintPoint kChest{358, 224};
constexpr TownHintRect kChestHint{361, 227, 144, 48};
// Ground where nothing stands and no window lies, and beside it where a hint would stand.
constexpr TownHintPoint kOpenGround{500, 500};
constexpr TownHintRect kOpenGroundHint{503, 504, 150, 50};
// The town window (112, 84, 800, 600 on the 1024 by 768 interface screen), a little inside.
constexpr TownHintRect kTownWindow{90, 68, 620, 464};
// A pixel differs when its brightness changes by more than this. Swaying trees change a
// tenth of a rectangle at most between two screenshots; a hint or a window more than half.
constexpr int kPixelChange = 40;

// The sample level's file with the test's scene and camera and without its triggers.
std::string TownHintLevel(const std::string& level) {
  static const std::regex kCamera("<Section name=\"CAMERA\">[\\s\\S]*?</Section>");
  std::string text = std::regex_replace(level, kCamera, kTownHintCamera);
  text = std::regex_replace(text, std::regex("<Key name=\"SERVERDYN\">scene.xml</Key>"),
                            "<Key name=\"SERVERDYN\">townhint.xml</Key>");
  return std::regex_replace(text, std::regex("<Key name=\"TRIGGERSNAME\">triggers.xml</Key>"), "");
}

// Pixels of the rectangle, clipped to the images, whose brightness differs between the two.
int TownHintChanged(const TestImage& a, const TestImage& b, const TownHintRect& r) {
  int changed = 0;
  for (int y = std::max(r.y, 0); y < std::min<int>(r.y + r.h, static_cast<int>(a.height)); ++y) {
    for (int x = std::max(r.x, 0); x < std::min<int>(r.x + r.w, static_cast<int>(a.width)); ++x) {
      const auto px = static_cast<uint32_t>(x);
      const auto py = static_cast<uint32_t>(y);
      changed += std::abs(Brightness(a.At(px, py)) - Brightness(b.At(px, py))) > kPixelChange ? 1 : 0;
    }
  }
  return changed;
}

int TownHintArea(const TownHintRect& r) { return r.w * r.h; }

int TownHintCount(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

class ViskordTownHintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_TRUE(m_x.Start(kTownHintServerTimeout)) << "Xvfb did not start";
    m_game.Dir().Write("data/maps/townhint.ssl",
                       TownHintLevel(ReadFile(m_game.Dir().File("data/maps/greenvale.ssl"))));
    m_game.Dir().Write("data/maps/greenvale/townhint.xml", kTownHintScene);
    // Once the fog of war has lifted around the player's units (it is renewed every 20th
    // frame), Backspace shows the game's windows, which a level start keeps hidden; a
    // screenshot some frames later tells that the script has played.
    KeyScript keys = KeyScript::Stepped();
    keys.Wait(25 * viskor_tests::kFixedStepMs).Tap(kScanBackspace).Wait(10 * viskor_tests::kFixedStepMs);
    keys.Tap(viskor_tests::kScanF12);
    m_game.Dir().Write("keys.txt", "0 focus on\n" + keys.Text());
    ASSERT_TRUE(m_program.Start(VISKORD_PATH, m_game.Dir().Path(),
                                {"-level", kTownHintLevel, "-seed", "7", "-fixedStep", viskor_tests::kFixedStep,
                                 "-inputScript", "keys.txt"},
                                {{"DISPLAY", m_x.Display()}, {"SDL_VIDEODRIVER", "x11"}}));
    ASSERT_TRUE(m_program.WaitForLog(viskor_tests::kGameRuns, viskor_tests::kStartTimeout)) << m_program.Log();
    const std::string window = m_x.WaitForWindow(m_program.Pid(), kTownHintWindowTimeout);
    ASSERT_FALSE(window.empty()) << "no window of the program on " << m_x.Display();
    ASSERT_TRUE(m_x.Focus(window, kTownHintFocusTimeout)) << "the window did not get the focus";
    ASSERT_TRUE(WaitForShots(1)) << m_program.Log();
  }

  void TearDown() override {
    if (m_program.Pid() <= 0) return;
    m_program.Signal(SIGTERM);
    EXPECT_EQ(m_program.WaitForExit(viskor_tests::kExitTimeout), 0) << m_program.Log();
  }

  bool WaitForShots(int count) {
    const auto deadline = std::chrono::steady_clock::now() + kTownHintShotTimeout;
    while (TownHintCount(m_program.Log(), "Screen shot") < count) {
      if (m_program.HasEnded() || std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(kTownHintPollInterval);
    }
    return true;
  }

  // Two screenshots, the second pressed for once the first is written, so that at least one
  // whole frame lies between what was done before and the picture; the second.
  TestImage Shot() {
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(m_x.Xdotool("key F12"));
      EXPECT_TRUE(WaitForShots(++m_shots)) << m_program.Log();
    }
    char name[32];
    std::snprintf(name, sizeof name, "screen%05d.tga", m_shots - 1);
    TestImage image = ReadScreenshot(m_game.Dir().File(name));
    EXPECT_EQ(image.width, 800u) << name;
    EXPECT_EQ(image.height, 600u) << name;
    return image;
  }

  void MoveMouseTo(TownHintPoint to) {
    ASSERT_TRUE(m_x.Xdotool("mousemove_relative -- " + std::to_string(to.x - m_mouse.x) + " " +
                            std::to_string(to.y - m_mouse.y)));
    m_mouse = to;
  }

  // The view with the mouse at the point, and again with the hint key held there.
  std::pair<TestImage, TestImage> HintShots(TownHintPoint at) {
    MoveMouseTo(at);
    TestImage without = Shot();
    EXPECT_TRUE(m_x.Xdotool("keydown Alt_L"));
    TestImage with = Shot();
    EXPECT_TRUE(m_x.Xdotool("keyup Alt_L"));
    return {without, with};
  }

  XServer m_x;  // first made, last gone: the program ends before its display
  GameFolder m_game{"vidWidth=\"800\" vidHeight=\"600\" vidFullScreen=\"0\" debugMode=\"0\"", ""};
  ViskordProcess m_program;
  int m_shots = 1;
  TownHintPoint m_mouse = kMouseStart;
};

TEST_F(ViskordTownHintTest, TheHintKeyTellsOfTroopsAndChestsAndTheTownKeyOpensTheTownWindow) {
  struct Case {
    const char* what;
    TownHintPoint at;
    TownHintRect hint;
    bool shown;
  };
  const Case cases[] = {{"an own troop", kOwnTroop, kOwnTroopHint, true},
                        {"an enemy troop", kEnemyTroop, kEnemyTroopHint, true},
                        {"a chest", kChest, kChestHint, true},
                        {"bare ground", kOpenGround, kOpenGroundHint, false}};
  for (const Case& c : cases) {
    const auto [without, with] = HintShots(c.at);
    ASSERT_FALSE(without.pixels.empty() || with.pixels.empty()) << c.what;
    const int changed = TownHintChanged(without, with, c.hint);
    if (c.shown) {
      EXPECT_GT(changed, TownHintArea(c.hint) / 2) << "no hint over " << c.what;
    } else {
      EXPECT_LT(changed, TownHintArea(c.hint) / 10) << "a hint over " << c.what;
    }
  }

  // The town key, with the mouse on the bare ground.
  const TestImage view = Shot();
  ASSERT_TRUE(m_x.Xdotool("key t"));
  const TestImage town = Shot();
  ASSERT_FALSE(view.pixels.empty() || town.pixels.empty());
  EXPECT_GT(TownHintChanged(view, town, kTownWindow), TownHintArea(kTownWindow) / 2)
      << "the town window did not open";
  EXPECT_EQ(m_program.Log().find("CVokaris::OpenTownWindow"), std::string::npos) << m_program.Log();
}

}  // namespace
}  // namespace viskord_town_hint_tests
