// Wnd: the back image, the window's own drawing (shadow, background, caption) and sizing
// to the caption or to the children.

#include <algorithm>

#include "engine/ui/GfxServer.h"
#include "engine/ui/UiUnits.h"
#include "engine/ui/Wnd.h"

namespace {

constexpr uint32_t kShadowColour = 0x80000000u;
constexpr float kShadowSize = 15.0f;
// Texture flags of a window's back image.
constexpr unsigned int kBackImageFlags = 2;
constexpr unsigned int kAddressClamp = 3;
constexpr int32_t kFitMargin = 5;
// The corner size of the default schema, used when no UI server exists.
constexpr int32_t kDefaultCornerSize = 32;

const char16_t* const kDisabledCaptionColour = u"@ff7f7f7f";

// CRect takes the right and bottom edges here, not a size, hence the sums.
CRect RectXYWH(float x, float y, float w, float h) { return CRect(x, y, x + w, y + h); }

}  // namespace

bool Wnd::SetBackImage(const CStr& name) {
  // The name is kept even when the texture cannot be loaded or no renderer exists. The previous
  // texture is released in either case, so a failed call leaves the window without a back image.
  m_backImageName = name;
  ReleaseBackImage();
  IRenderer* renderer = UiRenderer();
  if (name.empty() || !renderer) return false;
  m_backImage = renderer->AddTexture(name, kBackImageFlags);
  if (m_backImage < 0) {
    // Stores -1 for every failed load, the same value as for no image.
    m_backImage = -1;
    return false;
  }
  renderer->SetTextureParameter(m_backImage, rend::TP_ADDRESS_U, kAddressClamp);
  renderer->SetTextureParameter(m_backImage, rend::TP_ADDRESS_V, kAddressClamp);
  return true;
}

void Wnd::ReleaseBackImage() {
  if (m_backImage < 0) return;
  if (IRenderer* renderer = UiRenderer()) renderer->ReleaseTexture(m_backImage);
  // Resetting the handle makes a second call harmless, as when the destructor follows SetBackImage
  // with an empty name.
  m_backImage = -1;
}

void Wnd::DrawBackground(const DrawContext& ctx, uint32_t colour) {
  GfxServer* server = GetGfxServer();
  if (!server) return;
  const float w = m_rect.w;
  const float h = m_rect.h;
  if (HasStyle(WND_SHADOW)) {
    // The shadow lies outside the window: it is clipped by the parent only.
    DrawContext shadow = ctx;
    if (const Wnd* parent = GetParentWnd()) shadow.clip = parent->RectToScreen(parent->m_rect.AtOrigin());
    // The two strips meet without overlapping, so the half-transparent colour is not laid down
    // twice. For a window of 200 by 100, the right strip covers x 200 to 215 and y 15 to 115, the
    // bottom one x 15 to 200 and y 100 to 115.
    server->FillRect(shadow, RectXYWH(w, kShadowSize, kShadowSize, h), kShadowColour);
    server->FillRect(shadow, RectXYWH(kShadowSize, h, w - kShadowSize, kShadowSize), kShadowColour);
  }
  if (HasStyle(WND_DISABLED)) colour = GfxServer::CLR_WNDDISABLE;
  const CRect rect(w, h);
  if (m_backImage >= 0) {
    server->DrawImage(ctx, rect, colour, m_backImage);
    return;
  }
  server->DrawFrame(ctx, rect, colour, m_paneFlags, m_paneName, m_paneVariant);
}

void Wnd::DrawCaption(const DrawContext& ctx) {
  GfxServer* server = GetGfxServer();
  if (m_caption.empty() || !server) return;
  // The prefix is added only for drawing; measuring below uses the bare caption.
  const CStrW prefix = HasStyle(WND_DISABLED) ? CStrW(kDisabledCaptionColour) : m_captionColor;
  const bool insetX = !HasStyle(WND_CENTERX);
  const bool insetY = !HasStyle(WND_CENTERY);
  const CVector2 size = server->MeasureText(m_caption, m_font, m_wrap, TruncateUnits(ctx.w), insetX, insetY);
  CVector2 position(0.0f, 0.0f);
  // A caption larger than the area starts at 0 instead of a negative position, so its beginning
  // stays in view. In a width of 200, a text of 80 starts at 60 and one of 260 at 0.
  if (!insetX) position.x = std::max(0.0f, (ctx.w - size.x) / 2.0f);
  if (!insetY) position.y = std::max(0.0f, (ctx.h - size.y) / 2.0f);
  server->DrawText(ctx, position, prefix + m_caption, m_font, m_wrap, insetX, insetY);
}

uint32_t Wnd::Draw(const DrawContext& ctx) {
  if (!HasStyle(WND_NOBACKGROUND)) {
    DrawBackground(ctx, HasStyle(WND_DISABLED) ? GfxServer::CLR_WNDDISABLE : static_cast<uint32_t>(m_color));
  }
  DrawCaption(ctx);
  return 1;
}

void Wnd::PaintBackground(const DrawContext& ctx, uint32_t colour) { DrawBackground(ctx, colour); }

void Wnd::FitToCaption(int32_t font, int32_t width) {
  GfxServer* server = GetGfxServer();
  CVector2 size(0.0f, 0.0f);
  if (!m_caption.empty() && server) {
    size = server->MeasureText(m_caption, font, m_wrap, width, !HasStyle(WND_CENTERX), !HasStyle(WND_CENTERY));
  }
  // An empty caption, or no server to measure with, leaves just the margin: a window of 5 by 5.
  m_rect.w = size.x + kFitMargin;
  m_rect.h = size.y + kFitMargin;
}

// The children move in by a quarter corner, and the window grows to hold them plus a corner.
void Wnd::FitToChildren() {
  GfxServer* server = GetGfxServer();
  const int32_t corner = server ? server->cornerSize : kDefaultCornerSize;
  // The division is done in integers: a corner of 32 gives a margin of 8.
  const float margin = static_cast<float>(corner / 4);
  float right = 0.0f;
  float bottom = 0.0f;
  for (Wnd* child = GetFirstChildWnd(); child; child = child->GetNextWnd()) {
    CRect rect = child->GetRect();
    // The extent is taken before the child moves. With a corner of 32, a child at x 10 and 100
    // wide gives right 110, moves to 18 and ends at 118 in a window 142 wide. Each further call
    // shifts the children again.
    right = std::max(right, rect.x + rect.w);
    bottom = std::max(bottom, rect.y + rect.h);
    rect.x += margin;
    rect.y += margin;
    child->SetRect(rect);
  }
  m_rect.w = static_cast<float>(corner) + right;
  m_rect.h = static_cast<float>(corner) + bottom;
}
