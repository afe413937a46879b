/*
 * Shows a long caption as wrapped list lines and scrolls them. Create and SetCaption both end in
 * Layout, which drops the old lines, wraps the stored caption to the client width in the current
 * font, adds one list line per piece and then refreshes the scroll bars. The lines are derived
 * from the caption, so Layout can rebuild them at any time.
 */
#include "engine/ui/TextBoxWnd.h"

#include <algorithm>
#include <vector>

#include "engine/app/TextLine.h"
#include "engine/app/vokApplication.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/ScrollWnd.h"
#include "engine/ui/UiUnits.h"

RT_IMPLEMENT_CLASS(TextBoxWnd, StringsListBoxWnd, nullptr)

namespace {

constexpr int32_t kWrapWords = 2;
constexpr uint32_t kFullPercent = 100;

}  // namespace

Object* TextBoxWnd::Clone() const { return new TextBoxWnd(*this); }

uint32_t TextBoxWnd::Create(const CStrW& caption, uint32_t style, const CRect& rect, int32_t) {
  if (!StringsListBoxWnd::Create(caption, style, rect, 0)) return 0;
  m_options = LIST_NO_HIGHLIGHT;
  Layout();
  return 1;
}

int TextBoxWnd::Create(const CRect& rect, uint32_t style) { return static_cast<int>(Create(CStrW(), style, rect, 0)); }

int TextBoxWnd::SetCaption(const CStrW& text) {
  Wnd::SetCaption(text);
  Layout();
  return 1;
}

CStrW TextBoxWnd::GetCaption() const { return m_caption; }

int TextBoxWnd::SetScrollPercent(int32_t percent) {
  if (!m_vScroll) return 0;
  // The unsigned cast turns -1 into 4294967295, which the limit cuts to 100. With a range of 250,
  // 40 percent gives position 100.
  const uint32_t limited = std::min(static_cast<uint32_t>(percent), kFullPercent);
  m_vScroll->SetPosition(TruncateUnits(m_vScroll->GetRange() * static_cast<double>(limited) * 0.01));
  return 1;
}

void TextBoxWnd::Layout() {
  while (!m_lines.empty()) RemoveLine(GetLineCount() - 1);
  GfxServer* server = GetGfxServer();
  vokApplication* application = GetApplication();
  if (!server || !application) return;
  DrawContext area;
  area.wnd = this;
  area.w = GetClientWidth();
  server->SetFont(m_font);
  std::vector<TextLine> pieces;
  application->WrapMarkupText(pieces, CVector2(), m_caption, area, kWrapWords);
  for (const TextLine& piece : pieces) {
    CStrW colour;
    colour.Format(u"@%08x", piece.colour);
    AddLine(colour + piece.text);
  }
  UpdateScrollBars();
}
