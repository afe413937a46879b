// The player profiles of the real program, in a window of a real X server, worked as a person
// works them: xdotool moves the mouse to the widgets (their places come from the dialog files
// and the game menu's layout), clicks and types. "Local Game" without a profile opens the
// player page; names that are no profile name are refused there and make nothing; "Alice" with
// the green mage gets her folder and file, becomes the current profile and shows on the page.
// A second start of the program in the same folder has her again; deleting her after the two
// questions removes her folder and empties the current profile.
//
// The program runs at its own pace: every step waits, screenshot after screenshot (F12), until
// the screen shows what the step did, so that no step depends on how fast the frames come. The
// menu level stays out: its scene would cost seconds a frame and hide nothing the menus do.
// Skipped where Xvfb or xdotool is not installed (scripts/deps.sh installs both).

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/EngineTest.h"
#include "viskor/GameFolder.h"
#include "viskor/Screenshot.h"
#include "viskor/ViskordProcess.h"
#include "viskor/XServer.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testing_support::TestImage;
using viskor_tests::Area;
using viskor_tests::DifferingPixels;
using viskor_tests::GameFolder;
using viskor_tests::kExitTimeout;
using viskor_tests::kStartTimeout;
using viskor_tests::kStarted;
using viskor_tests::LitPixels;
using viskor_tests::ReadScreenshot;
using viskor_tests::ScreenRect;
using viskor_tests::ViskordProcess;
using viskor_tests::XServer;

constexpr seconds kProfileServerTimeout{20};
constexpr seconds kProfileWindowTimeout{30};
constexpr seconds kProfileFocusTimeout{10};
// Bounds on the wall clock only: for one screenshot of a sanitizer build on a busy machine, and
// for a file the program writes or removes.
constexpr seconds kProfileShotTimeout{60};
constexpr milliseconds kProfilePollInterval{50};
// Screenshots a step may take before what it waits for must be on the screen.
constexpr int kProfileShotsPerStep = 25;
// The log's line for a screenshot written whole.
constexpr const char* kScreenShotLine = "Screen shot";

// The interface lays its windows out on a 1024 by 768 screen, stretched over the 800 by 600
// window.
constexpr double kInterfaceScale = 800.0 / 1024.0;
int ToScreen(double interfaceCoordinate) {
  return static_cast<int>(std::lround(interfaceCoordinate * kInterfaceScale));
}

struct ProfileScreenPoint {
  int x, y;
};
ProfileScreenPoint CentreOf(double x, double y, double w, double h) {
  return {ToScreen(x + w / 2), ToScreen(y + h / 2)};
}

// MainMenuWnd.xml: the window at (60, 300), its "Local Game" button at (20, 64), 220 by 40.
const ProfileScreenPoint kLocalGame = CentreOf(60 + 20, 300 + 64, 220, 40);
// The game menu: 300 by 700, centred, its buttons 10 from its sides, the first 50 below its
// top, each 30 high and a quarter of that apart.
constexpr double kMenuLeft = (1024 - 300) / 2.0;
constexpr double kMenuTop = (768 - 700) / 2.0;
ProfileScreenPoint MenuRow(int row) { return CentreOf(kMenuLeft + 10, kMenuTop + 50 + 37.5 * row, 280, 30); }
// Rows of the player page and of the game page "Local Game".
constexpr int kCreatePlayerRow = 1;
constexpr int kDeletePlayerRow = 2;
constexpr int kPlayerMenuRow = 1;
// selectplayer.xml: the dialog at (272, 174), its name field at (160, 56), 300 by 28, the green
// mage's button at (132, 100), 104 by 30, and OK at (124, 366), 110 by 32.
constexpr double kDialogLeft = 272;
constexpr double kDialogTop = 174;
const ProfileScreenPoint kNameField = CentreOf(kDialogLeft + 160, kDialogTop + 56, 300, 28);
const ProfileScreenPoint kGreenWizard = CentreOf(kDialogLeft + 132, kDialogTop + 100, 104, 30);
const ProfileScreenPoint kDialogOk = CentreOf(kDialogLeft + 124, kDialogTop + 366, 110, 32);

// The list of players (ListBoxDlg, laid out by its code): its rows of the interface's font, the
// first row's middle and the step from row to row on the 800 by 600 screen.
constexpr int kListFirstRowY = 245;
constexpr int kListRowStep = 15;
constexpr int kListRowX = 400;

