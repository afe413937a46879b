/*
 * Draws a separator whose thickness is set by the skin, not by the caller. GetThickness reads the
 * bar width from the pane, and FitThickness writes it into the side across the line, both when the
 * line is created and again when its background is drawn. The direction decides which side that is
 * and which pane variant is drawn, so it has to be set before a rectangle is fitted.
 */
#include "engine/ui/LineWnd.h"

#include <cstdio>

#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/Skin.h"

RT_IMPLEMENT_CLASS(LineWnd, Wnd, nullptr)

namespace {

const char* const kLinePane = "line3";
// The pane variants a line draws.
constexpr int32_t kHorizontalVariant = 0;
constexpr int32_t kVerticalVariant = 1;

// "x y w h" as the dialog files write it; numbers that are missing stay 0.
CRect ParseOrg(const char* text) {
  CRect rect;
  if (text) std::sscanf(text, "%f %f %f %f", &rect.x, &rect.y, &rect.w, &rect.h);
  return rect;
}

}  // namespace

LineWnd::LineWnd() {
  m_paneName = kLinePane;
  m_paneFlags = GfxServer::PANE_BACKGROUND;
  GfxServer* server = GetGfxServer();
  // A new line is horizontal, so the thickness goes into the height; without the pane the height
  // is left alone.
  if (server && server->FindPane(m_paneName)) m_rect.h = static_cast<float>(GetThickness());
}

LineWnd::LineWnd(const LineWnd& other) : Wnd(other), m_direction(other.m_direction) {
  m_paneName = other.m_paneName;
}

Object* LineWnd::Clone() const { return new LineWnd(*this); }

int32_t LineWnd::GetThickness() const {
  GfxServer* server = GetGfxServer();
  const SkinPane* pane = server ? server->FindPane(m_paneName) : nullptr;
  if (!pane || !pane->frames[SKIN_OUT]) return 0;
  return pane->frames[SKIN_OUT]->barWidth;
}

int32_t LineWnd::FitThickness(CRect& rect) const {
  const int32_t thickness = GetThickness();
  // With a thickness of 4, a rectangle of 100 by 20 becomes 100 by 4 when horizontal and 4 by 20
  // when vertical. Without the pane the side becomes 0.
  float& side = IsVertical() ? rect.w : rect.h;
  side = static_cast<float>(thickness);
  return thickness;
}

bool LineWnd::CreateLine(const CRect& rect, uint32_t style, int32_t direction) {
  m_direction = direction;
  CRect fitted = rect;
  FitThickness(fitted);
  return Wnd::Create(CStrW(), style, fitted, 0) != 0;
}

uint32_t LineWnd::Create(const CStrW&, uint32_t style, const CRect& rect, int32_t) {
  return CreateLine(rect, style, LINE_HORIZONTAL) ? 1 : 0;
}

// Fits m_rect itself, so a rectangle read from a file gets the skin's thickness here, at draw
// time.
void LineWnd::DrawBackground(const DrawContext& ctx, uint32_t colour) {
  // Without a thickness there is nothing to show; the fallback pane would draw its bars.
  if (FitThickness(m_rect) <= 0) return;
  GfxServer* server = GetGfxServer();
  if (!server) return;
  server->DrawFrame(ctx, CRect(m_rect.w, m_rect.h), colour, m_paneFlags, m_paneName,
                    IsVertical() ? kVerticalVariant : kHorizontalVariant);
}

uint32_t LineWnd::Draw(const DrawContext& ctx) {
  if (!HasStyle(WND_NOBACKGROUND)) DrawBackground(ctx, static_cast<uint32_t>(m_color));
  return 1;
}

int LineWnd::ReadFromXmlNode(XmlDocument* doc, XmlNode* node) {
  if (!Wnd::ReadFromXmlNode(doc, node)) return 0;
  ReadXmlIntAttr(&m_direction, node, "lineDirection");
  // Replaces the rectangle left by the base class with the numbers from the file, unfitted.
  m_rect = ParseOrg(node ? node->GetAttribute("org") : nullptr);
  return 1;
}

int LineWnd::WriteToXmlNode(XmlDocument* doc, XmlNode* node) {
  if (!Wnd::WriteToXmlNode(doc, node)) return 0;
  node->SetAttribute("lineDirection", CStr::format_("%d", m_direction).c_str());
  return 1;
}
