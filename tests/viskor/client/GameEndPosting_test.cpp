// The end of a level told to the program: while the win or loss dialog waits to open, every
// frame posts its event again, except while a message or cinema box comes first, and the
// posting stops once the dialog has opened.
#include <gtest/gtest.h>

#include <string>

#include "ClientTest.h"
#include "engine/ui/MessageBoxDlg.h"
#include "support/EngineTest.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/GameViewState.h"
#include "viskor/client/InGameWindows.h"

namespace client_tests {
namespace {

// The dialog's pending ending (-1 once it opened) and the cinema panel's box, set by the test.
class PendingEndWindows final : public InGameWindows {
 public:
  int32_t PendingWinLoss() const override { return pending; }
  bool CinemaPanelShowsBox() override { return panelBox; }
  int32_t pending = -1;
  bool panelBox = false;
};

class GameEndPosting : public ClientTest {
 protected:
  GameEndPosting() : m_previousMode(GameMode) {
    m_game.SetInGameWindows(&m_windows);
    GameMode = GS_GAME;
  }
  ~GameEndPosting() override {
    m_game.GetCinematicQueues().messageBoxes.clear();
    m_game.GetCinematicQueues().cinemaBoxes.clear();
    m_game.SetInGameWindows(nullptr);
    GameMode = m_previousMode;
  }

  // The end events the frames posted, as their log lines tell them.
  int PostedOver(int frames, const char* line) {
    testing_support::LogCapture log;
    for (int i = 0; i < frames; ++i) m_game.FrameMove();
    int posted = 0;
    for (const std::string& message : log.Messages()) posted += message == line ? 1 : 0;
    return posted;
  }

  static constexpr const char* kWin = "WL EnqueueMessage( UM_ENDGAME_WIN )";
  static constexpr const char* kLoss = "WL EnqueueMessage( UM_ENDGAME_LOSS )";
  PendingEndWindows m_windows;
  int32_t m_previousMode;
};

TEST_F(GameEndPosting, EachFramePostsTheEndingUntilTheDialogOpens) {
  EXPECT_EQ(PostedOver(3, kWin), 0) << "nothing is pending yet";
  m_windows.pending = 0;
  EXPECT_EQ(PostedOver(4, kWin), 4);
  m_windows.pending = 1;
  EXPECT_EQ(PostedOver(2, kLoss), 2);
  m_windows.pending = -1;
  EXPECT_EQ(PostedOver(3, kLoss), 0) << "the dialog opened";
}

TEST_F(GameEndPosting, TheBoxesBeforeTheEndingHoldItBackUntilTheyAreDone) {
  CVokaris::State& state = m_game.GetState();
  CinematicQueues& queues = m_game.GetCinematicQueues();
  struct Hold {
    const char* name;
    void (*set)(CVokaris::State&, CinematicQueues&, PendingEndWindows&, bool);
  } holds[] = {
      {"a box on screen", [](CVokaris::State& s, CinematicQueues&, PendingEndWindows&, bool on) { s.showingBox = on; }},
      {"a queued cinema box",
       [](CVokaris::State&, CinematicQueues& q, PendingEndWindows&, bool on) {
         if (on) q.cinemaBoxes.push_back(4);
         else q.cinemaBoxes.clear();
       }},
      {"the cinema panel's box", [](CVokaris::State&, CinematicQueues&, PendingEndWindows& w, bool on) { w.panelBox = on; }},
      // A message box queued while the cinematic plays waits for its end to be shown.
      {"a queued message box",
       [](CVokaris::State& s, CinematicQueues& q, PendingEndWindows&, bool on) {
         s.cinematicStage = on ? CIN_PLAYING : CIN_IDLE;
         if (on) q.messageBoxes.emplace_back(7, nullptr);
         else q.messageBoxes.clear();
       }},
  };
  m_windows.pending = 0;
  for (const Hold& hold : holds) {
    hold.set(state, queues, m_windows, true);
    EXPECT_EQ(PostedOver(3, kWin), 0) << hold.name;
    hold.set(state, queues, m_windows, false);
    EXPECT_EQ(PostedOver(1, kWin), 1) << hold.name;
  }
}

}  // namespace
}  // namespace client_tests
