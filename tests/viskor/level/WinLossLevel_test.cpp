// The end of a level played through the client on the sample level: the server's win or loss
// message reaches the win and loss dialog, the frame asks for it, and the dialog runs modally
// in the client's own loop; a click on one of its buttons fades the game out and carries out
// the action: back to the menu, the level replayed after a key, or watching a lost network
// game on as a dead player. The campaign's final screen runs the same way and leaves its
// screenshot behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "WinLossLevel.h"
#include "viskor/client/UserEvents.h"

namespace level_tests {
namespace {

TEST_F(WinLossLevel, AWonLevelOffersFurtherAndGoesBackToTheMenuOutsideACampaign) {
  EndLevel(9900);
  ASSERT_EQ(m_gameWindows.PendingWinLoss(), 0) << "the win did not reach the dialog";
  EXPECT_EQ(std::u16string(Button("Play").GetCaption().c_str()), std::u16string(m_game.GetString(CStr("Further")).c_str()));
  // The event handler of the win runs the dialog; the player clicks "Play".
  PostClick(m_game, Middle(Button("Play")));
  EXPECT_EQ(m_game.DoWinLossDlg(), WinLossDlg::ACTION_CONTINUE);
  EXPECT_FALSE(Dialog().IsPending());
  EXPECT_FALSE(m_game.IsShownModal(&Dialog()));
  // No campaign, no after-level video: the main menu at once.
  EXPECT_EQ(GameMode, GS_MENU);
}

TEST_F(WinLossLevel, ALostLevelIsReplayedAfterAKey) {
  EndLevel(9901);
  ASSERT_EQ(m_gameWindows.PendingWinLoss(), 1);
  EXPECT_EQ(std::u16string(Button("Play").GetCaption().c_str()), std::u16string(m_game.GetString(CStr("Replay")).c_str()));
  PostClick(m_game, Middle(Button("Play")));
  EXPECT_EQ(m_game.DoWinLossDlg(), WinLossDlg::ACTION_REPLAY);
  ExpectReplayedLevelShowsAfterTheKey();
  // The local game was paused for the dialog only.
  EXPECT_FALSE(m_game.GetState().gamePaused);
}

TEST_F(WinLossLevel, TheGameMenusReplayMissionShowsTheLevelAgainAfterAKey) {
  Frames(3);
  m_game.OnEvent(AppEvent{0.0, static_cast<int32_t>(UserMessageId::UM_REPLAY_LEVEL), 0, 0, 0, 0, 0});
  ExpectReplayedLevelShowsAfterTheKey();
}

TEST_F(WinLossLevel, AnotherEndingWhileTheDialogIsShownChangesNothing) {
  EndLevel(9900);
  // The next message reaches the client in the dialog's first frame, after the click.
  Objects().MessageBox(0, 9901, &Mage());
  PostClick(m_game, Middle(Button("Play")));
  EXPECT_EQ(m_game.DoWinLossDlg(), WinLossDlg::ACTION_CONTINUE);
  EXPECT_EQ(Dialog().GetType(), WinLossDlg::TYPE_WON);
  EXPECT_EQ(m_gameWindows.PendingWinLoss(), -1);
}

TEST_F(WinLossLevel, TheMainMenuButtonEndsTheGame) {
  EndLevel(9901);
  PostClick(m_game, Middle(Button("MainMenu")));
  EXPECT_EQ(m_game.DoWinLossDlg(), WinLossDlg::ACTION_MAIN_MENU);
  EXPECT_EQ(GameMode, GS_MENU);
}

TEST_F(WinLossLevel, ALosingNetworkClientWatchesOnAsADeadPlayer) {
  m_game.GetState().netMode = 2;
  EndLevel(9921);
  ASSERT_EQ(m_gameWindows.PendingWinLoss(), 1);
  ASSERT_FALSE(m_game.GetMirrors().TroopLabels().empty()) << "the mage's troops have no labels";
  EXPECT_NE(Button("MainMenu").m_style & WND_DISABLED, 0u);
  PostClick(m_game, Middle(Button("Play")));
  EXPECT_EQ(m_game.DoWinLossDlg(), WinLossDlg::ACTION_CONTINUE);
  EXPECT_EQ(m_DeadPlayerLock, 1);
  EXPECT_EQ(m_CameraPacketFlag, 1);
  EXPECT_EQ(g_Kernel->GetEngineCfg().m_FogOfWar.GetInt(), 0);
  EXPECT_TRUE(m_game.GetMirrors().TroopLabels().empty());
  // The player is reported dead to the server.
  const PacketQueue& queue = SmartNetManager::g_NetManager->ClientToServer();
  bool reported = false;
  for (std::size_t i = 0; i < queue.Size(); ++i) {
    const SimpleNetPacket* packet = queue.At(i);
    reported = reported || (packet->PackType == PACKET_SIMPLE && packet->Command == CMD_PLAYER_DIED && packet->ObjID == -1);
  }
  EXPECT_TRUE(reported);
  // The game goes on, and the troops' news gives them no labels again.
  EXPECT_EQ(GameMode, GS_GAME);
  Frames(kFogRenewalFrames);
  EXPECT_TRUE(m_game.GetMirrors().TroopLabels().empty());
}

TEST_F(WinLossLevel, CenterMousePutsTheMouseInTheMiddleAndStopsTheCamera) {
  EngineCfg& cfg = g_Kernel->GetEngineCfg();
  const CStr width(cfg.m_vidWidth.GetText());
  const CStr height(cfg.m_vidHeight.GetText());
  cfg.m_vidWidth.SetValue("1024");
  cfg.m_vidHeight.SetValue("768");
  m_game.GetState().cameraMotion[1] = 3.0f;
  m_CursorKind = 4;
  m_game.CenterMouse();
  EXPECT_EQ(m_game.GetMouseX(), 512);
  EXPECT_EQ(m_game.GetMouseY(), 384);
  EXPECT_EQ(m_game.GetState().cameraMotion[1], 0.0f);
  EXPECT_EQ(m_CursorKind, 0);
  cfg.m_vidWidth.SetValue(width.c_str());
  cfg.m_vidHeight.SetValue(height.c_str());
}


TEST_F(WinLossLevel, TheFinalScreenClosesIntoItsScreenshotAndABlackScreen) {
  DrawPictures();
  m_game.GetProfile().m_Name = CStr("Ayla");
  FrameHook hook;
  // The player closes the screen after it was drawn for a few frames.
  hook.stepFrame = 5;
  hook.step = [this] {
    ModalWnd* screen = m_game.GetTopModal();
    ASSERT_NE(screen, nullptr);
    Wnd* time = screen->FindChildByName(CStr("Time"));
    ASSERT_NE(time, nullptr);
    const std::u16string expected = std::u16string(u"1 ") + m_game.GetString(CStr("hour")).c_str() + u" 2 " +
                                    m_game.GetString(CStr("min")).c_str() + u" 5 " + m_game.GetString(CStr("sec")).c_str();
    EXPECT_EQ(std::u16string(time->GetCaption().c_str()), expected);
    EXPECT_EQ(std::u16string(screen->FindChildByName(CStr("Score"))->GetCaption().c_str()), u"420");
    EXPECT_EQ(std::u16string(screen->FindChildByName(CStr("Version"))->GetCaption().c_str()), u"v 1.2");
    const std::u16string text = screen->FindChildByName(CStr("Text"))->GetCaption().c_str();
    EXPECT_EQ(text.find(u"Ayla"), 0u);
    EXPECT_EQ(text.find(u'%'), std::u16string::npos);
    PostClick(m_game, Middle(*screen->FindChildByName(CStr("ok"))));
  };
  // The same view without the screen, to tell the screen's picture from the game's.
  Frame();
  m_game.GetRenderer()->ScreenShot("view.tga", -1, -1);
  // What the server last told of the player, after the frames that told it.
  g_playerState.score = 420;
  g_playerState.elapsedTime = 3725;
  m_game.SetInGameWindows(&hook);
  std::filesystem::remove("Ayla_win.tga");
  m_game.ShowFinalScreen();
  m_game.SetInGameWindows(&m_gameWindows);
  EXPECT_GE(hook.frames, hook.stepFrame);
  EXPECT_EQ(GameMode, GS_SUSPENDED);
  EXPECT_FALSE(m_game.HasModal());
  ASSERT_TRUE(std::filesystem::exists("Ayla_win.tga"));
  // An uncompressed true-colour picture of the whole screen.
  std::ifstream shot("Ayla_win.tga", std::ios::binary);
  unsigned char header[18] = {};
  shot.read(reinterpret_cast<char*>(header), sizeof header);
  EXPECT_EQ(header[2], 2);
  const int width = header[12] | (header[13] << 8);
  const int height = header[14] | (header[15] << 8);
  const rend::Viewport screen = m_game.GetRenderer()->GetViewport();
  EXPECT_EQ(width, static_cast<int>(screen.Width));
  EXPECT_EQ(height, static_cast<int>(screen.Height));
  // The screen covers about a third of the view: far more than what moves in the game.
  const std::string withScreen = testing_support::ReadFile("Ayla_win.tga");
  const std::string view = testing_support::ReadFile("view.tga");
  ASSERT_EQ(withScreen.size(), view.size());
  std::size_t differing = 0;
  for (std::size_t i = sizeof header; i < view.size(); ++i) differing += withScreen[i] != view[i] ? 1 : 0;
  EXPECT_GT(differing, view.size() / 5) << "the screenshot does not show the final screen";
  std::filesystem::remove("Ayla_win.tga");
  std::filesystem::remove("view.tga");
  g_playerState = {};
}

}  // namespace
}  // namespace level_tests
