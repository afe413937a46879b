#pragma once
// The two windows of the cinematic mode as the client drives them; the in-game windows'
// library builds them (CinemaPanel, FadeWnd) and the client keeps them through these.
//
// The cinema panel plays the client's queue of cinema box ids, front first, one box after
// another; the fade overlay darkens or clears the whole screen, timed by the client's
// cinematic stage and its start, or on its own for the end-of-level dialog.

#include <cstdint>

class CinemaPanelWindow {
 public:
  virtual ~CinemaPanelWindow() = default;
  // Entering the cinematic mode: the panel joins the window station, behind the other
  // windows. False when its dialog lacks a child.
  virtual bool Show() = 0;
  // Leaving it: the panel leaves the station, the box queue empties and the box ends.
  virtual bool Hide() = 0;
  // Ends the current box at once, voice included (the skip key).
  virtual void StopBox() = 0;
  // Milliseconds of game time left of the current box's own time; negative once it is over.
  virtual int32_t GetTimeLeft() const = 0;
  virtual bool IsBoxShown() const = 0;
};

class FadeOverlayWindow {
 public:
  virtual ~FadeOverlayWindow() = default;
  // A cinematic fade begins: the overlay goes in front of every window and follows the
  // client's cinematic stage.
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // A fade of its own: direction 0 clears the screen, 1 darkens it; the mouse is held while
  // it runs.
  virtual void Start(float period, int32_t direction) = 0;
};
