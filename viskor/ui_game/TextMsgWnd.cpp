/*
 * Shows one line of status text in a box that resizes itself whenever its text changes. The writes
 * of a CounterBoxLink go through Box() to the holder, which makes the box on demand, and end in
 * SetText, which sets the caption and refits. The link holds the holder weakly, so once the holder
 * is gone its writes do nothing and its reads give an empty text.
 */
#include "viskor/ui_game/TextMsgWnd.h"

#include <new>

#include "engine/ui/WndStation.h"
#include "viskor/client/GameWindowList.h"

CStrW LabelledValue(const CStr& key, const CStrW& value) {
  const WndStation* station = GetWndStation();
  CStrW label = station ? station->GetString(key) : CStrW();
  if (!label.empty()) label += CStrW(u" ");
  return label + value;
}

// ---- TextMsgWnd ----

TextMsgWnd::TextMsgWnd(const CStrW& text, GameWindowList& windows, TextMeasure measure)
    : m_windows(windows), m_measure(std::move(measure)) {
  // The box starts at its default size; Fit then measures the caption and font and sets the real
  // one.
  Create(text, kStyle, SizedRect(m_BoxX, m_BoxY, m_BoxWidth, m_BoxHeight), 0);
  Fit();
  m_paneName = m_PaneName;
  m_windows.ShowGameWnd(this);
}

TextMsgWnd::~TextMsgWnd() { m_windows.HideGameWnd(this); }

void TextMsgWnd::SetText(const CStrW& text) {
  // The caption is set first because Fit measures m_caption, not the argument.
  SetCaption(text);
  Fit();
}

void TextMsgWnd::SetTextValue(const CStr& key, int32_t number) { SetText(LabelledValue(key, CStrW(number))); }

void TextMsgWnd::SetCaptionText(const CStr& key, const CStrW& value) { SetText(LabelledValue(key, value)); }

void TextMsgWnd::Fit() {
  const CVector2 size = m_measure(m_caption, m_font, kWrapWidth);
  m_BoxX = 1.0f;
  // The padding counts on both sides: a text of 100 by 20 with the default pads gives a box of 110
  // by 40.
  m_BoxWidth = size.x + 2.0f * m_PadX;
  m_BoxHeight = size.y + 2.0f * m_PadY;
  SetRect(SizedRect(m_BoxX, m_BoxY, m_BoxWidth, m_BoxHeight));
}

// ---- CounterBoxHolder ----

CounterBoxHolder::CounterBoxHolder(GameWindowList& windows, TextMeasure measure)
    : m_windows(windows), m_measure(std::move(measure)) {}

CounterBoxHolder::~CounterBoxHolder() = default;

TextMsgWnd& CounterBoxHolder::Ensure() {
  // The measure is copied, not moved, so that the holder can make another box after Remove().
  if (!m_box) m_box = std::make_unique<TextMsgWnd>(CStrW(), m_windows, m_measure);
  return *m_box;
}

// ---- CounterBoxLink ----

CounterBoxLink::~CounterBoxLink() {
  if (const std::shared_ptr<CounterBoxHolder> holder = m_holder.lock()) holder->Remove();
}

TextMsgWnd* CounterBoxLink::Box() const {
  const std::shared_ptr<CounterBoxHolder> holder = m_holder.lock();
  return holder ? &holder->Ensure() : nullptr;
}

void CounterBoxLink::SetCaptionText(const CStr& key, const CStrW& text) {
  if (TextMsgWnd* box = Box()) box->SetCaptionText(key, text);
}

void CounterBoxLink::SetTextValue(const CStr& key, int32_t value) {
  if (TextMsgWnd* box = Box()) box->SetTextValue(key, value);
}

void CounterBoxLink::SetText(const CStrW& text) {
  if (TextMsgWnd* box = Box()) box->SetText(text);
}

CStrW CounterBoxLink::GetText() const {
  // Reading also goes through Box(), so it makes an empty box when there is none.
  const TextMsgWnd* box = Box();
  return box ? box->GetCaption() : CStrW();
}
