#pragma once
// FadeWnd: the full-screen black overlay whose alpha changes over a fade. In the cinematic
// mode it follows the client's cinematic stage (its stages 1 and 4 clear the screen, the
// others darken it) from the stage's start; started on its own (the end-of-level dialog) it
// fades one way from now. Alpha runs between 1 (clear) and 255 (black): a darkening fade ends
// black and stays; a clearing fade started on its own takes the overlay away at its end and
// gives the mouse back, which it holds while it runs.
//
// Times are real milliseconds of the engine timer (Timer::GetFrameRealTime: counted in frames
// under a fixed step); the period is seconds.

#include <cstdint>

#include "engine/ui/Wnd.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/CinemaWindows.h"

class CVar;
class WndStation;

class FadeWnd final : public Wnd, public FadeOverlayWindow {
 public:
  static constexpr int32_t kClear = 0;
  static constexpr int32_t kDarken = 1;

  // cinematic and period are the client's, read on every frame; all three outlive the overlay.
  FadeWnd(WndStation& station, const CVokaris::State& cinematic, const CVar& period);
  ~FadeWnd() override;
  FadeWnd(const FadeWnd&) = delete;
  FadeWnd& operator=(const FadeWnd&) = delete;

  void Show() override;
  void Hide() override;
  void Start(float period, int32_t direction) override;
  // This frame's alpha; at the end of a fade the fade stops (see above).
  float GetAlpha();
  uint32_t Draw(const DrawContext& ctx) override;

  // In front of every window of the station again.
  void Raise();
  bool IsRunning() const { return m_Running; }
  float GetLastAlpha() const { return m_Alpha; }

 private:

  WndStation& m_station;
  const CVokaris::State& m_cinematic;
  const CVar& m_periodVar;
  bool m_UseCinematic = true;
  float m_Period = 2.0f;
  uint32_t m_Start = UINT32_MAX;
  float m_Alpha = 255.0f;
  int32_t m_Direction = 2;
  bool m_Running = false;
};
