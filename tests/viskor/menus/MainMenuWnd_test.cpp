// The main menu window's commands on the headless application with the sample dialog: the game
// buttons open the game menu at the page the profile allows and run it modally, the video list
// plays only what was chosen, and quitting asks first.
#include "viskor/menus/MainMenuWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuTestApp.h"
#include "engine/app/Codepage.h"

namespace menu_tests {
namespace {

// What the window asked of the program, and what the program answers.
class MainMenuRecorder final : public MainMenuHost {
 public:
  bool HasProfile() const override { return profile; }
  void SetGameKind(GameKind kind) override { kinds.push_back(kind); }
  void ListVideos(std::vector<CStr>& files, std::vector<CStrW>& captions) const override {
    files.insert(files.end(), videoFiles.begin(), videoFiles.end());
    for (const CStr& file : videoFiles) captions.push_back(CStrW().FromCStr(file, GetEngineCodepage()));
  }
  int32_t ChooseFromList(const CStrW& caption, const std::vector<CStrW>& rows) override {
    listCaptions.emplace_back(caption.c_str());
    listRows = rows.size();
    return chosenRow;
  }
  int32_t MessageBox(const CStrW& caption, const CStrW& text, int32_t style) override {
    return RecordBox(caption, text, style);
  }
  void PlayMenuVideo(const CStr& file) override { played.emplace_back(file.c_str()); }
  void Quit() override { ++quits; }

  bool profile = false;
  std::vector<GameKind> kinds;
  std::vector<CStr> videoFiles;
  int32_t chosenRow = -1;
  std::vector<std::u16string> listCaptions;
  std::size_t listRows = 0;
  std::vector<std::string> played;
  int quits = 0;
};

class MainMenuWndTest : public MenuTest {
 protected:
  MainMenuWndTest() : m_window(CStr(MainMenuWnd::kDialogFile), m_menu.get(), m_host) { m_app->AddChild(&m_window); }
  ~MainMenuWndTest() override {
    if (m_app->IsDirectChild(&m_window)) m_app->RemoveChild(&m_window);
  }

  // The command as its button sends it; the game menu it runs modally is looked at and closed
  // with Escape from inside its loop.
  void Command(int32_t id) { m_window.OnCommand(nullptr, 0, id); }
  void ThenLookAndClose(std::function<void()> look) {
    Then([this, look] {
      ASSERT_TRUE(m_app->IsModal(m_menu.get())) << "the game menu runs modally";
      look();
      Key(Wnd::KEY_ESCAPE);
    });
  }

