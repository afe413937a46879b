// vokApplication's immediate text: the render states of 2D text, glyph-by-glyph drawing with
// a drop shadow (at once, or gathered into the quad batch inside a text batch), and the
// helpers that make a font the UI server's current one.

#include <array>
#include <cmath>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/app/vokApplication.h"
#include "engine/ui/Font.h"
#include "engine/ui/GfxServer.h"

namespace {

constexpr uint32_t kShadowColour = 0xFF000000u;
constexpr int32_t kTextCentred = 0x1;
constexpr int kGlyphVertices = 12;

// One of a glyph's two rectangles on the screen, in pixels.
struct GlyphRect {
  float x0, y0, x1, y1;
  float z, rhw;
  uint32_t colour;
};

// A glyph at the pen: its drop shadow first (the glyph is drawn over it), then the glyph.
// Glyphs sit on whole pixels; the pen itself keeps its fractions.
struct PlacedGlyph {
  GlyphTexCoords tc;
  std::array<GlyphRect, 2> rects;
};

PlacedGlyph PlaceGlyph(const Font& face, char16_t ch, float x, float y, uint32_t colour) {
  const CVector2 glyph = face.GetGlyphSize(ch);
  const float a = face.GetAbc(ch).a;
  const float drop = 0.1f * glyph.y;
  const float px = std::trunc(x) - 0.5f;
  const float py = std::trunc(y) - 0.5f;
  return PlacedGlyph{face.GetGlyphTexCoords(ch),
                     {GlyphRect{px + a, py + drop, px + glyph.x + a, py + glyph.y + drop, 0.9f, 1.0f, kShadowColour},
                      GlyphRect{px, py, px + glyph.x, py + glyph.y, 0.8f, 0.9f, colour}}};
}

// A rectangle with its texture coordinates, written as the two triangles (bottom-left,
// top-left, bottom-right) and (top-right, bottom-right, top-left).
void WriteGlyphTriangles(ScreenVertex* v, const GlyphRect& r, const GlyphTexCoords& tc) {
  const ScreenVertex bottomLeft{r.x0, r.y1, r.z, r.rhw, r.colour, tc.left, tc.bottom};
  const ScreenVertex topLeft{r.x0, r.y0, r.z, r.rhw, r.colour, tc.left, tc.top};
  const ScreenVertex bottomRight{r.x1, r.y1, r.z, r.rhw, r.colour, tc.right, tc.bottom};
  const ScreenVertex topRight{r.x1, r.y0, r.z, r.rhw, r.colour, tc.right, tc.top};
  v[0] = bottomLeft;
  v[1] = topLeft;
  v[2] = bottomRight;
  v[3] = topRight;
  v[4] = bottomRight;
  v[5] = topLeft;
}

rend::TexHandle PageTexture(const Font& font, int32_t page) {
  const std::vector<rend::TexHandle>& pages = font.GetTextures();
  if (page < 0 || page >= static_cast<int32_t>(pages.size())) return rend::INVALID_HANDLE;
  return pages[static_cast<size_t>(page)];
}

// The font DrawText uses: the hieroglyphic one for texts that need it when it is forced,
// else the current font (-1) or the given one; null when the handle does not validate.
Font* SelectTextFont(const vokApplication& app, const CStrW& text, int32_t handle) {
  GfxServer* gfx = GetGfxServer();
  if (!gfx) return nullptr;
  if (g_Kernel->GetEngineCfg().m_forceHieroglyphicFont.GetInt() != 0 && app.NeedsHieroglyphicFont(text)) {
    int32_t hieroglyphic = gfx->GetHieroglyphicFont();
    gfx->SetFont(hieroglyphic);
    return gfx->GetCurrentFont();
  }
  if (handle == -1) return gfx->GetCurrentFont();
  if (!gfx->SetFont(handle)) return nullptr;
  return gfx->GetFont(handle);
}

// The glyph's page becomes the bound text texture when it is another one. onChange runs
// first: a batch draws what it gathered on the old page.
template <class OnChange>
void BindGlyphPage(IRenderer& renderer, GfxServer& gfx, const Font& face, const GlyphTexCoords& tc,
                   OnChange onChange) {
  const rend::TexHandle page = PageTexture(face, tc.page);
  if (page < 0 || page == gfx.GetTextTexture()) return;
  onChange();
  renderer.SetTexture(0, page, -1.0);
  gfx.SetTextTexture(page);
}

// Both rectangles into one locked range, drawn with one call; false when the lock fails.
bool DrawGlyphAtOnce(IRenderer& renderer, rend::VbHandle vb, GfxServer& gfx, const Font& face,
                     const PlacedGlyph& glyph) {
  int start = 0;
  auto* v = static_cast<ScreenVertex*>(renderer.LockVbStreaming(vb, kGlyphVertices, start, nullptr));
  if (!v) return false;
  WriteGlyphTriangles(v, glyph.rects[0], glyph.tc);
  WriteGlyphTriangles(v + kGlyphVertices / 2, glyph.rects[1], glyph.tc);
  renderer.UnlockVb(vb);
  BindGlyphPage(renderer, gfx, face, glyph.tc, [] {});
  renderer.DrawPrimitive(rend::PT_TRIANGLELIST, static_cast<unsigned>(start), 4);
  return true;
}

// Both rectangles as quads of the batch, which is drawn first when the page changes.
void GatherGlyph(vokApplication& app, GfxServer& gfx, const Font& face, const PlacedGlyph& glyph) {
  BindGlyphPage(*app.GetRenderer(), gfx, face, glyph.tc, [&] { app.FlushQuads(); });
  for (const GlyphRect& r : glyph.rects) {
    WriteScreenQuad(app.AllocScreenQuad(), r.x0, r.y0, r.x1, r.y1, r.z, r.rhw, r.colour, glyph.tc.left, glyph.tc.top,
                    glyph.tc.right, glyph.tc.bottom);
  }
}

}  // namespace

