#pragma once
// TextMsgWnd: the small box at the top left of the game view in which the server shows a
// counter or a short status: a label (a UI string) and a value, a text or a number. It grows
// to the right and downward from its corner to fit its text, with a margin of its own.
//
// The server makes, changes and removes the one box of a game. CounterBoxHolder keeps it for
// the in-game windows, which also remove it when a level is cleaned; CounterBoxLink is what
// the client holds of it, writing to the holder's box (made again after a clean-up) and
// removing it when the client drops it.

#include <cstdint>
#include <memory>

#include "core/stringW.h"
#include "core/stringvok.h"
#include "engine/ui/Wnd.h"
#include "viskor/client/InGameWindows.h"
#include "viskor/ui_game/UiText.h"

class GameWindowList;

class TextMsgWnd final : public Wnd {
 public:
  static constexpr uint32_t kStyle = WND_VISIBLE | WND_CENTERX | WND_CENTERY | WND_SHADOW;
  static constexpr int32_t kWrapWidth = 1000;

  // The box with the text, joined to the game windows.
  TextMsgWnd(const CStrW& text, GameWindowList& windows, TextMeasure measure = MeasureUiText);
  ~TextMsgWnd() override;
  TextMsgWnd(const TextMsgWnd&) = delete;
  TextMsgWnd& operator=(const TextMsgWnd&) = delete;

  void SetText(const CStrW& text);
  // The key's UI string, a blank when that is not empty, then the number or the value.
  void SetTextValue(const CStr& key, int32_t number);
  void SetCaptionText(const CStr& key, const CStrW& value);

  float m_BoxWidth = 180.0f;
  float m_BoxHeight = 60.0f;
  float m_BoxX = 1.0f;
  float m_BoxY = 75.0f;
  float m_PadX = 5.0f;
  float m_PadY = 10.0f;
  CStr m_PaneName{"wnd3"};

 private:
  void Fit();

  GameWindowList& m_windows;
  TextMeasure m_measure;
};

// The label of a key followed by a value, as the box shows them.
CStrW LabelledValue(const CStr& key, const CStrW& value);

class CounterBoxHolder {
 public:
  explicit CounterBoxHolder(GameWindowList& windows, TextMeasure measure = MeasureUiText);
  ~CounterBoxHolder();
  CounterBoxHolder(const CounterBoxHolder&) = delete;
  CounterBoxHolder& operator=(const CounterBoxHolder&) = delete;

  // The box, null when there is none.
  TextMsgWnd* Get() const { return m_box.get(); }
  // The box, made empty when there is none.
  TextMsgWnd& Ensure();
  void Remove() { m_box.reset(); }

 private:
  GameWindowList& m_windows;
  TextMeasure m_measure;
  std::unique_ptr<TextMsgWnd> m_box;
};

class CounterBoxLink final : public CounterBox {
 public:
  explicit CounterBoxLink(std::weak_ptr<CounterBoxHolder> holder) : m_holder(std::move(holder)) {}
  // Removes the box, when the holder is still there.
  ~CounterBoxLink() override;
  CounterBoxLink(const CounterBoxLink&) = delete;
  CounterBoxLink& operator=(const CounterBoxLink&) = delete;

  void SetCaptionText(const CStr& key, const CStrW& text) override;
  void SetTextValue(const CStr& key, int32_t value) override;
  void SetText(const CStrW& text) override;
  CStrW GetText() const override;

 private:
  // The holder's box, made when missing; null once the holder is gone.
  TextMsgWnd* Box() const;

  std::weak_ptr<CounterBoxHolder> m_holder;
};