// The game menu's inside; the band of its header, where the current player's name stands;
// beside the menu on the right and above the middle, where only the dialogs that stand over the
// menu reach (the new-player dialog, 480 by 420, and the list of players, 450 wide), not the
// message boxes; the middle of the screen, where the message boxes stand, as wide as their text
// and a few lines high.
constexpr ScreenRect kInsideTheMenu{290, 70, 220, 480};
constexpr ScreenRect kHeaderBand{283, 39, 234, 24};
constexpr ScreenRect kBesideTheMenu{524, 205, 40, 40};
constexpr ScreenRect kMessageBox{290, 240, 220, 135};

bool DialogBesideTheMenu(const TestImage& shot) {
  return LitPixels(shot, kBesideTheMenu) > Area(kBesideTheMenu) / 2;
}
bool NothingBesideTheMenu(const TestImage& shot) { return LitPixels(shot, kBesideTheMenu) == 0; }
bool MenuShown(const TestImage& shot) {
  return LitPixels(shot, kInsideTheMenu) > Area(kInsideTheMenu) / 3 && NothingBesideTheMenu(shot);
}
// The middle of the screen, below the buttons of the menu's pages, differs from what it showed
// before the box came.
bool BoxOver(const TestImage& shot, const TestImage& without) {
  return DifferingPixels(shot, without, kMessageBox) > Area(kMessageBox) / 10;
}
bool SameMiddle(const TestImage& shot, const TestImage& other) {
  return DifferingPixels(shot, other, kMessageBox) < Area(kMessageBox) / 100;
}
// Another text in the box: some of its letters differ.
bool OtherText(const TestImage& shot, const TestImage& box) {
  return DifferingPixels(shot, box, kMessageBox) > 100;
}
// The header differs from the one of a menu without a player's name by the letters of a name.
bool NameInTheHeader(const TestImage& shot, const TestImage& nameless) {
  return DifferingPixels(shot, nameless, kHeaderBand) > 100;
}

// The names of the entries of the folder.
std::set<std::string> FolderEntries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The row of the profile in the list of players, which shows the folders that hold a profile
// file in the order the folder gives them; -1 when it is not there.
int ListRowOf(const fs::path& profiles, const std::string& name) {
  int row = 0;
  for (const auto& entry : fs::directory_iterator(profiles)) {
    if (!fs::exists(entry.path() / "Profile.xml")) continue;
    if (entry.path().filename() == name) return row;
    ++row;
  }
  return -1;
}

// One start of the program in the game folder, worked through the X server's mouse and
// keyboard.
class ProfileSession {
 public:
  ProfileSession(const XServer& x, const GameFolder& game, int& shotsSoFar)
      : m_x(x), m_game(game), m_shots(shotsSoFar) {}

  bool Start() {
    if (!m_program.Start(VISKORD_PATH, m_game.Dir().Path(), {},
                         {{"DISPLAY", m_x.Display()}, {"SDL_VIDEODRIVER", "x11"}})) {
      return false;
    }
    if (!m_program.WaitForLog(kStarted, kStartTimeout)) return false;
    const std::string window = m_x.WaitForWindow(m_program.Pid(), kProfileWindowTimeout);
    if (window.empty() || !m_x.Focus(window, kProfileFocusTimeout)) return false;
    // The pointer into the window, wherever an earlier program left it; then into the top left
    // corner, where the program's own pointer stops too: from there every move is by the
    // difference to where it goes.
    if (!m_x.Xdotool("mousemove --window " + window + " 400 300") || Shoot().width == 0) return false;
    return m_x.Xdotool("mousemove_relative -- -4000 -4000") && Shoot().width != 0;
  }

  // A clean quit, as a closed window or Ctrl+C gives; the exit status.
  int Quit() {
    m_program.Signal(SIGTERM);
    const int status = m_program.WaitForExit(kExitTimeout);
    m_log = m_program.Log();
    return status;
  }

  // F12 and the screenshot it wrote, once the log says it is whole; an empty image when no
  // screenshot came within the bound.
  TestImage Shoot() {
    const std::string name = FileOfShot(m_shots);
    const int before = m_program.LogCount(kScreenShotLine);
    if (!m_x.Xdotool("key F12")) return {};
    if (!m_program.WaitForLog(kScreenShotLine, kProfileShotTimeout, before + 1)) return {};
    ++m_shots;
    TestImage shot = ReadScreenshot(m_game.Dir().File(name));
    if (shot.width != 800 || shot.height != 600) return {};
    return shot;
  }