void vokApplication::BeginTextState() {
  GfxServer* gfx = GetGfxServer();
  if (!m_renderer || !gfx || !gfx->GetCurrentFont()) return;
  m_renderer->SetTexture(0, gfx->GetTextTexture(), -1.0);
  m_renderer->SetTexture(1, rend::INVALID_HANDLE, -1.0);
  m_renderer->PushBlend(rend::BM_ALPHA);
  m_renderer->SetAlphaTest(1);
  // Stage 0: texture modulated by the vertex colour, for colour and alpha; stage 1 off.
  m_renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE);
  m_renderer->SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_MODULATE);
  m_renderer->SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TS_DISABLE);
  m_renderer->SetStageState(1, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  m_renderer->PushCull(rend::CULL_CCW);
}

// Alpha testing stays on: the next text call wants it again.
void vokApplication::EndTextState() {
  GfxServer* gfx = GetGfxServer();
  if (!m_renderer || !gfx || !gfx->GetCurrentFont()) return;
  m_renderer->PopCull();
  m_renderer->PopBlend();
}

int vokApplication::DrawText(float x, float y, uint32_t colour, const CStrW& text, int32_t flags, int32_t font) {
  if (!m_renderer || text.empty()) return 0;
  const Font* face = SelectTextFont(*this, text, font);
  if (!face) return 0;
  GfxServer* gfx = GetGfxServer();
  if (flags & kTextCentred) {
    CVector2 size;
    MeasureText(text, size, -1, nullptr, nullptr, nullptr);
    // The measure is in UI units, the pen in pixels.
    m_renderer->RelToAbs(size.x, size.y);
    x -= size.x * 0.5f;
    y -= size.y * 0.5f;
  }
  const rend::VbHandle vb = m_streamVbs[STREAM_SCREEN];
  if (!m_textBatch) {
    BeginTextState();
    m_renderer->SetToStream0(vb);
  }
  const float startX = x;
  int triangles = 0;
  for (const char16_t* p = text.c_str(); *p; ++p) {
    const char16_t ch = *p;
    if (ch == u'\n') {
      x = startX;
      y += face->GetGlyphSize(u'A').y;
      continue;
    }
    if (ch < 32) continue;
    const PlacedGlyph glyph = PlaceGlyph(*face, ch, x, y, colour);
    if (m_textBatch) {
      GatherGlyph(*this, *gfx, *face, glyph);
    } else if (!DrawGlyphAtOnce(*m_renderer, vb, *gfx, *face, glyph)) {
      break;
    }
    x += face->GetCharWidth(ch);
    triangles += 4;
  }
  if (!m_textBatch) EndTextState();
  return triangles;
}

// The batch's render states are the text states; a quad batch in progress was gathered for
// the states before, so it is drawn first.
void vokApplication::BeginTextBatch() {
  GfxServer* gfx = GetGfxServer();
  if (m_textBatch || !m_renderer || !gfx || !gfx->GetCurrentFont()) return;
  FlushQuads();
  BeginTextState();
  BeginQuads(true);
  m_textBatch = true;
}

void vokApplication::EndTextBatch() {
  if (!m_textBatch) return;
  FlushQuads();
  m_textBatch = false;
  EndTextState();
}

bool vokApplication::SelectGdiFont(const CStr& face, float size, int32_t flags, int32_t charSet) {
  GfxServer* gfx = GetGfxServer();
  return gfx && gfx->AddFont(face, size, Font::KIND_GDI, flags, charSet) != 0;
}

// A list font with fallback level 1; the character set does not matter for list fonts.
bool vokApplication::SelectListFont(const CStr& name, float size) {
  GfxServer* gfx = GetGfxServer();
  return gfx && gfx->AddFont(name, size, Font::KIND_LIST, 1, 0) != 0;
}
