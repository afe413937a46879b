/*
 * Keeps the scroll position as a fraction and derives the thumb's place and the position in whole
 * units from it. Create makes the arrows, SetRect places them, and SetContentSize sets the range
 * and the thumb size, which is 0 until then. A press captures the mouse and DragTo turns pointer
 * positions into the fraction, while the arrows change it through OnCommand. The owner has to ask
 * for the result with GetPosition.
 */
#include "engine/ui/ScrollWnd.h"

#include <algorithm>
#include <cstdint>

#include "engine/ui/ButtonWnd.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/Skin.h"
#include "engine/ui/UiUnits.h"
#include "engine/ui/WndStation.h"

RT_IMPLEMENT_CLASS(ScrollWnd, Wnd, nullptr)

namespace {

constexpr uint32_t kScrollStyle = WND_VISIBLE | WND_NOBACKGROUND | WND_PASSTOPARENT;
const char* const kDefaultSkin = "Scroll1";
// Relative: a few float steps of the fraction.
constexpr double kReadTolerance = 1e-6;

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// An arrow of the scroll bar: a button that is no tab stop, passes its mouse input on to
// the bar and shows its released or pressed image stretched, without pane or hover look.
class ScrollArrow final : public ButtonWnd {
 public:
  ScrollArrow() {
    m_style &= ~static_cast<uint32_t>(WND_TAKEFOCUS | WND_TABSTOP);
    m_style |= WND_PASSTOPARENT;
    m_saved = 0;
  }

  void DrawBackground(const DrawContext& ctx, uint32_t colour) override {
    GfxServer* server = GetGfxServer();
    if (!server) return;
    if (HasStyle(WND_DISABLED)) colour = GfxServer::CLR_WNDDISABLE;
    const rend::TexHandle image = m_images[m_pressed ? IMAGE_PRESSED : IMAGE_NORMAL];
    server->DrawTexture(ctx, CRect(m_rect.w, m_rect.h), colour, image, CVector2(1.0f, 1.0f));
  }
};

}  // namespace

ScrollWnd::ScrollWnd() : m_skinName(kDefaultSkin) {
  m_style = kScrollStyle;
  m_saved = 0;
}

// Only direction and skin name are taken over; range, fraction and thumb size start at their
// defaults. The arrow pointers stay null, so CreateArrows gives the copy its own pair.
ScrollWnd::ScrollWnd(const ScrollWnd& other)
    : Wnd(other), m_vertical(other.m_vertical), m_skinName(other.m_skinName) {
  m_saved = 0;
}

Object* ScrollWnd::Clone() const { return new ScrollWnd(*this); }

uint32_t ScrollWnd::Create(const CStrW&, uint32_t, const CRect& rect, int32_t) { return Create(rect, 1); }

int ScrollWnd::Create(const CRect& rect, int32_t vertical) {
  if (!Wnd::Create(CStrW(), m_style, rect, 0)) return 0;
  m_vertical = vertical;
  CreateArrows();
  return 1;
}

void ScrollWnd::CreateArrows() {
  // A bar created twice keeps its first pair of arrows.
  if (m_decrement) return;
  m_decrement = new ScrollArrow();
  m_decrement->Create(CStrW(), 0, CRect(), kDecrementId);
  AddChild(m_decrement);
  m_increment = new ScrollArrow();
  m_increment->Create(CStrW(), 0, CRect(), kIncrementId);
  AddChild(m_increment);
}

void ScrollWnd::SetRect(const CRect& rect) {
  Wnd::SetRect(rect);
  // Both arrows are made together, so testing one covers both.
  if (!IsVertical() || !m_decrement) return;
  const float w = m_rect.w;
  m_decrement->SetRect(CRect(0.0f, 0.0f, w, w));
  m_increment->SetRect(CRect(0.0f, m_rect.h - w, w, m_rect.h));
  GfxServer* server = GetGfxServer();
  // The arrows get their images only here, while Draw looks the skin up each time: after
  // SetSkinName they change with the next SetRect.
  const SkinScroll* skin = server ? server->FindScroll(m_skinName) : nullptr;
  if (!skin) return;
  m_decrement->SetImages(skin->textures[SkinScroll::UP_UP], skin->textures[SkinScroll::UP_DOWN], -1);
  m_increment->SetImages(skin->textures[SkinScroll::DOWN_UP], skin->textures[SkinScroll::DOWN_DOWN], -1);
}

// The arrows are squares as wide as the bar is thick: a vertical bar of 20 by 200 has its track
// from 20 to 180. A bar shorter than its two arrows gives a negative length, which DragTo and
// OnCommand check for.
CRect ScrollWnd::GetTrackRect() const {
  const float w = m_rect.w;
  const float h = m_rect.h;
  CRect track;
  if (IsVertical()) {
    track.y = w;
    track.w = w;
    track.h = h - 2.0f * w;
  } else {
    track.x = h;
    track.w = w - 2.0f * h;
    track.h = h;
  }
  return track;
}

CRect ScrollWnd::GetThumbRect() const {
  CRect thumb = GetTrackRect();
  const float size = static_cast<float>(m_thumbSize);
  if (IsVertical()) {
    // The thumb travels the track less its own length: with a track of 160 from 20, a thumb of 30
    // and a fraction of 0.5, it starts at 20 + 0.5 * 130 = 85.
    thumb.y += m_position * (thumb.h - size);
    thumb.h = size;
  } else {
    thumb.x += (thumb.w - size) * m_position;
    thumb.w = size;
  }
  return thumb;
}

