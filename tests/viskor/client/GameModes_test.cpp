// The switchboard between the main menu and the game: the start-up's way into the menu with
// and without the menu level, leaving a level, starting a game from the menu with and without
// its video, the mode switches, the pause of a local game, the music choice and the music of
// the server's fight packets.

#include <cmath>
#include <string>
#include <vector>

#include "MenuGameTest.h"
#include "Server/gameserver/GameServer.h"
#include "engine/scene/Client.h"

namespace client_tests {
namespace {

class GameModes : public MenuGameTest {};

TEST_F(GameModes, StartUpWithoutTheMenuLevelLogsItAndShowsABlackMenuWithItsMusic) {
  RecordingSoundManager& sound = Sound();
  m_game.GetMusic().SetMenuTrack(17);
  testing_support::LogCapture log;
  Mode(5);
  EXPECT_EQ(GameMode, GS_MENU);
  EXPECT_TRUE(log.Contains("Could not find main menu level..."));
  EXPECT_TRUE(m_game.SkipsMenuLevel());
  EXPECT_FALSE(m_game.IsGameInitialised());
  EXPECT_TRUE(m_game.levels.empty());
  EXPECT_EQ(m_shell.Take(), "mainMenu+");
  const std::vector<SoundCall> music = sound.CallsOf("PlayMusic");
  ASSERT_EQ(music.size(), 1u);
  EXPECT_EQ(music[0].sound, 17);
  EXPECT_EQ(m_game.GetMusicState(), MusicChoice::kMenu);
  // A second way into the menu while it is up does nothing, and no later entry tries again.
  WithMenuLevel();
  Mode(5);
  EXPECT_TRUE(m_shell.Take().empty());
  EXPECT_TRUE(m_game.levels.empty());
}

TEST_F(GameModes, StartUpLoadsTheMenuLevelBehindTheMenuAtItsFixedCamera) {
  WithMenuLevel();
  Mode(5);
  EXPECT_EQ(GameMode, GS_MENU);
  EXPECT_FALSE(m_game.SkipsMenuLevel());
  EXPECT_TRUE(m_game.IsGameInitialised());
  EXPECT_EQ(m_game.levels, std::vector<std::string>{"data\\maps\\MainMenu.ssl||1|world"});
  EXPECT_STREQ(Cfg().m_levFileName.GetText(), "data\\maps\\MainMenu.ssl");
  EXPECT_EQ(Cfg().m_FogOfWar.GetInt(), 0);
  const CVector at = g_viewCamera.Position();
  EXPECT_FLOAT_EQ(at.x, 1060.0f);
  EXPECT_FLOAT_EQ(at.y, 1358.432f);
  EXPECT_FLOAT_EQ(at.z, 443.932f);
  EXPECT_FLOAT_EQ(g_viewCamera.yaw, 2.163f);
  EXPECT_FLOAT_EQ(g_viewCamera.pitch, 0.254f);
  EXPECT_FLOAT_EQ(g_viewCamera.roll, 0.0f);
  EXPECT_NEAR(m_game.GetCamera().distance, 400.0f, 0.001f);
  // Behind the menu the game is set up: the menu's own entries are off.
  EXPECT_EQ(DisabledItems(), (std::vector<std::string>{"Local Game", "Network Game"}));
  EXPECT_NE(Client::Current(), nullptr);
  EXPECT_NE(GameServer::Instance(), nullptr);
}

TEST_F(GameModes, AMenuLevelThatDoesNotLoadIsLoggedTornDownAndNotTriedAgain) {
  WithMenuLevel();
  m_game.loads = false;
  testing_support::LogCapture log;
  Mode(5);
  EXPECT_EQ(GameMode, GS_MENU);
  EXPECT_TRUE(log.Contains("Could not load main menu level..."));
  EXPECT_TRUE(m_game.SkipsMenuLevel());
  EXPECT_FALSE(m_game.IsGameInitialised());
  EXPECT_STREQ(Cfg().m_levFileName.GetText(), "Empty");
  EXPECT_EQ(Client::Current(), nullptr);
}

TEST_F(GameModes, LeavingALevelCleansItTearsTheGameDownAndReturnsToTheMenuLevel) {
  WithMenuLevel();
  m_game.GameInit();
  m_shell.Take();
  Cfg().m_levFileName.SetValue("data\\maps\\greenvale.ssl");
  GameMode = GS_GAME;
  m_CameraPacketFlag = 1;
  g_Kernel->GetTimer()->m_speed = 1.5f;
  Mode(5);
  EXPECT_EQ(m_game.cleans, std::vector<bool>{true});
  EXPECT_EQ(m_shell.Take(), "buildPage destroy mainMenu+ create");
  EXPECT_EQ(GameMode, GS_MENU);
  EXPECT_EQ(m_CameraPacketFlag, 0);
  EXPECT_FLOAT_EQ(Speed(), 1.0f);
  EXPECT_EQ(m_game.levels, std::vector<std::string>{"data\\maps\\MainMenu.ssl||1|world"});
  EXPECT_STREQ(Cfg().m_levFileName.GetText(), "data\\maps\\MainMenu.ssl");
}

TEST_F(GameModes, GameDoneLeavesNoLevelNameAndSwitchesTheInGameEntriesOff) {
  m_game.GameInit();
  Cfg().m_levFileName.SetValue("data\\maps\\greenvale.ssl");
  m_game.GameDone();
  EXPECT_FALSE(m_game.IsGameInitialised());
  EXPECT_STREQ(Cfg().m_levFileName.GetText(), "Empty");
  EXPECT_EQ(DisabledItems(), (std::vector<std::string>{"Advanced", "Dev tweaks", "Main Menu"}));
  EXPECT_EQ(m_shell.enabledItems["Local Game"], true);
  EXPECT_EQ(m_shell.enabledItems["Quit"], true);
  EXPECT_EQ(Client::Current(), nullptr);
  EXPECT_EQ(GameServer::Instance(), nullptr);
}

TEST_F(GameModes, StartingFromTheMenuPlaysTheLevelsVideoFirstUnlessItCannotBeMade) {
  struct Case {
    const char* videoLevel;
    bool otherVideoPlays;
    bool refused;
    const char* played;
    bool startsAtOnce;
    bool startedAfterTheVideo;
  };
  const Case cases[] = {
      {"", false, false, "", true, true},
      {"greenvale", false, false, "intro.bik", false, true},
      // While another video plays nothing starts, then or after it.
      {"greenvale", true, false, "", false, false},
      {"greenvale", false, true, "intro.bik", true, true},
  };
  const std::vector<std::string> started = {"data\\maps\\greenvale.ssl||0|world"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.videoLevel) + (c.otherVideoPlays ? " busy" : "") + (c.refused ? " refused" : ""));
    GameMode = GS_MENU;
    m_DeadPlayerLock = 1;
    m_game.levels.clear();
    m_shell.videoLevel = c.videoLevel;
    m_video->playing = c.otherVideoPlays;
    m_video->refused = c.refused;
    m_video->played.clear();
    Cfg().m_levFileName.SetValue("data\\maps\\greenvale.ssl");
    Mode(4);
    EXPECT_EQ(m_shell.Take().find("mainMenu- page:main video?greenvale"), 0u);
    EXPECT_EQ(m_video->played, c.played);
    EXPECT_EQ(m_game.levels, c.startsAtOnce ? started : std::vector<std::string>{});
    m_video->playing = false;
    m_game.RunVideoCompletion();
    EXPECT_EQ(m_game.levels, c.startedAfterTheVideo ? started : std::vector<std::string>{});
    EXPECT_EQ(m_DeadPlayerLock, 0);
  }
  // The menu level went each time.
  EXPECT_EQ(m_game.cleans.size(), std::size(cases));
}

