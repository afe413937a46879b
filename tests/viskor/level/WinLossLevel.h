#pragma once
// The end of a level on the sample level: the win and loss dialog made with the game's other
// windows and handed to the client, and the fade before it closes taking no time (the tests
// count frames); a click as the player's mouse posts it, and a hook on the client's frames.

#include <gtest/gtest.h>

#include <functional>

#include "LevelGameView.h"
#include "core/CVar.h"
#include "core/Console.h"
#include "engine/ui/WndStation.h"
#include "viskor/ui_game/FadeWnd.h"
#include "viskor/ui_game/GameWindows.h"

namespace level_tests {

// Clicks at a point of the interface, the way the player's mouse posts them.
inline void PostClick(CVokaris& game, const CVector2& at) {
  const int32_t word = static_cast<int32_t>((static_cast<uint32_t>(at.y) << 16) | (static_cast<uint32_t>(at.x) & 0xFFFFu));
  game.PostEvent(AE_MOUSEMOVE, word, 0, 0, 0);
  game.PostEvent(AE_LBUTTON, word, 1, 0, 0);
  game.PostEvent(AE_LBUTTON, word, 0, 0, 0);
}

inline CVector2 Middle(const Wnd& wnd) {
  return wnd.LocalToScreen(CVector2(wnd.m_rect.w * 0.5f, wnd.m_rect.h * 0.5f));
}

class WinLossLevel : public LevelGameView {
 protected:
  WinLossLevel() {
    // The fade before the dialog closes takes no time here: the tests count frames.
    if (CVar* period = g_Kernel->GetEngineCfg().m_console->FindVariable("cinematicFadePeriod")) period->SetValue("0");
  }
  ~WinLossLevel() override {
    m_game.GetState().netMode = 0;
    m_DeadPlayerLock = 0;
    m_game.SetInGameWindows(&m_windows);
    m_gameWindows.DestroyWinLoss();
  }
  void SetUp() override {
    LevelGameView::SetUp();
    if (HasFatalFailure()) return;
    // The program has the focus, so its loop runs frames while a dialog is modal.
    m_game.OnEvent(AppEvent{0.0, AE_ACTIVATE, 1, 0, 0, 0, 0});
    m_gameWindows.CreateWinLoss(nullptr, &m_fade);
    m_game.SetInGameWindows(&m_gameWindows);
  }

  WinLossDlg& Dialog() { return *m_gameWindows.GetWinLoss(); }
  Wnd& Button(const char* name) { return *Dialog().FindChildByName(CStr(name)); }

  // The server tells the player his level ended; the frames bring it to the dialog.
  void EndLevel(int32_t messageId) {
    Objects().MessageBox(0, messageId, &Mage());
    Frames(3);
  }

  // The replayed level waits for a key on the loading screen and then draws: its scripts do
  // not start the rendering themselves.
  void ExpectReplayedLevelShowsAfterTheKey() {
    EXPECT_TRUE(m_game.IsWaitingForKey());
    EXPECT_TRUE(m_game.GetState().sceneReady);
    EXPECT_TRUE(m_game.IsRenderEnabled()) << "the replayed level would stay black";
    PressAKey();
    Frames(3);
    EXPECT_FALSE(m_game.IsWaitingForKey());
    EXPECT_TRUE(m_game.IsRenderEnabled());
    EXPECT_EQ(GameMode, GS_GAME);
  }

  GameWindows m_gameWindows{m_game};
  FadeWnd m_fade{m_game, m_game.GetState(), m_game.GetConfig().cinematicFadePeriod};
};

// Counts the client's frames and runs the test's step on one of them.
class FrameHook final : public InGameWindows {
 public:
  void UpdateObjectHint() override {
    if (++frames == stepFrame && step) step();
  }
  int frames = 0;
  int stepFrame = -1;
  std::function<void()> step;
};

}  // namespace level_tests
