#pragma once
// GameWindows: the in-game windows as the client reaches them. It owns the heads-up windows
// and dialogs of a game (made when the game's interface is built, gone when it is taken down)
// and answers the client's calls by handing each to the window it concerns. A window not made
// yet, or whose dialog file failed, leaves the call's default answer.
//
// Each family of windows keeps its own block of members and overrides below.

#include "viskor/client/InGameWindows.h"

class CVokaris;

class GameWindows final : public InGameWindows {
 public:
  // The application outlives the windows; the windows join its station as children.
  explicit GameWindows(CVokaris& game);
  ~GameWindows() override;
  GameWindows(const GameWindows&) = delete;
  GameWindows& operator=(const GameWindows&) = delete;

  CVokaris& GetGame() const { return *m_game; }

 private:
  CVokaris* m_game;
};