TEST_F(GameModes, TheModeActionsSwitchBetweenGameFollowAndNetworkWait) {
  g_viewCamera.SetPosition(CVector(500.0f, 500.0f, 243.932f));
  g_viewCamera.pitch = 0.5f;
  GameMode = GS_GAME;
  m_game.GetCamera().distance = 100.0f;
  // Into follow mode the distance turns into one along the view, unless kept.
  Mode(4);
  EXPECT_EQ(GameMode, GS_FOLLOW);
  EXPECT_NEAR(m_game.GetCamera().distance, 100.0f / std::sin(0.5f), 0.001f);
  GameMode = GS_GAME;
  m_game.GetCamera().distance = 100.0f;
  Mode(4, 1);
  EXPECT_FLOAT_EQ(m_game.GetCamera().distance, 100.0f);
  // An arrow key in follow mode goes back to game mode over the ground.
  m_FollowedTroop = 12;
  Mode(8);
  EXPECT_EQ(GameMode, GS_GAME);
  EXPECT_EQ(m_FollowedTroop, -1);
  EXPECT_NEAR(m_game.GetCamera().distance, 200.0f, 0.001f);
  // The same key in game mode is no mode action.
  Mode(8);
  EXPECT_EQ(GameMode, GS_GAME);
  Mode(6);
  EXPECT_EQ(GameMode, GS_NET_WAIT);
  // Escape runs the game menu modally, unless it is open already.
  GameMode = GS_GAME;
  m_shell.Take();
  Mode(2);
  EXPECT_EQ(m_shell.Take(), "run7");
  m_shell.gameMenuModal = true;
  Mode(2);
  EXPECT_TRUE(m_shell.Take().empty());
}

