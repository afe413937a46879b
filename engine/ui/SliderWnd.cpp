/*
 * Turns mouse input into an integer value and draws the thumb back from that value. OnLButton
 * takes the station's mouse capture on a press and hands over to OnMouseMove, which drags only
 * while this window holds the capture; DragTo then converts the pointer's x into m_value and tells
 * the parent. Create resets the range, so SetRange belongs after it.
 */
#include "engine/ui/SliderWnd.h"

#include <algorithm>

#include "engine/ui/GfxServer.h"
#include "engine/ui/UiUnits.h"
#include "engine/ui/WndStation.h"

RT_IMPLEMENT_CLASS(SliderWnd, Wnd, nullptr)

namespace {

constexpr uint32_t kSliderStyle = WND_VISIBLE | WND_TAKEFOCUS | WND_TABSTOP;

}  // namespace

SliderWnd::SliderWnd() { m_style = kSliderStyle; }

SliderWnd::SliderWnd(const SliderWnd& other)
    : Wnd(other), m_min(other.m_min), m_max(other.m_max), m_value(other.m_value), m_notified(other.m_value),
      m_notchWidth(other.m_notchWidth) {}

Object* SliderWnd::Clone() const { return new SliderWnd(*this); }

uint32_t SliderWnd::Create(const CStrW& caption, uint32_t style, const CRect& rect, int32_t id) {
  const uint32_t created = Wnd::Create(caption, style, rect, id);
  m_min = 0;
  m_max = kDefaultMax;
  m_value = 0;
  m_notified = 0;
  GfxServer* server = GetGfxServer();
  const float ratio = server ? server->sliderNotchWidthRatio : 0.0f;
  m_notchWidth = ratio * rect.h;
  return created;
}

int SliderWnd::CreateSlider(int32_t width, int32_t id) {
  GfxServer* server = GetGfxServer();
  const float height = server ? static_cast<float>(server->sliderHeight) : 0.0f;
  return static_cast<int>(Create(CStrW(), m_style, CRect(static_cast<float>(width), height), id));
}

// The inner max keeps the bounds in the order std::clamp requires; with max below min, the result
// is min.
void SliderWnd::SetValue(int32_t value) { m_value = std::clamp(value, m_min, std::max(m_min, m_max)); }

void SliderWnd::SetRange(int32_t min, int32_t max) {
  m_min = min;
  m_max = max;
  m_value = min;
  m_notified = min;
}

int64_t SliderWnd::Span() const { return int64_t{m_max} - m_min; }

float SliderWnd::ThumbFraction() const {
  const int64_t span = Span();
  // An empty range such as 0..0 would divide by zero; the thumb then stands at the left end.
  if (span == 0) return 0.0f;
  return static_cast<float>(m_value) / static_cast<float>(span);
}

uint32_t SliderWnd::Draw(const DrawContext& ctx) {
  GfxServer* server = GetGfxServer();
  if (!server) return 1;
  const uint32_t colour = HasStyle(WND_DISABLED) ? GfxServer::CLR_WNDDISABLE : static_cast<uint32_t>(m_color);
  const float w = m_rect.w;
  const float h = m_rect.h;
  server->DrawImage(ctx, CRect(h, h), colour, server->GetTexture(GfxServer::TEX_SLIDER_LEFT));
  server->DrawImage(ctx, CRect(w - h, 0.0f, w, h), colour, server->GetTexture(GfxServer::TEX_SLIDER_RIGHT));
  const float body = w - 2.0f * h;
  // For a slider of 200 by 20 the caps take 20 at each end, leaving a body of 160 and 8 tiles. A
  // zero height must not reach the division.
  const CVector2 tiles(h != 0.0f ? body / h : 1.0f, 1.0f);
  server->DrawTexture(ctx, CRect(h, 0.0f, w - h, h), colour, server->GetTexture(GfxServer::TEX_SLIDER_BODY), tiles);
  // The thumb's left edge travels over the width less its own: 200 wide, thumb 10, value 3 of
  // 0..10 gives 190 * 0.3 = 57.
  const float thumbX = (w - m_notchWidth) * ThumbFraction();
  server->DrawImage(ctx, CRect(thumbX, 0.0f, thumbX + m_notchWidth, h), colour,
                    server->GetTexture(GfxServer::TEX_SLIDER_THUMB));
  return 1;
}

int SliderWnd::OnLButton(int pressed, const CVector2& point) {
  m_sliding = pressed != 0;
  WndStation* station = GetWndStation();
  if (station && pressed) station->SetCapture(this);
  // Another window may have taken the capture meanwhile; it must keep it.
  if (station && !pressed && station->GetCapture() == this) station->SetCapture(nullptr);
  // A press moves the thumb to the pointer at once; on a release m_sliding is already false, so
  // the value stays.
  return OnMouseMove(point, CVector2());
}

int SliderWnd::OnMouseMove(const CVector2& point, const CVector2&) {
  WndStation* station = GetWndStation();
  // Losing the capture ends the drag even if no release arrives here.
  if (!station || station->GetCapture() != this) m_sliding = false;
  if (!m_sliding) return 1;
  DragTo(point.x);
  return 1;
}

void SliderWnd::DragTo(float x) {
  // A thumb as wide as the slider cannot move.
  const float travel = m_rect.w - m_notchWidth;
  if (!(travel > 0.0f)) return;
  // Half the thumb's width is taken off so that its centre follows the pointer: width 200, thumb
  // 10, x 100 gives 95 / 190 = 0.5, value 5 of 0..10.
  const float c = std::clamp((x - m_notchWidth / 2.0f) / travel, 0.0f, 1.0f);
  m_value = TruncateUnits(static_cast<double>(c) * static_cast<double>(Span()));
  if (m_value == m_notified) return;
  NotifyParent(m_id);
  m_notified = m_value;
}
