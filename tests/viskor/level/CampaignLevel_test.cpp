// The sample campaign "c1" played through the client with the menus' level table, campaign and
// video list: the campaign's first level chosen from its list starts after its video; a win
// offers "Further", plays the level's after-level video and loads the next level; the last
// level's win ends in the final screen and the main menu; a loss offers "Replay", which plays
// the same level again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "WinLossLevel.h"
#include "Server/player/GProfile.h"
#include "engine/scene/vokLevel.h"
#include "viskor/client/VideoBackend.h"
#include "viskor/menus/LevelTable.h"
#include "viskor/menus/NetShellPart.h"
#include "viskor/menus/VideoList.h"

namespace level_tests {
namespace {

int QuietCampaignBox(const CStrW&, const CStrW&, int32_t) { return 1; }

// The menus' side of the campaign on the sample data; the main menu's appearances counted and
// the message boxes written down instead of shown.
class CampaignShell final : public GameShell {
 public:
  explicit CampaignShell(const GProfile& profile) : m_part(m_levels, profile, &QuietCampaignBox) {
    loaded = m_levels.LoadLevels() && m_videos.Load();
  }

  std::vector<LevelChoice> ListLevels(bool campaign) override { return m_part.ListLevels(campaign); }
  // The player picks the first row.
  int32_t ChooseFromList(const CStrW&, const std::vector<CStrW>& rows) override { return rows.empty() ? -1 : 0; }
  std::vector<LevelChoice> CampaignLevels() override { return m_part.CampaignLevels(); }
  CStr NextCampaignLevelName(const CStr& levelName) override { return m_part.NextCampaignLevelName(levelName); }
  CStr BeforeGameVideo(const CStr& levelName) override { return VideoFile(levelName, true); }
  CStr AfterLevelVideo(const CStr& levelName) override { return VideoFile(levelName, false); }
  bool LevelScreenTexts(const CStr& levelName, CStrW (&texts)[3], CStr& image) override {
    const LevelDesc* row = m_levels.FindByName(levelName);
    if (!row) return false;
    texts[0] = row->diz0;
    texts[1] = row->diz1;
    texts[2] = row->diz2;
    image = row->image;
    return true;
  }
  int32_t MessageBox(const CStrW&, const CStrW& text, int32_t) override {
    boxes.push_back(RecordingText(text));
    return 1;
  }
  void ShowMainMenu() override { ++mainMenus; }

  static std::string RecordingText(const CStrW& text) {
    std::string narrow;
    for (const char16_t* c = text.c_str(); c && *c; ++c) narrow += static_cast<char>(*c);
    return narrow;
  }

  bool loaded = false;
  int mainMenus = 0;
  std::vector<std::string> boxes;

 private:
  CStr VideoFile(const CStr& levelName, bool beforeGame) const {
    const VideoEntry* entry = m_videos.FindLevelVideo(levelName, beforeGame);
    return entry ? entry->file : CStr();
  }

  LevelTable m_levels{&QuietCampaignBox};
  VideoList m_videos;
  NetShellPart m_part;
};

// A video player that plays until the test lets the video end.
class CampaignVideos final : public VideoBackend {
 public:
  bool IsPlaying() override { return playing; }
  bool Play(const CStr& file) override {
    played.emplace_back(file.c_str());
    playing = true;
    return true;
  }
  void ClearScreen() override {}
  bool playing = false;
  std::vector<std::string> played;
};

class CampaignLevel : public WinLossLevel {
 protected:
  CampaignLevel() : m_shell(m_game.GetProfile()) {
    auto videos = std::make_unique<CampaignVideos>();
    m_videos = videos.get();
    m_game.SetVideoBackend(std::move(videos));
    m_game.SetGameShell(&m_shell);
  }
  ~CampaignLevel() override {
    m_game.SetGameShell(nullptr);
    m_game.GetState().playingCampaign = false;
    m_game.GetState().chosenLevel = CStr();
    std::filesystem::remove("_win.tga");
  }

  // The player picks the campaign from the main menu and its first level from the list.
  void ChooseCampaign() {
    GameMode = GS_MENU;
    AppEvent event{};
    event.type = static_cast<int32_t>(UserMessageId::UM_CAMPAIGN);
    m_game.OnUserEvent(event);
  }
  // The video ends; the next frame carries on.
  void EndVideo() {
    m_videos->playing = false;
    Frame();
  }
  std::string LevelName() const {
    const vokLevel* level = m_game.GetCurrentLevel();
    return level ? level->m_levelName.c_str() : "";
  }
  // The level ends with the message; the player clicks "Play", whose caption is returned.
  std::string EndAndPlayOn(int32_t messageId, int32_t expectedAction) {
    EndLevel(messageId);
    const std::string caption = CampaignShell::RecordingText(Button("Play").GetCaption());
    PostClick(m_game, Middle(Button("Play")));
    EXPECT_EQ(m_game.DoWinLossDlg(), expectedAction);
    return caption;
  }
  std::string Text(const char* key) const { return CampaignShell::RecordingText(m_game.GetString(CStr(key))); }

