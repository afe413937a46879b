// The program's shell on the program's own application, started headless on the sample data:
// the media start-up makes the menus and the game's windows and enters the main menu with its
// window over the menu level; a start from the menu takes the window away and the way back
// brings it again; the level table and the video list answer for the sample's levels; the
// shut-down takes everything down.
#include "viskor/menus/MenuShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "engine/items/ApplicationItemServers.h"
#include "engine/scene/SceneClasses.h"
#include "support/AppHarness.h"
#include "support/EngineTest.h"
#include "viskor/client/CVokaris.h"
#include "viskor/menus/GameMenu.h"
#include "viskor/ui_game/GameWindows.h"

namespace {

int ShellTestNoBox(const CStrW&, const CStrW&, int32_t) { return 1; }

// The sample data in a game folder of its own, the program's classes supplied.
class MenuShellFolder : private testing_support::AppHarnessRoot {
 public:
  MenuShellFolder() : AppHarnessRoot(testing_support::AppHarnessOptions{}) {
    SupplySceneClasses();
    InstallItemServers();
    g_Kernel->GetFileSystem()->Reset("data\\datasources.txt", true);
  }
};

class MenuShellTest : public ::testing::Test {
 protected:
  MenuShellTest() {
    vokApplication::SetPluginFolder(VISKORD_PLUGIN_DIR);
    testing_support::AssertCapture asserts;
    m_started = m_game.init(CStr("data\\config.cfg"), nullptr, CStr(testing_support::TestLogPath().c_str()), CStr(""));
  }
  ~MenuShellTest() override {
    if (m_started) m_game.Shutdown();
    vokApplication::SetPluginFolder("");
  }

  bool MainMenuShown() const { return m_shell.GetMainMenu() && m_game.IsDirectChild(m_shell.GetMainMenu()); }

  MenuShellFolder m_folder;
  CVokaris m_game;
  MenuShell m_shell{m_game, &ShellTestNoBox};
  bool m_started = false;
};

TEST_F(MenuShellTest, TheStartEntersTheMainMenuOverTheMenuLevel) {
  ASSERT_TRUE(m_started) << "see " << testing_support::TestLogPath();
  ASSERT_NE(m_shell.GetGameMenu(), nullptr);
  ASSERT_NE(m_shell.GetGameWindows(), nullptr);
  EXPECT_EQ(&m_game.GetInGameWindows(), m_shell.GetGameWindows());
  EXPECT_TRUE(m_game.IsGameInitialised()) << "the menu level";
  EXPECT_TRUE(MainMenuShown());
  // The menu level's game windows exist but stay off the screen behind the menu.
  EXPECT_TRUE(m_shell.HasWindow(ShellWindow::Town));
  EXPECT_TRUE(m_shell.HasWindow(ShellWindow::GameMenu));
  EXPECT_FALSE(m_game.IsDirectChild(&m_shell.GetGameWindows()->GetLogMenu()));

  const std::vector<CStr> items = m_shell.GameMenuItems();
  EXPECT_NE(std::find(items.begin(), items.end(), CStr("Options")), items.end());
  m_shell.EnableGameMenuItem(CStr("Options"), false);
  EXPECT_TRUE(m_shell.GetGameMenu()->m_Root.Find("Options")->m_Disabled);
  m_shell.EnableGameMenuItem(CStr("Options"), true);
  EXPECT_FALSE(m_shell.GetGameMenu()->m_Root.Find("Options")->m_Disabled);
}

TEST_F(MenuShellTest, AStartFromTheMenuTakesTheWindowAwayAndTheWayBackBringsIt) {
  ASSERT_TRUE(m_started) << "see " << testing_support::TestLogPath();
  // A level that loads: one that does not brings the main menu back at once.
  g_Kernel->GetEngineCfg().m_levFileName.SetValue("data\\maps\\greenvale.ssl");
  const int32_t none[2] = {0, 0};
  m_game.OnModeAction(4, 1, none);
  EXPECT_EQ(GameMode, GS_GAME);
  EXPECT_FALSE(MainMenuShown());
  m_game.LeaveForMenu();
  EXPECT_TRUE(MainMenuShown());
  EXPECT_FALSE(m_game.IsDirectChild(&m_shell.GetGameWindows()->GetLogMenu()));
}

TEST_F(MenuShellTest, TheLevelTableAndTheVideoListAnswerForTheSampleLevels) {
  ASSERT_TRUE(m_started) << "see " << testing_support::TestLogPath();
  CStrW texts[3];
  CStr image;
  ASSERT_TRUE(m_shell.LevelScreenTexts(CStr("greenvale"), texts, image));
  EXPECT_EQ(std::u16string(texts[1].c_str()), u"Greenvale");
  EXPECT_EQ(std::string(image.c_str()), "data\\maps\\greenvale\\minimap.tga");
  EXPECT_FALSE(m_shell.LevelScreenTexts(CStr("nowhere"), texts, image));

  EXPECT_EQ(std::string(m_shell.BeforeGameVideo(CStr("ford")).c_str()), "data\\video\\intro.asf");
  EXPECT_EQ(std::string(m_shell.AfterLevelVideo(CStr("ridge")).c_str()), "data\\video\\credits.wmv");
  EXPECT_TRUE(m_shell.BeforeGameVideo(CStr("ridge")).empty());
  EXPECT_EQ(m_shell.ListLevels(false).empty(), false);
}

TEST_F(MenuShellTest, TheShutDownTakesEverythingDown) {
  ASSERT_TRUE(m_started) << "see " << testing_support::TestLogPath();
  m_game.Shutdown();
  m_started = false;
  EXPECT_EQ(m_shell.GetGameMenu(), nullptr);
  EXPECT_EQ(m_shell.GetMainMenu(), nullptr);
  EXPECT_EQ(m_shell.GetGameWindows(), nullptr);
  EXPECT_NE(&m_game.GetInGameWindows(), nullptr);
  EXPECT_FALSE(m_shell.HasWindow(ShellWindow::GameMenu));
}

}  // namespace