TEST_F(GameModes, APauseStopsGameTimeAndTheGameSoundsOfALocalGameOnly) {
  RecordingSoundManager& sound = Sound();
  GameMode = GS_GAME;
  g_Kernel->GetTimer()->m_speed = 1.25f;
  m_game.PauseGame();
  EXPECT_TRUE(m_game.GetState().gamePaused);
  EXPECT_FLOAT_EQ(Speed(), 0.0f);
  m_game.PauseGame();
  m_game.ResumeGame();
  EXPECT_FLOAT_EQ(Speed(), 1.25f);
  const std::vector<SoundCall> pauses = sound.CallsOf("PauseGroup");
  ASSERT_EQ(pauses.size(), 2u);
  EXPECT_EQ(pauses[0].group, 3);
  EXPECT_TRUE(pauses[0].flag);
  EXPECT_FALSE(pauses[1].flag);
  // A pause the player asked for keeps the game sounds paused on a resume.
  m_game.PauseGame();
  m_game.GetState().pauseRequested = true;
  sound.ClearCalls();
  m_game.ResumeGame();
  EXPECT_TRUE(sound.CallsOf("PauseGroup").empty());
  m_game.ResetPause();
  EXPECT_FALSE(m_game.GetState().pauseRequested);
  EXPECT_FLOAT_EQ(Speed(), 1.0f);
  // The menu and network games have no pause.
  GameMode = GS_MENU;
  m_game.PauseGame();
  EXPECT_FALSE(m_game.GetState().gamePaused);
  GameMode = GS_GAME;
  m_game.GetState().netMode = 2;
  m_game.PauseGame();
  EXPECT_FALSE(m_game.GetState().gamePaused);
  EXPECT_FLOAT_EQ(Speed(), 1.0f);
}

TEST_F(GameModes, TheGameServerRunsOnTheGamesOwnTimeWhichAPauseStops) {
  uint32_t raw = 1000;
  Timer timer([&raw] { return raw; });
  Timer* previous = g_Kernel->m_timer;
  g_Kernel->m_timer = &timer;
  timer.NewFrame();
  GameMode = GS_GAME;
  m_game.GameInit();
  GameServer& server = *GameServer::Instance();
  raw += 100;
  timer.NewFrame();
  const uint32_t running = server.GetClockMs();
  EXPECT_EQ(running, timer.PeekTime());
  m_game.PauseGame();
  for (int frame = 0; frame < 5; ++frame) {
    raw += 100;
    timer.NewFrame();
  }
  EXPECT_EQ(server.GetClockMs(), running);
  m_game.ResumeGame();
  raw += 100;
  timer.NewFrame();
  EXPECT_GT(server.GetClockMs(), running);
  m_game.GameDone();
  g_Kernel->m_timer = previous;
}

