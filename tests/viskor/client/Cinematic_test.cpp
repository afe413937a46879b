// Cinematic mode's stages as the real-time clock moves on, its skip and its end commands,
// and where message boxes go.
#include <gtest/gtest.h>

#include <memory>

#include "GameViewTest.h"
#include "engine/ui/MessageBoxDlg.h"
#include "platform/input/ScanCodes.h"
#include "support/EngineTest.h"

namespace client_tests {
namespace {

// Drives the cinematic by setting the clock by hand, so a stage's length can be checked to the
// millisecond without waiting.
class CinematicTest : public GameViewTest {
 protected:
  int32_t Stage() { return m_game.GetState().cinematicStage; }
  // Moves the clock on by ms and runs one frame of the machine.
  int32_t After(uint32_t ms) {
    m_now += ms;
    // The frame time stays the same whatever ms is; the stages tested here move on by the clock
    // alone.
    m_game.UpdateCinematic(0.01f);
    return Stage();
  }
};

TEST_F(CinematicTest, FadesInPlaysAndFadesOutWithAnAutomaticExit) {
  // Both flag bits: bit 0 asks for the fade in, bit 1 for the automatic exit.
  m_game.GetState().cinematicFlags = 3;
  m_game.GetCinematic().SetId(77);
  m_game.StartCinematic();
  EXPECT_EQ(GameMode, GS_CINEMATIC);
  // Each fade and clear stage lasts 2000 ms with the limit included: after 1999 ms the stage still
  // stands, and one more millisecond moves it on.
  const struct {
    uint32_t ms;
    int32_t stage;
  } steps[] = {
      {1999, CIN_ENTER_FADE}, {1, CIN_ENTER_CLEAR}, {2000, CIN_PLAYING},
      // Neither path nor box is left: the exit starts at once.
      {0, CIN_EXIT_FADE},     {1999, CIN_EXIT_FADE}, {1, CIN_EXIT_CLEAR}, {2000, CIN_IDLE},
  };
  for (const auto& step : steps) EXPECT_EQ(After(step.ms), step.stage) << step.ms;
  EXPECT_EQ(GameMode, GS_GAME);
  // The whole run sends a single command, the end, carrying the id set before the start.
  const std::vector<SentCommand> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_END_CINEMATIC);
  EXPECT_EQ(sent[0].ObjID, 77);
  EXPECT_EQ(m_game.UpdateCinematic(0.01f), 0);
}

// No flag is set and no frame is run: StartCinematic itself goes past the fade and starts the
// camera.
TEST_F(CinematicTest, WithoutTheFadeInTheSetUpRunsInTheSameCall) {
  m_game.StartCinematic();
  EXPECT_EQ(Stage(), CIN_ENTER_CLEAR);
  EXPECT_TRUE(m_game.GetState().cinematicCameraRun);
}

TEST_F(CinematicTest, ManualExitReportsTheEndOnceAndANewRequestResumesWithoutFade) {
  m_game.StartCinematic();
  EXPECT_EQ(After(2000), CIN_PLAYING);
  // Without the automatic exit the machine reports the end and then waits. Another five seconds
  // send no second command.
  EXPECT_EQ(After(0), CIN_WAIT_END);
  EXPECT_EQ(After(5000), CIN_WAIT_END);
  EXPECT_EQ(Sent().size(), 1u);
  // A request during that wait goes straight back to playing, past both entry stages.
  m_game.StartCinematic();
  EXPECT_EQ(Stage(), CIN_PLAYING);
  // Any other mode action starts the exit.
  const int32_t data[2] = {0, 0};
  m_game.OnModeAction(2, 1, data);
  EXPECT_EQ(Stage(), CIN_EXIT_FADE);
}

TEST_F(CinematicTest, ABoxQueuedBeforeMakesTheCinematicWaitAndThenFadeIn) {
  m_game.GetCinematicQueues().messageBoxes.emplace_back(5, nullptr);
  m_game.StartCinematic();
  EXPECT_EQ(Stage(), CIN_WAIT_BOXES);
  // This wait has no time limit; only an empty queue ends it.
  EXPECT_EQ(After(10000), CIN_WAIT_BOXES);
  m_game.GetCinematicQueues().messageBoxes.clear();
  // The darkening fade runs on this path though flag bit 0 is clear.
  EXPECT_EQ(After(0), CIN_ENTER_FADE);
}

// The press of Escape sends nothing and the release sends the skip, with the cinematic's id. The
// same release empties the queue, so no box is left to be shown.
TEST_F(CinematicTest, ReleasingEscapeSkipsAndDropsTheQueuedBoxes) {
  m_game.GetCinematic().SetId(9);
  m_game.StartCinematic();
  m_game.GetCinematicQueues().cinemaBoxes = {1, 2};
  Key(plat::DIK_ESCAPE, true);
  EXPECT_TRUE(Sent().empty());
  Key(plat::DIK_ESCAPE, false);
  const std::vector<SentCommand> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_SKIP_CINEMATIC);
  EXPECT_EQ(sent[0].ObjID, 9);
  EXPECT_TRUE(m_game.GetCinematicQueues().cinemaBoxes.empty());
}