// The fraction is a float: a whole position set with SetPosition may come back a hair below
// itself, and the tolerance keeps the truncation from losing a unit there.
int32_t ScrollWnd::GetPosition() const {
  const double position = static_cast<double>(m_range) * static_cast<double>(m_position);
  return TruncateUnits(position * (1.0 + kReadTolerance));
}

void ScrollWnd::SetPosition(int32_t p) {
  // Avoids dividing by zero. GetPosition still gives 0 without a range, but a stored 1 means the
  // end of the content once SetContentSize finds a range.
  if (m_range == 0) {
    m_position = p > 0 ? 1.0f : 0.0f;
    return;
  }
  m_position = Clamp01(static_cast<float>(p) / static_cast<float>(m_range));
}

void ScrollWnd::SetContentSize(int32_t contentWidth, int32_t contentHeight) {
  const int32_t visible = TruncateUnits(IsVertical() ? m_rect.h : m_rect.w);
  const int32_t content = IsVertical() ? contentHeight : contentWidth;
  if (visible >= content) {
    m_position = 0.0f;
    m_range = 0;
  } else {
    // The fraction is kept, not the unit position: at 0.5, a range growing from 400 to 800 moves
    // GetPosition from 200 to 400. The 64-bit difference cannot overflow when visible is negative.
    m_range = static_cast<int32_t>(std::min<int64_t>(int64_t{content} - visible, INT32_MAX));
  }
  GfxServer* server = GetGfxServer();
  const SkinScroll* skin = server ? server->FindScroll(m_skinName) : nullptr;
  m_thumbSize = skin ? skin->thumbHeight : kDefaultThumbSize;
}

void ScrollWnd::Enable(bool on) {
  for (Wnd* wnd : {static_cast<Wnd*>(this), static_cast<Wnd*>(m_decrement), static_cast<Wnd*>(m_increment)}) {
    if (!wnd) continue;
    if (on) {
      wnd->m_style &= ~static_cast<uint32_t>(WND_DISABLED);
    } else {
      wnd->m_style |= WND_DISABLED;
    }
  }
}

uint32_t ScrollWnd::Draw(const DrawContext& ctx) {
  GfxServer* server = GetGfxServer();
  const SkinScroll* skin = server ? server->FindScroll(m_skinName) : nullptr;
  if (!skin) return 1;
  const uint32_t colour = HasStyle(WND_DISABLED) ? GfxServer::CLR_WNDDISABLE : static_cast<uint32_t>(m_color);
  const CVector2 stretched(1.0f, 1.0f);
  server->DrawTexture(ctx, GetTrackRect(), colour, skin->textures[SkinScroll::BODY], stretched);
  server->DrawTexture(ctx, GetThumbRect(), colour, skin->textures[SkinScroll::THUMB], stretched);
  return 1;
}

int ScrollWnd::OnLButton(int pressed, const CVector2& point) {
  m_thumbDragging = pressed != 0 ? 1 : 0;
  WndStation* station = GetWndStation();
  // Capture must be set before the OnMouseMove call below, which drops the drag when the bar does
  // not hold it. On release the capture is given back only if it is still the bar's own.
  if (station && pressed) station->SetCapture(this);
  if (station && !pressed && station->GetCapture() == this) station->SetCapture(nullptr);
  return OnMouseMove(point, CVector2());
}

int ScrollWnd::OnMouseMove(const CVector2& point, const CVector2& motion) {
  WndStation* station = GetWndStation();
  if (!station || station->GetCapture() != this) m_thumbDragging = 0;
  if (!m_thumbDragging) return 1;
  // Zero motion, as OnLButton passes it, marks the start of a drag.
  DragTo(point, motion.x == 0.0f && motion.y == 0.0f);
  return 1;
}

void ScrollWnd::DragTo(const CVector2& point, bool grab) {
  const CRect track = GetTrackRect();
  const CRect thumb = GetThumbRect();
  const float along = IsVertical() ? point.y : point.x;
  if (grab) {
    const int32_t offset = TruncateUnits(along - (IsVertical() ? thumb.y : thumb.x));
    // With the thumb at 85 to 115, a press at 95 stores 10 and the thumb stays put. A press at 150
    // is clamped from 65 to 29, so the thumb jumps to 121 with its last unit under the pointer.
    // The inner max keeps the bounds valid for a thumb size of 0.
    m_dragOffset = std::clamp(offset, 0, std::max(0, m_thumbSize - 1));
  }
  // A thumb that fills the whole track has nowhere to go.
  const float travel = TrackLength(track) - static_cast<float>(m_thumbSize);
  if (!(travel > 0.0f)) return;
  const float start = IsVertical() ? track.y : track.x;
  m_position = Clamp01((along - start - static_cast<float>(m_dragOffset)) / travel);
}

int ScrollWnd::OnCommand(Wnd*, int32_t id, int32_t) {
  const float length = TrackLength(GetTrackRect());
  if (!(length > 0.0f)) return 1;
  // A thumb of 30 on a track of 160 steps by 0.1875, so six clicks lead from one end to the other,
  // the last one cut short by the clamp.
  const float step = static_cast<float>(m_thumbSize) / length;
  if (id == kDecrementId) m_position = Clamp01(m_position - step);
  if (id == kIncrementId) m_position = Clamp01(m_position + step);
  return 1;
}