TEST_F(GameModes, TheLevelNameOfAMapPath) {
  const std::pair<const char*, const char*> cases[] = {
      {"data\\maps\\MainMenu.ssl", "MainMenu"}, {"data\\maps\\greenvale.ssl", "greenvale"},
      {"MainMenu.ssl", ""},                     {"data\\maps\\MainMenu", ""},
      {"", ""},                                 {"data\\maps\\.ssl", ""},
  };
  for (const auto& [path, name] : cases) EXPECT_STREQ(CVokaris::LevelNameFromPath(CStr(path)).c_str(), name) << path;
}

TEST(MusicChoice, TwoTracksAlternateOneTrackRepeatsAndNoTrackIsNone) {
  int draws = 0;
  MusicChoice music([&draws] { return draws++ * 7; });
  music.SetTracks(2, {4, 9});
  std::vector<int32_t> played;
  bool found = false;
  for (int i = 0; i < 6; ++i) played.push_back(music.Choose(2, found));
  EXPECT_TRUE(played == (std::vector<int32_t>{4, 9, 4, 9, 4, 9}) || played == (std::vector<int32_t>{9, 4, 9, 4, 9, 4}));
  music.SetTracks(0, {6});
  EXPECT_EQ(music.Choose(0, found), 6);
  EXPECT_EQ(music.Choose(0, found), 6);
  EXPECT_EQ(music.Choose(1, found), -1);
  EXPECT_FALSE(found);
  // Every track the last one: the choice still ends.
  music.SetTracks(1, {5, 5});
  EXPECT_EQ(music.Choose(1, found), 5);
  EXPECT_EQ(music.Choose(1, found), 5);
}

TEST_F(GameModes, SelectMusicSetsTheStateOnlyForACategoryWithATrack) {
  m_game.GetMusic().SetTracks(2, {4, 9});
  const int32_t first = m_game.SelectMusic(2);
  EXPECT_EQ(m_game.GetMusicState(), 2);
  EXPECT_NE(m_game.SelectMusic(2), first);
  EXPECT_EQ(m_game.SelectMusic(0), -1);
  EXPECT_EQ(m_game.GetMusicState(), 2);
}

TEST_F(GameModes, TheMusicFollowsTheServersFightAndTravelPackets) {
  RecordingSoundManager& sound = Sound();
  m_game.GetMusic().SetTracks(0, {30});
  m_game.GetMusic().SetTracks(2, {20});
  m_game.GetState().musicState = 0;
  m_game.OnMusicPacket(SRV_CMD_MUS_FLY);
  m_game.OnMusicPacket(SRV_CMD_MUS_ATTACK);
  EXPECT_EQ(m_game.GetMusicState(), 2);
  m_game.OnMusicPacket(SRV_CMD_MUS_ATTACK);
  // No level with weather: travel music comes back after the fight.
  m_game.OnMusicPacket(SRV_CMD_MUS_FLY);
  EXPECT_EQ(m_game.GetMusicState(), 0);
  const std::vector<SoundCall> music = sound.CallsOf("PlayMusic");
  ASSERT_EQ(music.size(), 2u);
  EXPECT_EQ(music[0].sound, 20);
  EXPECT_EQ(music[1].sound, 30);
  // Event music is not interrupted by the fight.
  m_game.GetState().musicState = 3;
  m_game.OnMusicPacket(SRV_CMD_MUS_ATTACK);
  m_game.OnMusicPacket(SRV_CMD_MUS_FLY);
  EXPECT_EQ(sound.CallsOf("PlayMusic").size(), 2u);
  // Without music nothing plays.
  Cfg().m_musEnable.SetValue("0");
  m_game.GetState().musicState = 0;
  m_game.OnMusicPacket(SRV_CMD_MUS_ATTACK);
  EXPECT_EQ(m_game.GetMusicState(), 0);
}

}  // namespace
}  // namespace client_tests
