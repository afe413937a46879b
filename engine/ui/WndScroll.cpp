// Wnd: the helpers of windows that scroll their content with ScrollWnd bars.

#include "engine/ui/GfxServer.h"
#include "engine/ui/ScrollWnd.h"
#include "engine/ui/Skin.h"
#include "engine/ui/Wnd.h"

namespace {

// Width of a vertical bar whose skin is unknown.
constexpr int32_t kDefaultBarWidth = 20;

float BarPosition(const ScrollWnd* bar) { return bar ? static_cast<float>(bar->GetPosition()) : 0.0f; }

}  // namespace

CVector2 Wnd::GetScrollPos() const { return CVector2(BarPosition(m_hScroll), BarPosition(m_vScroll)); }

float Wnd::GetClientWidth() const {
  const float barWidth = m_vScroll ? m_vScroll->GetRect().w : 0.0f;
  return m_rect.w - 1.0f - barWidth;
}

void Wnd::LayoutVScrollBar() {
  if (!m_vScroll) return;
  GfxServer* server = GetGfxServer();
  const SkinScroll* skin = server ? server->FindScroll(m_vScroll->GetSkinName()) : nullptr;
  const float width = static_cast<float>(skin ? skin->barWidth : kDefaultBarWidth);
  m_vScroll->SetRect(CRect(m_rect.w - width, 0.0f, m_rect.w, m_rect.h));
}
