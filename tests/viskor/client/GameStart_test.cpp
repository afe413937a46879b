// The start of a game on the level levFileName names, and the campaign's way on after a won
// level: what a local start loads and leaves waiting, the transport it reuses, what the kinds
// of game wait for, a level that does not load, and the next campaign level or the end of the
// campaign.

#include <string>
#include <vector>

#include "MenuGameTest.h"

namespace client_tests {
namespace {

constexpr const char* kFordFile = "data\\maps\\ford.ssl";
constexpr const char* kRidgeFile = "data\\maps\\ridge.ssl";

class GameStart : public MenuGameTest {
 protected:
  GameStart() {
    m_game.GetStrings().SetString(CStr("error"), CStrW(u"Error"));
    m_game.GetStrings().SetString(CStr("LoadError"), CStrW(u"Load error"));
    m_shell.campaign = {LevelChoice{CStr(kFordFile), CStrW(u"1. The ford"), CStr("ford")},
                        LevelChoice{CStr(kRidgeFile), CStrW(u"2. The ridge"), CStr("ridge")}};
    m_shell.nextLevels = {{"ford", "ridge"}};
    m_fog = Cfg().m_FogOfWar.GetText();
    m_volume = Cfg().m_musVolume.GetText();
  }
  ~GameStart() override {
    m_game.GetState().netMode = 0;
    Cfg().m_FogOfWar.SetValue(m_fog.c_str());
    Cfg().m_musVolume.SetValue(m_volume.c_str());
  }

  // A campaign level won in a running game.
  void InLevel(const char* name) {
    m_game.GameInit();
    GameMode = GS_GAME;
    m_game.GetState().chosenLevel = CStr(name);
    m_game.GetState().playingCampaign = true;
    m_shell.Take();
    m_game.levels.clear();
    m_game.cleans.clear();
  }

