/*
 * Keeps lines in content coordinates and subtracts the scroll position whenever they are drawn or
 * hit-tested. UpdateScrollBars is the step the rest leans on: it measures and stacks new lines and
 * sizes the scroll bars, so Draw, clicks and BringIntoView run it before they use a line's
 * position. Keys, wheel and clicks change m_selected and then call BringIntoView. MeasureLine,
 * DrawLine and OnRemoveLine are virtual, so a derived list can supply its own line heights and
 * drawing.
 */
#include "engine/ui/StringsListBoxWnd.h"

#include <algorithm>

#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/ScrollWnd.h"
#include "engine/ui/UiUnits.h"

RT_IMPLEMENT_CLASS(StringsListBoxWnd, Wnd, nullptr)

namespace {

constexpr uint32_t kListStyle = WND_VISIBLE | WND_NOBACKGROUND | WND_TAKEFOCUS | WND_TABSTOP;
// Lines are measured on one line, as wide as they are.
constexpr int32_t kMeasureWidth = 10000;

}  // namespace

StringsListBoxWnd::StringsListBoxWnd() { m_font = GfxServer::FONT_WND; }

StringsListBoxWnd::StringsListBoxWnd(const StringsListBoxWnd& other) : Wnd(other), m_options(other.m_options) {
  m_font = other.m_font;
}

Object* StringsListBoxWnd::Clone() const { return new StringsListBoxWnd(*this); }

uint32_t StringsListBoxWnd::Create(const CStrW&, uint32_t style, const CRect& rect, int32_t id) {
  // A failed window returns before the scroll bar is made; a missing scroll bar, by contrast, does
  // not make Create fail.
  if (!Wnd::Create(CStrW(), style != 0 ? style : kListStyle, rect, id)) return 0;
  CreateScrollBar();
  LayoutVScrollBar();
  return 1;
}

void StringsListBoxWnd::CreateScrollBar() {
  // A list created twice keeps its first bar.
  if (m_vScroll) return;
  Object* created = Kernel::Instance()->New("ScrollWnd");
  ScrollWnd* bar = RT_DYNCAST(created, ScrollWnd);
  if (!bar) {
    // The kernel may have made an object of another class; it is not adopted as a child, so it is
    // freed here. Deleting null does nothing.
    delete created;
    VOK_LOG(LOG_INFO, "StringsListBoxWnd: no scroll bar, the list does not scroll");
    return;
  }
  bar->Create(CRect(), 1);
  AddChild(bar);
  m_vScroll = bar;
}

void StringsListBoxWnd::SetRect(const CRect& rect) {
  Wnd::SetRect(rect);
  LayoutVScrollBar();
}

int32_t StringsListBoxWnd::AddLine(const CStrW& text) {
  ListLine line;
  line.text = text;
  m_lines.push_back(line);
  // The line has no position yet; the next UpdateScrollBars gives it one.
  return GetLineCount() - 1;
}

void StringsListBoxWnd::UpdateScrollBars() {
  float total = 0.0f;
  float widest = 0.0f;
  for (int32_t i = 0; i < GetLineCount(); ++i) {
    ListLine& line = m_lines[static_cast<size_t>(i)];
    // A measured line keeps its stored position, so a changed height higher up reaches the lines
    // below only once their flags are cleared too. Heights 12, 12 and 15 give positions 0, 12 and
    // 24.
    if (!line.measured) {
      MeasureLine(i, line.rect);
      line.position = CVector2(0.0f, total);
      line.measured = 1;
    }
    total += line.rect.h;
    widest = std::max(widest, line.rect.w);
  }
  const int32_t contentWidth = TruncateUnits(widest);
  const int32_t contentHeight = TruncateUnits(total);
  if (m_vScroll) {
    m_vScroll->SetContentSize(contentWidth, contentHeight);
    // The bar is enabled only when the content is taller than the bar itself.
    m_vScroll->Enable(m_vScroll->GetRect().h < total);
  }
  if (m_hScroll) {
    m_hScroll->SetContentSize(contentWidth, contentHeight);
    m_hScroll->Enable(m_hScroll->GetRect().w < widest);
  }
}

CRect StringsListBoxWnd::HighlightRect(const ListLine& line, const CVector2& offset) const {
  CRect rect;
  rect.x = line.rect.x + line.position.x - offset.x;
  rect.y = line.rect.y + line.position.y - offset.y;
  // The full client width rather than the text's, so a click to the right of a short line still
  // selects it.
  rect.w = GetClientWidth();
  rect.h = line.rect.h;
  return rect;
}

uint32_t StringsListBoxWnd::Draw(const DrawContext& ctx) {
  UpdateScrollBars();
  if (!HasStyle(WND_NOBACKGROUND)) PaintBackground(ctx, static_cast<uint32_t>(m_color));
  GfxServer* server = GetGfxServer();
  const CVector2 offset = GetScrollPos();
  for (int32_t i = 0; i < GetLineCount(); ++i) {
    const ListLine& line = m_lines[static_cast<size_t>(i)];
    if (server && i == m_selected && !(m_options & LIST_NO_HIGHLIGHT)) {
      server->FillRect(ctx, HighlightRect(line, offset), GfxServer::CLR_SELECTED);
    }
    DrawLine(i, line.position - offset, ctx);
  }
  return 1;
}

