// vokApplication's drawing of markup text: every glyph becomes one screen quad of the quad
// batch, cut at the clip rectangle; the batch is drawn whenever the glyph page changes.

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/app/MarkupFonts.h"
#include "engine/app/MarkupText.h"
#include "engine/app/vokApplication.h"
#include "engine/ui/Font.h"
#include "engine/ui/GfxServer.h"

namespace {

constexpr float kGlyphDepth = 0.0f;
constexpr float kGlyphRhw = 0.5f;

std::u16string_view View(const CStrW& text) {
  return std::u16string_view(text.c_str(), static_cast<size_t>(text.length()));
}

// Edges of a rectangle, in UI units or pixels.
struct Edges {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

Edges EdgesOf(const CRect& rect) { return Edges{rect.x, rect.y, rect.x + rect.w, rect.y + rect.h}; }

bool Intersect(const Edges& a, const Edges& b, Edges& out) {
  out =
      Edges{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return out.right > out.left && out.bottom > out.top;
}

bool SameEdges(const Edges& a, const Edges& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A glyph's screen rectangle with the texture coordinates of its corners.
struct GlyphQuad {
  Edges pos;
  Edges tex;
};

// Cuts the quad to the rectangle, moving each cut edge's texture coordinate by the cut
// fraction; false when nothing is left.
bool CutQuad(GlyphQuad& quad, const Edges& clip) {
  const GlyphQuad whole = quad;
  const float w = whole.pos.right - whole.pos.left;
  const float h = whole.pos.bottom - whole.pos.top;
  if (!(w > 0.0f) || !(h > 0.0f)) return false;
  const float du = (whole.tex.right - whole.tex.left) / w;
  const float dv = (whole.tex.bottom - whole.tex.top) / h;
  if (whole.pos.left < clip.left) {
    quad.pos.left = clip.left;
    quad.tex.left = whole.tex.left + (clip.left - whole.pos.left) * du;
  }
  if (whole.pos.right > clip.right) {
    quad.pos.right = clip.right;
    quad.tex.right = whole.tex.right - (whole.pos.right - clip.right) * du;
  }
  if (whole.pos.top < clip.top) {
    quad.pos.top = clip.top;
    quad.tex.top = whole.tex.top + (clip.top - whole.pos.top) * dv;
  }
  if (whole.pos.bottom > clip.bottom) {
    quad.pos.bottom = clip.bottom;
    quad.tex.bottom = whole.tex.bottom - (whole.pos.bottom - clip.bottom) * dv;
  }
  return quad.pos.right > quad.pos.left && quad.pos.bottom > quad.pos.top;
}

void WriteQuad(ScreenVertex* v, const GlyphQuad& q, uint32_t colour) {
  WriteScreenQuad(v, q.pos.left, q.pos.top, q.pos.right, q.pos.bottom, kGlyphDepth, kGlyphRhw, colour, q.tex.left,
                  q.tex.top, q.tex.right, q.tex.bottom);
}

rend::TexHandle PageTexture(const Font& font, int32_t page) {
  const std::vector<rend::TexHandle>& pages = font.GetTextures();
  if (page < 0 || page >= static_cast<int32_t>(pages.size())) return rend::INVALID_HANDLE;
  return pages[static_cast<size_t>(page)];
}

// One glyph at pen position pen (pixels), cut to clip when there is one. A glyph on another
// page than the one bound draws the batch gathered so far first.
void DrawGlyph(vokApplication& app, GfxServer& gfx, const Font& font, char16_t ch, const CVector2& pen,
               const Edges* clip, uint32_t colour) {
  const CVector2 size = font.GetGlyphSize(ch);
  const GlyphTexCoords tc = font.GetGlyphTexCoords(ch);
  const float left = pen.x + font.GetAbc(ch).a;
  GlyphQuad quad{Edges{left, pen.y, left + size.x, pen.y + size.y}, Edges{tc.left, tc.top, tc.right, tc.bottom}};
  const Edges bounds = clip ? *clip : quad.pos;
  if (!CutQuad(quad, bounds)) return;
  const rend::TexHandle page = PageTexture(font, tc.page);
  if (page >= 0 && page != gfx.GetTextTexture()) {
    if (gfx.GetTextTexture() != rend::INVALID_HANDLE) app.SubmitQuads();
    app.GetRenderer()->SetTexture(0, page, -1.0);
    gfx.SetTextTexture(page);
  }
  WriteQuad(app.AllocScreenQuad(), quad, colour);
}

// The characters text[begin .. end) of a line from pen on (pixels), starting in colour.
struct GlyphRun {
  std::u16string_view text;
  size_t begin = 0;
  size_t end = 0;
  CVector2 pen;
  const Edges* clip = nullptr;
  uint32_t colour = 0;
};

void DrawRun(vokApplication& app, GfxServer& gfx, const Font& font, const GlyphRun& run) {
  CVector2 pen = run.pen;
  uint32_t colour = run.colour;
  bool escaped = false;
  for (size_t i = run.begin; i < run.end;) {
    const markup::Step step = markup::DrawStep(run.text, i, escaped);
    escaped = step.piece == markup::Piece::ESCAPE;
    if (step.piece == markup::Piece::COLOUR) colour = markup::ParseColourCode(run.text, i);
    if (step.piece == markup::Piece::GLYPH) {
      DrawGlyph(app, gfx, font, run.text[i], pen, run.clip, colour);
      pen.x += font.GetCharWidth(run.text[i]);
    }
    i += step.length;
  }
}

}  // namespace

int vokApplication::DrawMarkupText(const CVector2& origin, const CStrW& text, const DrawContext& ctx, int32_t mode) {
  if (!m_renderer) return 1;
  const bool hieroglyphic = NeedsHieroglyphicFont(text);
  // The font must be current before the text state is set, so that its end pops what its
  // beginning pushed.
  if (hieroglyphic && markup::HieroglyphicForced()) markup::SelectHieroglyphicFont();
  if (hieroglyphic && mode == markup::WRAP_WORDS) mode = markup::WRAP_CHARS;
  BeginTextState();
  BeginQuads(true);
  if (mode == markup::WRAP_NONE) {
    TextLine line;
    line.text = text;
    line.x = origin.x;
    line.y = origin.y;
    line.hieroglyphic = hieroglyphic;
    DrawMarkupLine(line, ctx);
  } else {
    std::vector<TextLine> lines;
    WrapMarkupText(lines, origin, text, ctx, mode);
    for (const TextLine& line : lines) DrawMarkupLine(line, ctx);
  }
  FlushQuads();
  EndTextState();
  return 1;
}

int vokApplication::DrawMarkupLine(const TextLine& line, const DrawContext& ctx) {
  GfxServer* gfx = GetGfxServer();
  if (!m_renderer || !gfx) return 0;
  if (line.hieroglyphic && markup::HieroglyphicForced()) markup::SelectHieroglyphicFont();
  const Font* font = gfx->GetCurrentFont();
  if (!font) return 0;
  // The line starts in its own colour.
  const std::u16string drawn = markup::ColourPrefix(line.colour) + std::u16string(View(line.text));
  markup::LineMeasure measure;
  if (!markup::MeasureLine(font, drawn, measure)) return 0;
  const Edges whole{line.x, line.y, line.x + measure.size.x, line.y + measure.size.y};
  Edges visible;
  if (!Intersect(whole, EdgesOf(ctx.clip), visible)) return 0;
  const bool clipped = !SameEdges(visible, whole);

  int32_t first = -1;
  int32_t last = static_cast<int32_t>(drawn.size());
  if (clipped) {
    const CRect box(visible.left - line.x, visible.top - line.y, visible.right - line.x, visible.bottom - line.y);
    markup::MeasureLine(font, drawn, measure, &box, &first, &last);
  }
  float penX = line.x;
  float penY = line.y;
  m_renderer->RelToAbs(penX, penY);
  Edges clip = visible;
  m_renderer->RelToAbs(clip.left, clip.top);
  m_renderer->RelToAbs(clip.right, clip.bottom);
  // The pen starts past the characters left of the visible part, in the colour their codes
  // left in force.
  const float offset = first >= 0 ? markup::CountedWidth(*font, drawn, first) : 0.0f;
  const uint32_t colour = markup::ColourAt(drawn, static_cast<size_t>(first + 1), line.colour);
  const GlyphRun run{drawn,
                     static_cast<size_t>(first + 1),
                     static_cast<size_t>(last),
                     CVector2(std::trunc(penX) + 0.5f + offset, std::trunc(penY) + 0.5f),
                     clipped ? &clip : nullptr,
                     colour};
  DrawRun(*this, *gfx, *font, run);
  return 1;
}