  std::string m_fog;
  std::string m_volume;
};

TEST_F(GameStart, ALocalStartLoadsTheLevelAsAFreshGameBehindTheKeyPrompt) {
  RecordingSoundManager& sound = Sound();
  Cfg().m_musVolume.SetValue("60");
  Cfg().m_FogOfWar.SetValue("0");
  Cfg().m_levFileName.SetValue(kFordFile);
  GameMode = GS_MENU;
  m_DeadPlayerLock = 1;
  m_FollowedTroop = 5;
  g_viewCamera.SetPosition(CVector(500.0f, 500.0f, kMenuTestGround + 200.0f));
  EXPECT_EQ(m_game.StartGame(), 1);
  EXPECT_EQ(m_game.levels, std::vector<std::string>{"data\\maps\\ford.ssl||0|world"});
  // The game's windows were made for it.
  EXPECT_TRUE(m_game.IsGameInitialised());
  EXPECT_EQ(m_shell.Take(), "create");
  EXPECT_EQ(Cfg().m_FogOfWar.GetInt(), 1);
  EXPECT_EQ(m_DeadPlayerLock, 0);
  // The loading screen waits for a key, and the frame for the transport, before the game runs.
  EXPECT_TRUE(m_game.IsWaitingForKey());
  EXPECT_TRUE(m_game.IsWaitingForNetworkStart());
  EXPECT_FALSE(m_game.IsGameStarted());
  EXPECT_TRUE(m_game.IsRenderEnabled());
  EXPECT_EQ(GameMode, GS_GAME);
  EXPECT_EQ(m_FollowedTroop, -1);
  EXPECT_NEAR(m_game.GetCamera().distance, 200.0f, 0.001f);
  const std::vector<SoundCall> volumes = sound.CallsOf("SetGroupVolume");
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_EQ(volumes[0].group, 1);
  EXPECT_EQ(volumes[0].volume, 60);
}

TEST_F(GameStart, StartingALocalGameTwiceReusesTheTransportAndRestartsItLocally) {
  SmartNetManager::g_NetManager = nullptr;
  Cfg().m_levFileName.SetValue(kFordFile);
  ASSERT_EQ(m_game.StartGame(), 1);
  SmartNetManager* made = SmartNetManager::g_NetManager;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetMode(), SmartNetManager::MODE_LOCAL);
  made->Disconnect();
  ASSERT_EQ(m_game.StartGame(), 1);
  EXPECT_EQ(SmartNetManager::g_NetManager, made);
  EXPECT_EQ(made->GetMode(), SmartNetManager::MODE_LOCAL);
  EXPECT_EQ(m_game.levels.size(), 2u);
}

TEST_F(GameStart, OnlyALocalGameWaitsForAKeyANetworkGameWaitsForTheNetworkAlone) {
  for (const int32_t kind : {GAME_NET_HOST, GAME_NET_CLIENT}) {
    SCOPED_TRACE(kind);
    m_game.GetState().netMode = kind;
    Cfg().m_levFileName.SetValue(kRidgeFile);
    EXPECT_EQ(m_game.StartGame(), 1);
    EXPECT_FALSE(m_game.IsWaitingForKey());
    EXPECT_TRUE(m_game.IsWaitingForNetworkStart());
    EXPECT_EQ(GameMode, GS_GAME);
    // The transport is the lobby's and stays as it was.
    EXPECT_EQ(SmartNetManager::g_NetManager, &m_net);
  }
}

TEST_F(GameStart, AStartWhoseLevelDoesNotLoadChangesNothingFurther) {
  m_game.missing = kFordFile;
  Cfg().m_levFileName.SetValue(kFordFile);
  GameMode = GS_MENU;
  EXPECT_EQ(m_game.StartGame(), 0);
  EXPECT_FALSE(m_game.IsWaitingForKey());
  EXPECT_FALSE(m_game.IsWaitingForNetworkStart());
  EXPECT_EQ(GameMode, GS_MENU);
}

TEST_F(GameStart, ALevelThatDoesNotLoadFromTheMenuIsReportedAndTheMainMenuComesBack) {
  WithMenuLevel();
  m_game.missing = kFordFile;
  Cfg().m_levFileName.SetValue(kFordFile);
  GameMode = GS_MENU;
  testing_support::LogCapture log;
  Mode(4);
  EXPECT_EQ(m_shell.Take(), "mainMenu- page:main video?ford create box1:Error:Load error buildPage destroy mainMenu+ create");
  EXPECT_TRUE(log.Contains("The level \"data\\maps\\ford.ssl\" could not be started; back to the main menu"));
  EXPECT_EQ(GameMode, GS_MENU);
  // The menu's level is behind the menu again.
  EXPECT_EQ(m_game.levels, (std::vector<std::string>{"data\\maps\\ford.ssl||0|world", "data\\maps\\MainMenu.ssl||1|world"}));
  EXPECT_STREQ(Cfg().m_levFileName.GetText(), "data\\maps\\MainMenu.ssl");
}

TEST_F(GameStart, TheNextCampaignLevelStartsAsFromTheMenuWithItsVideoFirst) {
  InLevel("ford");
  m_shell.videoLevel = "ridge";
  m_game.GetState().netMode = GAME_NET_HOST;
  EXPECT_EQ(m_game.NextCampaignLevel(), 1);
  EXPECT_STREQ(m_game.GetState().chosenLevel.c_str(), "ridge");
  EXPECT_STREQ(Cfg().m_levFileName.GetText(), kRidgeFile);
  EXPECT_EQ(m_game.GetState().netMode, GAME_LOCAL);
  EXPECT_EQ(m_shell.Take(), "next?ford campaign mainMenu- page:main video?ridge");
  // The won level went, and the menu's way in cleaned once more.
  EXPECT_EQ(m_game.cleans, (std::vector<bool>{true, true}));
  EXPECT_EQ(m_video->played, "intro.bik");
  EXPECT_TRUE(m_game.levels.empty());
  m_video->playing = false;
  m_game.RunVideoCompletion();
  EXPECT_EQ(m_game.levels, std::vector<std::string>{"data\\maps\\ridge.ssl||0|world"});
  EXPECT_EQ(GameMode, GS_GAME);
  EXPECT_TRUE(m_game.IsWaitingForKey());
}

TEST_F(GameStart, AfterTheCampaignsLastLevelTheMainMenuComesBack) {
  WithMenuLevel();
  InLevel("ridge");
  EXPECT_EQ(m_game.NextCampaignLevel(), 1);
  EXPECT_TRUE(m_game.GetState().chosenLevel.empty());
  EXPECT_EQ(m_shell.Take(), "next?ridge buildPage destroy mainMenu+ create");
  EXPECT_EQ(GameMode, GS_MENU);
  EXPECT_EQ(m_game.levels, std::vector<std::string>{"data\\maps\\MainMenu.ssl||1|world"});
}

TEST_F(GameStart, ACampaignLevelWithoutATableRowLeavesNoLevelFileAndTheStartFailsInTheMenu) {
  m_shell.nextLevels = {{"ford", "lost"}};
  InLevel("ford");
  EXPECT_EQ(m_game.NextCampaignLevel(), 1);
  EXPECT_STREQ(m_game.GetState().chosenLevel.c_str(), "lost");
  // The start tried the empty file; the player was told, and the menu is back.
  EXPECT_EQ(m_game.levels, std::vector<std::string>{"||0|world"});
  EXPECT_EQ(m_shell.Take(), "next?ford campaign mainMenu- page:main video? box1:Error:Load error buildPage destroy mainMenu+");
  EXPECT_EQ(GameMode, GS_MENU);
  EXPECT_FALSE(m_game.IsGameInitialised());
}

}  // namespace
}  // namespace client_tests