  MainMenuRecorder m_host;
  MainMenuWnd m_window;
};

TEST_F(MainMenuWndTest, TheDialogGivesTheSixButtons) {
  ASSERT_TRUE(m_app->Started());
  ASSERT_TRUE(m_window.IsCreated());
  for (int32_t id = MainMenuWnd::CMD_QUIT; id <= MainMenuWnd::CMD_CREDITS; ++id) {
    EXPECT_NE(m_window.FindChildById(id), nullptr) << id;
  }
}

// Without a profile the game buttons lead to the player page of their game, with a profile to
// the game's own page; the game kind follows the button either way.
TEST_F(MainMenuWndTest, TheGameButtonsOpenThePageTheProfileAllows) {
  ASSERT_TRUE(m_app->Started());
  struct Case {
    int32_t command;
    bool profile;
    const char* page;
    const char* parent;
    GameKind kind;
  };
  const Case cases[] = {
      {MainMenuWnd::CMD_LOCAL_GAME, false, "Player Menu", "Local Game", GAME_LOCAL},
      {MainMenuWnd::CMD_NETWORK_GAME, false, "Player Menu", "Network Game", GAME_NET_HOST},
      {MainMenuWnd::CMD_LOCAL_GAME, true, "Local Game", "Main Menu", GAME_LOCAL},
      {MainMenuWnd::CMD_NETWORK_GAME, true, "Network Game", "Main Menu", GAME_NET_HOST},
      {MainMenuWnd::CMD_OPTIONS, false, "Options", "Main Menu", GAME_LOCAL},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.page) + " under " + test.parent);
    m_host.profile = test.profile;
    m_host.kinds.clear();
    bool looked = false;
    ThenLookAndClose([&] {
      looked = true;
      EXPECT_TRUE(m_menu->m_CurrentPage->IsNamed(test.page));
      EXPECT_TRUE(m_menu->m_CurrentPage->m_Parent->IsNamed(test.parent));
      if (!test.profile && test.command != MainMenuWnd::CMD_OPTIONS) {
        EXPECT_TRUE(m_menu->FindChildById(GameMenu::CMD_SELECT_PLAYER)->HasStyle(WND_DISABLED)) << "no profile exists";
      }
    });
    Command(test.command);
    EXPECT_TRUE(looked);
    EXPECT_FALSE(m_app->IsModal(m_menu.get()));
    const std::vector<GameKind> kinds =
        test.command == MainMenuWnd::CMD_OPTIONS ? std::vector<GameKind>{} : std::vector<GameKind>{test.kind};
    EXPECT_EQ(m_host.kinds, kinds);
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(MainMenuWndTest, WithoutAGameMenuTheGameButtonsOpenNothing) {
  MainMenuWnd alone(CStr(MainMenuWnd::kDialogFile), nullptr, m_host);
  for (int32_t command : {MainMenuWnd::CMD_LOCAL_GAME, MainMenuWnd::CMD_NETWORK_GAME, MainMenuWnd::CMD_OPTIONS}) {
    alone.OnCommand(nullptr, 0, command);
  }
  EXPECT_FALSE(m_app->HasModal());
  // Only the local game's kind is set without a menu.
  EXPECT_EQ(m_host.kinds, std::vector<GameKind>{GAME_LOCAL});
}

// The list shows the videos under its caption; only a chosen row of the list plays.
TEST_F(MainMenuWndTest, TheVideoListPlaysOnlyAChosenRow) {
  ASSERT_TRUE(m_app->Started());
  m_host.videoFiles = {CStr("data\\video\\intro.ogv"), CStr("data\\video\\ford.ogv")};
  struct Case {
    int32_t row;
    std::vector<std::string> played;
  };
  const Case cases[] = {{-1, {}}, {2, {}}, {1, {"data\\video\\ford.ogv"}}, {0, {"data\\video\\intro.ogv"}}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.row);
    m_host.chosenRow = test.row;
    m_host.played.clear();
    Command(MainMenuWnd::CMD_VIDEOS);
    EXPECT_EQ(m_host.played, test.played);
    EXPECT_EQ(m_host.listRows, 2u);
  }
  EXPECT_EQ(m_host.listCaptions.back(), u"Select video");
}

TEST_F(MainMenuWndTest, TheCreditsPlayTheirVideo) {
  Command(MainMenuWnd::CMD_CREDITS);
  EXPECT_EQ(m_host.played, std::vector<std::string>{"data\\video\\credits.wmv"});
}

// Yes takes the menu off the screen and asks the application to end; no leaves everything.
TEST_F(MainMenuWndTest, QuittingAsksFirst) {
  ASSERT_TRUE(m_app->Started());
  AnswerBoxes({2});
  Command(MainMenuWnd::CMD_QUIT);
  std::vector<Box> boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"Leave the game?");
  EXPECT_EQ(boxes[0].text, u"Are you sure?");
  EXPECT_EQ(boxes[0].style, 2);
  EXPECT_EQ(m_host.quits, 0);
  EXPECT_TRUE(m_app->IsDirectChild(&m_window));

  AnswerBoxes({1});
  Command(MainMenuWnd::CMD_QUIT);
  EXPECT_EQ(TakeBoxes().size(), 1u);
  EXPECT_EQ(m_host.quits, 1);
  EXPECT_FALSE(m_app->IsDirectChild(&m_window));
}

TEST_F(MainMenuWndTest, OtherCommandsDoNothing) {
  for (int32_t command : {0, 1, 600099, 600106}) Command(command);
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_TRUE(m_host.kinds.empty());
  EXPECT_TRUE(m_host.played.empty());
  EXPECT_FALSE(m_app->HasModal());
}

}  // namespace
}  // namespace menu_tests