  // Screenshots until one shows what shown asks for; that one, or an empty image when none did
  // within the step's number of screenshots.
  TestImage ShootUntil(const std::function<bool(const TestImage&)>& shown) {
    for (int i = 0; i < kProfileShotsPerStep; ++i) {
      TestImage shot = Shoot();
      if (shot.width == 0) return {};
      if (shown(shot)) return shot;
    }
    return {};
  }

  // The mouse to the point and a click of the left button there; a screenshot after it, so that
  // the next click cannot come in the same frame and move the pointer before this one is done.
  bool Click(ProfileScreenPoint at) { return MoveTo(at) && m_x.Xdotool("click 1") && Shoot().width != 0; }
  bool MoveTo(ProfileScreenPoint at) {
    const bool moved = m_x.Xdotool("mousemove_relative -- " + std::to_string(at.x - m_mouse.x) + " " +
                                   std::to_string(at.y - m_mouse.y)).has_value();
    m_mouse = at;
    return moved;
  }
  bool Type(const std::string& text) { return m_x.Xdotool("type -- '" + text + "'").has_value(); }
  bool Key(const std::string& key) { return m_x.Xdotool("key " + key).has_value(); }

  std::string Log() const { return m_log.empty() ? m_program.Log() : m_log; }

 private:
  static std::string FileOfShot(int index) {
    char name[32];
    std::snprintf(name, sizeof(name), "screen%05d.tga", index);
    return name;
  }

  const XServer& m_x;
  const GameFolder& m_game;
  int& m_shots;  // screenshots in the folder, from all runs
  ViskordProcess m_program;
  ProfileScreenPoint m_mouse{0, 0};
  std::string m_log;
};

class ViskordProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_TRUE(m_x.Start(kProfileServerTimeout)) << "Xvfb did not start";
  }

  fs::path Profiles() const { return fs::path(m_game.Dir().Path()) / "data" / "profiles"; }

  // True once the path is gone; false after the bound.
  static bool WaitUntilGone(const fs::path& path) {
    const auto deadline = std::chrono::steady_clock::now() + kProfileShotTimeout;
    while (fs::exists(path)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(kProfilePollInterval);
    }
    return true;
  }

  XServer m_x;  // first made, last gone: the program ends before its display
  GameFolder m_game{"vidWidth=\"800\" vidHeight=\"600\" vidFullScreen=\"0\" DoNotLoadMainmenuLevel=\"1\"", ""};
  int m_shots = 0;
};