// An ordinary id such as 5 is queued for the cinematic, while 9901 goes to the windows at once and
// leaves the queue at its one entry.
TEST_F(CinematicTest, BoxesDuringACinematicGoToTheCinemaQueueAndWinLossIdsToTheirDialog) {
  m_game.StartCinematic();
  EXPECT_TRUE(m_game.CreateBoxDlg(5));
  EXPECT_EQ(m_game.GetCinematicQueues().cinemaBoxes.size(), 1u);
  EXPECT_TRUE(m_game.GetCinematicQueues().messageBoxes.empty());
  testing_support::LogCapture log;
  RecordingWindows windows;
  m_game.SetInGameWindows(&windows);
  EXPECT_TRUE(m_game.CreateBoxDlg(9901));
  // Detached while the recorder still exists, as the game would otherwise keep a pointer to a
  // local object.
  m_game.SetInGameWindows(nullptr);
  EXPECT_TRUE(log.Contains("WL CreateBoxDlg() ... m_wndWinLossDlg->SetUp, id==9901"));
  EXPECT_EQ(windows.Take(), "winLoss 9901\n");
  EXPECT_EQ(m_game.GetCinematicQueues().cinemaBoxes.size(), 1u);
}

// An abort while idle leaves even the flags alone. With a cinematic running it goes to idle in the
// same call, with no exit fade, and clears the flags.
TEST_F(CinematicTest, AbortWhileIdleChangesNothingAndOtherwiseEndsAtOnce) {
  m_game.GetState().cinematicFlags = 3;
  EXPECT_TRUE(m_game.AbortCinematic());
  EXPECT_EQ(Stage(), CIN_IDLE);
  EXPECT_EQ(m_game.GetState().cinematicFlags, 3);
  EXPECT_EQ(GameMode, GS_GAME);
  m_game.StartCinematic();
  EXPECT_TRUE(m_game.AbortCinematic());
  EXPECT_EQ(Stage(), CIN_IDLE);
  EXPECT_EQ(m_game.GetState().cinematicFlags, 0);
  // The mode is the caller's to set.
  EXPECT_EQ(GameMode, GS_CINEMATIC);
}

// The exit is started directly with a box still in the queue; it returns false and logs both the
// leftover and the error.
TEST_F(CinematicTest, LeftoverCinemaBoxesAtTheExitAreLogged) {
  m_game.StartCinematic();
  m_game.GetCinematicQueues().cinemaBoxes = {4};
  testing_support::LogCapture log;
  EXPECT_FALSE(m_game.BeginCinematicExit());
  EXPECT_TRUE(log.Contains("Messages unplayed have remained after cinematic mode"));
  EXPECT_TRUE(log.Contains("Cinematic mode starts to exit with errors"));
}

}  // namespace
}  // namespace client_tests
