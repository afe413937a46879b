/*
 * Builds a window for each message, queues it and works out when it fades and goes. AddMessage
 * places the new line by count or by height and restacks the queue; Update then ages the lines
 * once a frame. m_Lines runs from the oldest at the front to the newest at the back and owns the
 * windows, so a line dropped from it also leaves the game windows through its destructor.
 */
#include "viskor/ui_game/FadingMsgList.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "core/CVar.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "viskor/client/GameWindowList.h"

namespace {

constexpr uint32_t kLineStyle = WND_VISIBLE | WND_NOBACKGROUND | WND_TRANSPARENT;
constexpr int32_t kLineFont = 1;
// A colour code: "@" and eight hexadecimal digits.
constexpr int kCodeLength = 9;

uint32_t GameNow() {
  Timer* timer = g_Kernel ? g_Kernel->GetTimer() : nullptr;
  return timer ? timer->GetTime() : 0;
}

}  // namespace

CStrW WithCodeAlpha(const CStrW& caption, uint32_t alpha) {
  std::u16string text(caption.c_str());
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(alpha & 0xFFu));
  // A code needs eight characters after its "@", so the search stops at size - 8: in a text of 9
  // characters only index 0 is tried, and the writes stay inside the text.
  const std::size_t last = text.size() >= kCodeLength - 1 ? text.size() - (kCodeLength - 1) : 0;
  for (std::size_t i = 0; i < last; ++i) {
    if (text[i] != u'@') continue;
    text[i + 1] = static_cast<char16_t>(digits[0]);
    text[i + 2] = static_cast<char16_t>(digits[1]);
    i += kCodeLength - 1;
  }
  return CStrW(text.c_str());
}

// ---- FadingMsgWnd ----

FadingMsgWnd::FadingMsgWnd(const CStrW& text, float left, float bottom, GameWindowList& windows,
                           const TextMeasure& measure)
    : m_windows(windows) {
  m_wrap = 2;
  m_caption = text;
  SetFontChecked(kLineFont);
  const float height = measure(text, m_font, kWrapWidth).y;
  // The font the height was measured with is kept across Create and put back after it.
  const int32_t font = m_font;
  Create(text, kLineStyle, SizedRect(left, bottom - height, static_cast<float>(kWidth), height), 0);
  m_font = font;
  m_Created = GameNow();
  m_windows.ShowGameWnd(this);
}

FadingMsgWnd::~FadingMsgWnd() { m_windows.HideGameWnd(this); }

void FadingMsgWnd::StartFading(uint32_t now) {
  m_State = FADING;
  m_FadeStart = now;
}

void FadingMsgWnd::UpdateFade(uint32_t now, float showSeconds, float fadeSeconds) {
  if (m_State == SHOWN && static_cast<float>(now - m_Created) >= showSeconds * 1000.0f) StartFading(now);
  if (m_State != FADING) return;
  const float elapsed = static_cast<float>(now - m_FadeStart);
  const float span = fadeSeconds * 1000.0f;
  // With a fade time of 0 the first step already ends here, before the division by span.
  if (!(elapsed < span)) {
    m_State = DONE;
    return;
  }
  // In a 2 s fade, 500 ms leave 0.75 * 255, cut to 191 and written as "bf".
  const float alpha = std::clamp((1.0f - elapsed / span) * 255.0f, 1.0f, 255.0f);
  ApplyAlpha(static_cast<uint32_t>(alpha));
}

void FadingMsgWnd::ApplyAlpha(uint32_t alpha) {
  m_captionColor = WithCodeAlpha(m_captionColor, alpha);
  SetCaption(WithCodeAlpha(m_caption, alpha));
}

// ---- FadingMsgList ----

FadingMsgList::FadingMsgList(GameWindowList& windows, const CVar& showTime, const CVar& fadeTime, const CVar& count,
                             TextMeasure measure)
    : m_windows(windows), m_showTime(showTime), m_fadeTime(fadeTime), m_count(count), m_measure(std::move(measure)) {}

FadingMsgList::~FadingMsgList() = default;

int FadingMsgList::AddMessage(const CStrW& text) {
  const int32_t count = m_count.GetInt();
  if (count == 0) return 1;
  std::unique_ptr<FadingMsgWnd> line(new (std::nothrow) FadingMsgWnd(text, m_Left, m_Bottom, m_windows, m_measure));
  if (!line) return 0;
  const uint32_t now = GameNow();
  if (count == kByHeight) {
    PlaceByHeight(std::move(line), now);
  } else {
    PlaceByCount(std::move(line), count, now);
  }
  Layout();
  return 1;
}

void FadingMsgList::PlaceByCount(std::unique_ptr<FadingMsgWnd> line, int32_t count, uint32_t now) {
  const auto lines = static_cast<int64_t>(m_Lines.size());
  // lines is the number before the drop. With count 3, a fourth message starts the oldest fading;
  // a fifth drops that one and starts the next fading.
  if (lines > count) DropOldest();
  if (lines >= count && !m_Lines.empty()) m_Lines.front()->StartFading(now);
  m_Lines.push_back(std::move(line));
}

void FadingMsgList::PlaceByHeight(std::unique_ptr<FadingMsgWnd> line, uint32_t now) {
  // Each round drops a line, so the loop ends with the queue at the latest.
  while (!m_Lines.empty()) {
    // Gaps are not counted. At 480 a new line of 30 makes 510, within 500 + 30, so the oldest only
    // fades; 540 would drop it and measure again.
    const float height = TotalHeight() + line->Height();
    if (height < m_MaxHeight) break;
    if (height <= m_MaxHeight + m_HeightSlack) {
      m_Lines.front()->StartFading(now);
      break;
    }
    DropOldest();
    Layout();
  }
  m_Lines.push_back(std::move(line));
}

void FadingMsgList::DropOldest() {
  if (!m_Lines.empty()) m_Lines.pop_front();
}

void FadingMsgList::Update() {
  const uint32_t now = GameNow();
  const float show = m_showTime.GetFloat();
  const float fade = m_fadeTime.GetFloat();
  for (const auto& line : m_Lines) line->UpdateFade(now, show, fade);
  // A done line behind one that is not done waits for its turn at the front.
  while (!m_Lines.empty() && m_Lines.front()->GetState() == FadingMsgWnd::DONE) {
    DropOldest();
    Layout();
  }
}

void FadingMsgList::RemoveAll() { m_Lines.clear(); }

void FadingMsgList::Clear() {
  RemoveAll();
  m_Lines.shrink_to_fit();
}

void FadingMsgList::Layout() {
  // The extra gap cancels the first one taken off: heights 20 and 40 above 550 give tops 530 and
  // 485.
  float top = m_Bottom + m_Gap;
  for (auto it = m_Lines.rbegin(); it != m_Lines.rend(); ++it) {
    FadingMsgWnd& line = **it;
    top = top - m_Gap - line.Height();
    CRect rect = line.GetRect();
    rect.y = top;
    line.SetRect(rect);
  }
}

float FadingMsgList::TotalHeight() const {
  float height = 0.0f;
  for (const auto& line : m_Lines) height += line->Height();
  return height;
}