int StringsListBoxWnd::MeasureLine(int32_t index, CRect& rect) {
  GfxServer* server = GetGfxServer();
  if (!server || !IsValidLine(index)) return 1;
  const CVector2 size =
      server->MeasureText(m_lines[static_cast<size_t>(index)].text, m_font, 0, kMeasureWidth, false, false);
  rect = CRect(size.x, size.y);
  return 1;
}

int StringsListBoxWnd::DrawLine(int32_t index, const CVector2& position, const DrawContext& ctx) {
  GfxServer* server = GetGfxServer();
  if (!server || !IsValidLine(index)) return 1;
  server->DrawText(ctx, position, m_lines[static_cast<size_t>(index)].text, m_font, 0, false, false);
  return 1;
}

int StringsListBoxWnd::OnRemoveLine(int32_t) { return 1; }

int StringsListBoxWnd::CompareLines(int32_t a, int32_t b) {
  // 0 stands for an index outside the list as well as for equal texts.
  if (!IsValidLine(a) || !IsValidLine(b)) return 0;
  return CStrW::my_wcscmp(m_lines[static_cast<size_t>(a)].text.c_str(), m_lines[static_cast<size_t>(b)].text.c_str());
}

void StringsListBoxWnd::BringIntoView(int32_t index) {
  if (!IsValidLine(index) || !m_vScroll) return;
  // Positions and the bar's range come from the measured lines.
  UpdateScrollBars();
  const ListLine& line = m_lines[static_cast<size_t>(index)];
  const float height = m_rect.h;
  const float top = line.rect.y + line.position.y - GetScrollPos().y;
  // True when the line ends above the first quarter or starts below the third. With height 200, an
  // unscrolled line at 300 starts below 150, so position 300 - 100 = 200 is requested, which puts
  // its top at 100, mid-view.
  if (height / 4.0f > top + line.rect.h || top > 3.0f * height / 4.0f) {
    m_vScroll->SetPosition(TruncateUnits(line.position.y - height / 2.0f));
  }
}

void StringsListBoxWnd::MoveSelection(int32_t delta) {
  // With no lines the upper bound would be -1, below the lower one, which std::clamp does not
  // allow.
  if (m_lines.empty()) return;
  m_selected = std::clamp(m_selected + delta, 0, GetLineCount() - 1);
  BringIntoView(m_selected);
}

void StringsListBoxWnd::SetSelected(int32_t index) {
  if (m_lines.empty()) return;
  m_selected = std::clamp(index, 0, GetLineCount() - 1);
  BringIntoView(m_selected);
}

int StringsListBoxWnd::NavigateKey(uint16_t code, bool pressed) {
  // Only the low byte identifies the key; bits above it are ignored.
  const uint16_t key = code & 0xFF;
  if (key != KEY_UP && key != KEY_DOWN) return 0;
  // The release is consumed as well, but moves nothing.
  if (pressed) MoveSelection(key == KEY_UP ? -1 : 1);
  return 1;
}

int StringsListBoxWnd::OnLButton(int pressed, const CVector2& point) {
  if (pressed) {
    UpdateScrollBars();
    const CVector2 offset = GetScrollPos();
    for (int32_t i = 0; i < GetLineCount(); ++i) {
      if (!HighlightRect(m_lines[static_cast<size_t>(i)], offset).Contains(point)) continue;
      m_selected = i;
      BringIntoView(i);
      // BringIntoView may have scrolled, so the offset taken above no longer fits the remaining
      // lines.
      break;
    }
  } else {
    // Sent for a release anywhere, whether or not the press hit a line; the parent reads the
    // choice from GetSelected.
    NotifyParent(m_id);
  }
  return Wnd::OnLButton(pressed, point);
}

int StringsListBoxWnd::OnMouseWheel(int steps, const CVector2& point) {
  // One line per event, however many steps it reports.
  if (steps < 0) MoveSelection(1);
  if (steps > 0) MoveSelection(-1);
  Wnd::OnMouseWheel(steps, point);
  return 1;
}

int StringsListBoxWnd::RemoveLine(int32_t index) {
  VOK_ASSERT(IsValidLine(index));
  if (!IsValidLine(index)) return 0;
  // Called while the line is still in the list, so an override can read its text and tag.
  OnRemoveLine(index);
  const bool wasLast = index == GetLineCount() - 1;
  m_lines.erase(m_lines.begin() + index);
  // Later lines move up by the removed height and need new positions; those before index keep
  // theirs.
  for (int32_t i = index; i < GetLineCount(); ++i) m_lines[static_cast<size_t>(i)].measured = 0;
  // Removing the last line selects the new last one; the selection never points past the end.
  if (!m_lines.empty() && (wasLast || m_selected >= GetLineCount())) {
    m_selected = GetLineCount() - 1;
    BringIntoView(m_selected);
  }
  // Needed even after BringIntoView, which is skipped when the selection stays and returns early
  // without a vertical bar.
  UpdateScrollBars();
  return 1;
}
