#pragma once
// FadingMsgList: the game's messages shown for a few seconds as lines of text over the lower
// left of the game view, stacked upward from a fixed bottom edge, the newest lowest. Each
// line, a FadingMsgWnd, stays fully visible for "FadingMsgShowTime" seconds and then fades
// out over "FadingMsgFadeTime" seconds by lowering the alpha of its colours. At most
// "FadingMsgNumOfMsg" lines show at once (0: none; -1: as many as fill the height): one
// more starts the oldest fading, yet more push the oldest out at once.
//
// Lines age by the engine's game time, so they stand still while the game is paused. The
// lines are game windows: they show and hide with the interface.

#include <cstdint>
#include <deque>
#include <memory>

#include "core/stringW.h"
#include "engine/ui/Wnd.h"
#include "viskor/ui_game/UiText.h"

class CVar;
class GameWindowList;

class FadingMsgWnd final : public Wnd {
 public:
  enum State : int32_t { SHOWN = 0, FADING = 1, DONE = 2 };
  static constexpr int32_t kWidth = 300;
  static constexpr int32_t kWrapWidth = 296;

  // The line with its lower edge at bottom, joined to the game windows.
  FadingMsgWnd(const CStrW& text, float left, float bottom, GameWindowList& windows, const TextMeasure& measure);
  ~FadingMsgWnd() override;
  FadingMsgWnd(const FadingMsgWnd&) = delete;
  FadingMsgWnd& operator=(const FadingMsgWnd&) = delete;

  // One step of the line's life at game time now (ms) with the show and fade times (s).
  void UpdateFade(uint32_t now, float showSeconds, float fadeSeconds);
  void StartFading(uint32_t now);
  int32_t GetState() const { return m_State; }
  float Height() const { return m_rect.h; }

  int32_t m_Width = kWidth;
  int32_t m_State = SHOWN;
  uint32_t m_Created = 0;
  uint32_t m_FadeStart = 0;

 private:
  void ApplyAlpha(uint32_t alpha);

  GameWindowList& m_windows;
};

// The caption with the alpha of every complete colour code ("@" and eight hexadecimal digits)
// replaced by alpha (0-255); a code that runs into the text's end is left alone.
CStrW WithCodeAlpha(const CStrW& caption, uint32_t alpha);

class FadingMsgList {
 public:
  static constexpr int32_t kByHeight = -1;

  // The three settings are read at every use; they and the window list outlive the list.
  FadingMsgList(GameWindowList& windows, const CVar& showTime, const CVar& fadeTime, const CVar& count,
                TextMeasure measure = MeasureUiText);
  ~FadingMsgList();
  FadingMsgList(const FadingMsgList&) = delete;
  FadingMsgList& operator=(const FadingMsgList&) = delete;

  // 1 when the line shows or lines are off (count 0); 0 when no line window can be made.
  int AddMessage(const CStrW& text);
  // Once a frame: the lines age, and those done at the front go.
  void Update();
  void RemoveAll();
  // RemoveAll, also giving the queue's storage back.
  void Clear();

  const std::deque<std::unique_ptr<FadingMsgWnd>>& Lines() const { return m_Lines; }

  float m_Left = 65.0f;
  float m_Bottom = 550.0f;
  float m_Gap = 5.0f;
  float m_MaxHeight = 500.0f;
  float m_HeightSlack = 30.0f;

 private:
  void PlaceByCount(std::unique_ptr<FadingMsgWnd> line, int32_t count, uint32_t now);
  void PlaceByHeight(std::unique_ptr<FadingMsgWnd> line, uint32_t now);
  void DropOldest();
  void Layout();
  float TotalHeight() const;

  GameWindowList& m_windows;
  const CVar& m_showTime;
  const CVar& m_fadeTime;
  const CVar& m_count;
  TextMeasure m_measure;
  std::deque<std::unique_ptr<FadingMsgWnd>> m_Lines;
};