TEST_F(ViskordProfileTest, APlayerIsMadeRefusedNamesMakeNothingAndDeletingTheCurrentOneEmptiesTheProfile) {
  const std::set<std::string> profilesAtFirst = FolderEntries(Profiles());
  TestImage nameless;  // the player page of the first start, before there is a player
  {
    ProfileSession session(m_x, m_game, m_shots);
    ASSERT_TRUE(session.Start()) << session.Log();
    ASSERT_TRUE(session.Click(kLocalGame));
    nameless = session.ShootUntil(MenuShown);
    ASSERT_NE(nameless.width, 0u) << "no game menu after \"Local Game\"\n" << session.Log();

    // Each refused name: the new-player dialog, the name, OK; a message box says no, Enter
    // closes it, and the dialog is gone with it.
    // The longest name is 32 letters; 33 narrow ones still fit the name field.
    const std::string tooLong(33, 'i');
    const std::vector<std::string> refused = {"..", "a/b", "a\\b", " x", tooLong};
    for (const std::string& name : refused) {
      SCOPED_TRACE("\"" + name + "\"");
      ASSERT_TRUE(session.Click(MenuRow(kCreatePlayerRow)));
      ASSERT_NE(session.ShootUntil(DialogBesideTheMenu).width, 0u) << "no new-player dialog";
      ASSERT_TRUE(session.Click(kNameField));
      ASSERT_TRUE(session.Type(name));
      ASSERT_NE(session.Shoot().width, 0u) << "the name is typed before OK is clicked";
      ASSERT_TRUE(session.Click(kDialogOk));
      ASSERT_NE(session.ShootUntil([&](const TestImage& shot) {
                  return NothingBesideTheMenu(shot) && BoxOver(shot, nameless);
                }).width,
                0u)
          << "no message box";
      ASSERT_TRUE(session.Key("Return"));
      const TestImage after = session.ShootUntil([&](const TestImage& shot) {
        return NothingBesideTheMenu(shot) && SameMiddle(shot, nameless);
      });
      ASSERT_NE(after.width, 0u) << "the dialog or the box stayed";
      EXPECT_EQ(FolderEntries(Profiles()), profilesAtFirst);
    }

    // Alice, the green mage.
    const TestImage beforeAlice = session.Shoot();
    ASSERT_TRUE(session.Click(MenuRow(kCreatePlayerRow)));
    ASSERT_NE(session.ShootUntil(DialogBesideTheMenu).width, 0u) << "no new-player dialog";
    ASSERT_TRUE(session.Click(kNameField));
    ASSERT_TRUE(session.Type("Alice"));
    ASSERT_TRUE(session.Click(kGreenWizard));
    ASSERT_TRUE(session.Click(kDialogOk));
    const TestImage withAlice = session.ShootUntil([&](const TestImage& shot) {
      return NothingBesideTheMenu(shot) && NameInTheHeader(shot, beforeAlice);
    });
    ASSERT_NE(withAlice.width, 0u) << "no name in the menu's header\n" << session.Log();
    EXPECT_FALSE(NameInTheHeader(beforeAlice, nameless)) << "a name in the header before there is a player";
    ASSERT_EQ(session.Quit(), 0) << session.Log();
  }
  const fs::path alice = Profiles() / "Alice" / "Profile.xml";
  const std::string file = testing_support::ReadFile(alice.string());
  EXPECT_NE(file.find("<Profile name=\"Alice\" modelName=\"GreenWizard\" title=\"Alice\">"), std::string::npos) << file;
  EXPECT_NE(file.find("<GameSettings DialogPause=\"0\""), std::string::npos) << file;
  EXPECT_NE(m_game.Config().find(" profile=\"Alice\""), std::string::npos) << m_game.Config();

  // The next start has her as the current player: "Local Game" opens the game page under her
  // name; on the player page below it she is deleted, with a yes to both questions.
  ProfileSession session(m_x, m_game, m_shots);
  ASSERT_TRUE(session.Start()) << session.Log();
  ASSERT_TRUE(session.Click(kLocalGame));
  const TestImage gamePage = session.ShootUntil([&](const TestImage& shot) {
    return MenuShown(shot) && NameInTheHeader(shot, nameless);
  });
  ASSERT_NE(gamePage.width, 0u) << "no game page with the player's name\n" << session.Log();
  ASSERT_TRUE(session.Click(MenuRow(kPlayerMenuRow)));
  const TestImage playerPage = session.ShootUntil([&](const TestImage& shot) {
    return DifferingPixels(shot, gamePage, kInsideTheMenu) > Area(kInsideTheMenu) / 50;
  });
  ASSERT_NE(playerPage.width, 0u) << "no player page";
  ASSERT_TRUE(session.Click(MenuRow(kDeletePlayerRow)));
  ASSERT_NE(session.ShootUntil(DialogBesideTheMenu).width, 0u) << "no list of players";
  const int row = ListRowOf(Profiles(), "Alice");
  ASSERT_GE(row, 0);
  ASSERT_TRUE(session.Click({kListRowX, kListFirstRowY + kListRowStep * row}));
  // Out of the way of the questions, back where the player page was shot.
  ASSERT_TRUE(session.MoveTo(MenuRow(kDeletePlayerRow)));
  ASSERT_TRUE(session.Key("Return"));
  const TestImage firstQuestion = session.ShootUntil([&](const TestImage& shot) {
    return NothingBesideTheMenu(shot) && BoxOver(shot, playerPage);
  });
  ASSERT_NE(firstQuestion.width, 0u) << "no first question";
  EXPECT_TRUE(fs::exists(alice));
  ASSERT_TRUE(session.Key("Return"));
  ASSERT_NE(session.ShootUntil([&](const TestImage& shot) {
              return BoxOver(shot, playerPage) && OtherText(shot, firstQuestion);
            }).width,
            0u)
      << "no second question";
  EXPECT_TRUE(fs::exists(alice)) << "deleted after one question";
  ASSERT_TRUE(session.Key("Return"));
  EXPECT_TRUE(WaitUntilGone(Profiles() / "Alice")) << session.Log();
  const TestImage deleted = session.ShootUntil([&](const TestImage& shot) { return SameMiddle(shot, playerPage); });
  ASSERT_NE(deleted.width, 0u) << "a question stayed";
  EXPECT_FALSE(NameInTheHeader(deleted, nameless)) << "the deleted player's name still stands in the header";
  ASSERT_EQ(session.Quit(), 0) << session.Log();
  EXPECT_EQ(FolderEntries(Profiles()), profilesAtFirst);
  EXPECT_NE(m_game.Config().find(" profile=\"\""), std::string::npos) << m_game.Config();
}

}  // namespace