  CampaignShell m_shell;
  CampaignVideos* m_videos = nullptr;
};

TEST_F(CampaignLevel, AWonLevelLeadsToTheNextAndTheLastToTheFinalScreenAndTheMainMenu) {
  ASSERT_TRUE(m_shell.loaded);
  ChooseCampaign();
  EXPECT_STREQ(m_game.GetState().chosenLevel.c_str(), "ford");
  EXPECT_TRUE(m_game.GetState().playingCampaign);
  // The first level's own video plays before it.
  ASSERT_EQ(m_videos->played, std::vector<std::string>{"data\\video\\intro.asf"});
  EndVideo();
  ASSERT_EQ(LevelName(), "ford");
  EXPECT_EQ(GameMode, GS_GAME);
  EXPECT_TRUE(m_game.IsWaitingForKey());
  PressAKey();
  EXPECT_FALSE(m_game.IsWaitingForKey());

  // Won: the level's script keeps the player in the profile, and the level's after-level
  // video plays before the next level.
  m_game.GetProfile().m_Levels[CStr("ford")] = GProfileObject();
  EXPECT_EQ(EndAndPlayOn(9900, WinLossDlg::ACTION_CONTINUE), Text("Further"));
  ASSERT_EQ(m_videos->played.size(), 2u);
  EXPECT_EQ(m_videos->played[1], "data\\video\\intro.asf");
  EndVideo();
  ASSERT_EQ(LevelName(), "ridge");
  EXPECT_STREQ(m_game.GetState().chosenLevel.c_str(), "ridge");
  EXPECT_STREQ(g_Kernel->GetEngineCfg().m_levFileName.GetText(), "data\\maps\\ridge.ssl");
  EXPECT_EQ(GameMode, GS_GAME);
  EXPECT_EQ(CampaignShell::RecordingText(m_game.GetLoadingScreen().subtitle), "2. The ridge");
  EXPECT_TRUE(m_game.IsWaitingForKey());
  PressAKey();
  // The new level's game runs.
  Frames(3);
  EXPECT_TRUE(m_shell.boxes.empty());

  // The campaign's last level won: its video, the final screen, closed by the player, and the
  // main menu with its level behind it.
  m_game.GetProfile().m_Levels[CStr("ridge")] = GProfileObject();
  EXPECT_EQ(EndAndPlayOn(9900, WinLossDlg::ACTION_CONTINUE), Text("Further"));
  ASSERT_EQ(m_videos->played.size(), 3u);
  EXPECT_EQ(m_videos->played[2], "data\\video\\credits.wmv");
  FrameHook hook;
  hook.stepFrame = 3;
  bool finalScreen = false;
  hook.step = [this, &finalScreen] {
    ModalWnd* screen = m_game.GetTopModal();
    ASSERT_NE(screen, nullptr);
    Wnd* ok = screen->FindChildByName(CStr("ok"));
    ASSERT_NE(ok, nullptr) << "the top window is not the final screen";
    finalScreen = true;
    PostClick(m_game, Middle(*ok));
  };
  m_game.SetInGameWindows(&hook);
  EndVideo();
  m_game.SetInGameWindows(&m_gameWindows);
  EXPECT_TRUE(finalScreen);
  EXPECT_FALSE(m_game.HasModal());
  EXPECT_EQ(GameMode, GS_MENU);
  EXPECT_EQ(m_shell.mainMenus, 1);
  EXPECT_STREQ(g_Kernel->GetEngineCfg().m_levFileName.GetText(), CVokaris::kMenuLevel);
  EXPECT_TRUE(m_shell.boxes.empty());
}

TEST_F(CampaignLevel, ALostLevelOffersReplayAndPlaysTheSameLevelAgain) {
  ASSERT_TRUE(m_shell.loaded);
  ChooseCampaign();
  EndVideo();
  ASSERT_EQ(LevelName(), "ford");
  PressAKey();
  EXPECT_EQ(EndAndPlayOn(9901, WinLossDlg::ACTION_REPLAY), Text("Replay"));
  // No video and no other level: the same level waits for a key.
  EXPECT_EQ(m_videos->played.size(), 1u);
  EXPECT_EQ(LevelName(), "ford");
  EXPECT_STREQ(m_game.GetState().chosenLevel.c_str(), "ford");
  ExpectReplayedLevelShowsAfterTheKey();
}

}  // namespace
}  // namespace level_tests
