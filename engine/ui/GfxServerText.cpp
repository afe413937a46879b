// GfxServer's text: markup text drawn and measured in window-local UI units.

#include "engine/app/vokApplication.h"
#include "engine/ui/GfxServer.h"

namespace {

// The inset that keeps text off a window's edges: 2 units on each side of an axis.
constexpr float kInset = 2.0f;

void InsetContext(DrawContext& ctx, bool insetX, bool insetY) {
  if (insetX) {
    ctx.x += kInset;
    ctx.w -= 2.0f * kInset;
    ctx.clip.x += kInset;
    ctx.clip.w -= 2.0f * kInset;
  }
  if (insetY) {
    ctx.y += kInset;
    ctx.h -= 2.0f * kInset;
    ctx.clip.y += kInset;
    ctx.clip.h -= 2.0f * kInset;
  }
}

}  // namespace

// A handle that names no font leaves the current font in place.
void GfxServer::DrawText(const DrawContext& ctx, const CVector2& pos, const CStrW& text, int32_t font, int32_t wrap,
                         bool insetX, bool insetY) {
  vokApplication* app = GetApplication();
  if (!app) return;
  SetFont(font);
  DrawContext inner = ctx;
  InsetContext(inner, insetX, insetY);
  app->DrawMarkupText(CVector2(inner.x + pos.x, inner.y + pos.y), text, inner, wrap);
}

CVector2 GfxServer::MeasureText(const CStrW& text, int32_t font, int32_t wrap, int32_t width, bool insetX,
                                bool insetY) {
  vokApplication* app = GetApplication();
  if (!app) return CVector2();
  SetFont(font);
  CVector2 size;
  if (wrap == 0) {
    app->MeasureText(text, size, -1, nullptr, nullptr, nullptr);
  } else {
    app->MeasureWrappedText(text, size, static_cast<float>(width), wrap);
  }
  if (insetX) size.x += 2.0f * kInset;
  if (insetY) size.y += 2.0f * kInset;
  return size;
}
