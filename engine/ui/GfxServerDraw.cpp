// GfxServer's rectangles: textured and filled quads in window-local UI units, clipped
// against the window's clip rectangle.

#include <algorithm>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/app/vokApplication.h"
#include "engine/ui/GfxServer.h"

namespace {

// The part of a quad that survives clipping, in UI units, with its texture coordinates.
struct ClippedQuad {
  float left;
  float top;
  float right;
  float bottom;
  float uLeft;
  float vTop;
  float uRight;
  float vBottom;
};

// False when nothing of the quad is visible. The texture coordinates follow each cut edge
// linearly, so the visible part shows the same texels as before.
bool ClipQuad(const DrawContext& ctx, const CRect& rect, float uLeft, float vTop, float uRight, float vBottom,
              ClippedQuad& out) {
  const float x0 = ctx.x + rect.x;
  const float y0 = ctx.y + rect.y;
  const float x1 = x0 + rect.w;
  const float y1 = y0 + rect.h;
  const CRect& clip = ctx.clip;
  if (clip.x > x1 || clip.x + clip.w < x0 || clip.y > y1 || clip.y + clip.h < y0) return false;
  out.left = std::max(x0, clip.x);
  out.top = std::max(y0, clip.y);
  out.right = std::min(x1, clip.x + clip.w);
  out.bottom = std::min(y1, clip.y + clip.h);
  // A quad without area draws no pixel (and would divide by its zero extent below).
  if (out.right <= out.left || out.bottom <= out.top) return false;
  out.uLeft = out.left > x0 ? uLeft + (out.left - x0) / rect.w * (uRight - uLeft) : uLeft;
  out.uRight = out.right < x1 ? uRight + (x1 - out.right) / rect.w * (uLeft - uRight) : uRight;
  out.vTop = out.top > y0 ? vTop + (out.top - y0) / rect.h * (vBottom - vTop) : vTop;
  out.vBottom = out.bottom < y1 ? vBottom + (y1 - out.bottom) / rect.h * (vTop - vBottom) : vBottom;
  return true;
}

// A repeat component: a count when not negative, else a length in pixels to tile over.
float RepeatCount(float repeat, int pixels) {
  if (repeat >= 0.0f) return repeat;
  return pixels > 0 ? -repeat / static_cast<float>(pixels) : 1.0f;
}

}  // namespace

void GfxServer::DrawQuad(const DrawContext& ctx, const CRect& rect, uint32_t colour, float uLeft, float vTop,
                         float uRight, float vBottom) {
  vokApplication* app = GetApplication();
  if (!app || !app->GetRenderer()) return;
  ClippedQuad quad{};
  if (!ClipQuad(ctx, rect, uLeft, vTop, uRight, vBottom, quad)) return;
  IRenderer* renderer = app->GetRenderer();
  renderer->RelToAbs(quad.left, quad.top);
  renderer->RelToAbs(quad.right, quad.bottom);
  app->DrawTexRect(quad.left, quad.top, quad.uLeft, quad.vTop, quad.right, quad.bottom, quad.uRight, quad.vBottom,
                   GetColor(colour));
}

void GfxServer::DrawTexture(const DrawContext& ctx, const CRect& rect, uint32_t colour, rend::TexHandle texture,
                            const CVector2& repeat) {
  vokApplication* app = GetApplication();
  IRenderer* renderer = app ? app->GetRenderer() : nullptr;
  if (!renderer) return;
  renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE);
  renderer->SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_MODULATE);
  renderer->PushBlend(rend::BM_ALPHA);
  renderer->SetAlphaTest(g_Kernel->GetEngineCfg().m_alphaTestInterface.GetInt());
  renderer->PushZbState(rend::ZB_OFF);
  renderer->SetTexture(0, texture, -1.0);
  int width = 0;
  int height = 0;
  renderer->GetDims(texture, width, height);
  DrawQuad(ctx, rect, colour, 0.0f, 0.0f, RepeatCount(repeat.x, width), RepeatCount(repeat.y, height));
  renderer->PopBlend();
  renderer->PopZbState();
  renderer->SetAlphaTest(0);
}

void GfxServer::DrawImage(const DrawContext& ctx, const CRect& rect, uint32_t colour, rend::TexHandle texture) {
  DrawTexture(ctx, rect, colour, texture, CVector2(1.0f, 1.0f));
}

// Blends only when the resolved colour has some alpha; no alpha test.
void GfxServer::FillRect(const DrawContext& ctx, const CRect& rect, uint32_t colour) {
  vokApplication* app = GetApplication();
  IRenderer* renderer = app ? app->GetRenderer() : nullptr;
  if (!renderer) return;
  renderer->PushBlend();
  renderer->PushZbState(rend::ZB_OFF);
  renderer->SetTexture(0, rend::INVALID_HANDLE, -1.0);
  renderer->SetTexture(1, rend::INVALID_HANDLE, -1.0);
  renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE);
  renderer->SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_MODULATE);
  const bool translucent = (GetColor(colour) & 0xFF000000u) != 0;
  renderer->SetBlend(translucent ? rend::BM_ALPHA : rend::BM_OFF, false);
  DrawQuad(ctx, rect, colour, 0.0f, 0.0f, 1.0f, 1.0f);
  renderer->PopZbState();
  renderer->PopBlend();
}
