#pragma once
// ViewWindows: what the game view needs of the in-game windows, which the window library
// implements and hands to the application object: the fade overlay and the cinema panel of
// cinematic mode, the win and loss dialog, the message log, the direction indicator of a
// right-button order, and showing and hiding the game windows. Without windows (before the
// interface exists, and in tests of the view alone) every call is skipped: NoViewWindows.

#include <cstdint>

#include "core/CVector.h"
#include "core/stringvok.h"

class ViewWindows {
 public:
  virtual ~ViewWindows() = default;

  // ---- Fade overlay ----
  virtual void ShowFade() {}
  virtual void HideFade() {}
  // To the top of the game view's children.
  virtual void RaiseFade() {}

  // ---- Cinema panel ----
  virtual bool ShowCinemaPanel() { return true; }
  virtual bool HideCinemaPanel() { return true; }
  // Ends the box the panel shows.
  virtual void StopCinemaBox() {}
  virtual bool CinemaPanelShowsBox() { return false; }
  // Milliseconds left of the box shown.
  virtual float CinemaBoxTimeLeft() { return 0.0f; }

  // ---- Game windows and dialogs ----
  virtual bool HideGameWindows() { return true; }
  virtual bool ShowGameWindows() { return true; }
  // The game menu, when it is open modally, back to its main page.
  virtual void ResetGameMenu() {}
  virtual void SetUpWinLoss(int32_t messageId) { (void)messageId; }
  // A line of the in-game message log.
  virtual void AddLogText(const CStrW& text) { (void)text; }

  // ---- Direction indicator ----
  virtual bool DirectionHasNode() { return false; }
  virtual void StartDirection(int32_t x, int32_t y) { (void)x, (void)y; }
  virtual void UpdateDirection(int32_t x, int32_t y) { (void)x, (void)y; }
  virtual void StopDirection() {}
  // (-1, -1, -1) until the cursor moved with the button held.
  virtual CVector Direction() { return CVector(-1.0f, -1.0f, -1.0f); }

  // ---- Troop labels ----
  // The troop's label announces itself under an armed spell when the point (interface
  // coordinates) lies on it.
  virtual void OverrollLabelAt(int32_t troopId, float x, float y) { (void)troopId, (void)x, (void)y; }
};

class NoViewWindows final : public ViewWindows {};
