/*
 * Records a bracket's texts and decides at its end how many of the first ones come from the tiles
 * and how many are drawn directly. Begin empties m_now, Record fills it, and End compares it with
 * m_kept, which describes the tiles' contents, and with m_previous, the bracket before. Paint
 * refills the tiles from a prefix of m_now, Lay puts them on the screen, and DrawTexts serves both
 * the tiles and the screen. The order of the texts matters throughout, because only a prefix can
 * lie beneath the rest.
 */
#include "engine/app/ConsolePicture.h"

#include <algorithm>
#include <cmath>

#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/app/Vertex2D.h"
#include "engine/app/vokApplication.h"
#include "engine/ui/Font.h"
#include "engine/ui/GfxServer.h"

namespace {

// AddDynamicTexture's kind for a render target.
constexpr unsigned int kRenderTargetKind = 0;
// Colour-write bits: red, green and blue; alpha.
constexpr unsigned int kWriteColour = 0x7;
constexpr unsigned int kWriteAlpha = 0x8;
// (one, 1 - source alpha): blend modes 3 to 123 pair the eleven factors from ZERO.
constexpr auto kPremultipliedOver = static_cast<rend::BlendMode>(3 + 1 * 11 + 5);
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// TP_FILTER's value for point sampling, both ways.
constexpr unsigned int kPointFilter = 1;

// How far a glyph can reach from its pen, in pixels: its cell, its shadow's drop and its
// overhang, with room to spare.
int32_t GlyphReach(const Font& font) { return static_cast<int32_t>(2.0f * font.GetGlyphSize(u'A').y) + 4; }

const Font* CurrentFont() {
  GfxServer* gfx = GetGfxServer();
  return gfx ? gfx->GetCurrentFont() : nullptr;
}

}  // namespace

void ConsolePicture::Recording::Clear() {
  font = nullptr;
  screenWidth = 0;
  screenHeight = 0;
  texts.clear();
  chars.clear();
  // SIZE_MAX means no live part: the minimum taken in End then leaves the count alone.
  liveFrom = SIZE_MAX;
}

bool ConsolePicture::Recording::SameScreen(const Recording& other) const {
  return font == other.font && screenWidth == other.screenWidth && screenHeight == other.screenHeight;
}

// Offsets are part of the comparison, so equal entries point at the same place in both character
// strings and one offset serves both. Positions are compared exactly; a text that moved by a
// fraction of a pixel ends the prefix.
size_t ConsolePicture::Recording::CommonPrefix(const Recording& other) const {
  if (!SameScreen(other)) return 0;
  const size_t limit = std::min(texts.size(), other.texts.size());
  size_t n = 0;
  while (n < limit && texts[n] == other.texts[n] &&
         chars.compare(texts[n].offset, texts[n].length, other.chars, texts[n].offset, texts[n].length) == 0) {
    ++n;
  }
  return n;
}

// count must not exceed the number of texts in from. Characters are stored without gaps, so the
// end of the last copied text is also the length of the characters to copy.
void ConsolePicture::Recording::CopyPrefix(const Recording& from, size_t count) {
  font = from.font;
  screenWidth = from.screenWidth;
  screenHeight = from.screenHeight;
  texts.assign(from.texts.begin(), from.texts.begin() + static_cast<std::ptrdiff_t>(count));
  const size_t end = count == 0 ? 0 : texts.back().offset + texts.back().length;
  chars.assign(from.chars, 0, end);
}

// The kept picture is dropped either way, so switching on again starts with a fresh painting; the
// tiles themselves stay.
void ConsolePicture::SetEnabled(bool enabled) {
  m_enabled = enabled;
  m_keptValid = false;
}

void ConsolePicture::Begin() { m_now.Clear(); }

// Texts are packed one after another: "ab" gets offset 0 and a following "c" offset 2.
void ConsolePicture::Record(float x, float y, uint32_t colour, const CStrW& text) {
  if (text.empty()) return;
  const auto offset = static_cast<uint32_t>(m_now.chars.size());
  m_now.chars.append(text.c_str(), text.length());
  m_now.texts.push_back(Text{x, y, colour, offset, static_cast<uint32_t>(text.length())});
}

void ConsolePicture::End(vokApplication& app) {
  IRenderer* renderer = app.GetRenderer();
  if (renderer) {
    const rend::Viewport viewport = renderer->GetViewport();
    // Font and screen size are read once, at the end of the bracket, and stand for all its texts.
    // Without a renderer the font stays null from Clear and Usable refuses the picture.
    m_now.font = CurrentFont();
    m_now.screenWidth = viewport.X + viewport.Width;
    m_now.screenHeight = viewport.Y + viewport.Height;
  }
  size_t laid = 0;
  if (!m_now.texts.empty() && Usable(app)) {
    // The kept texts must all be found, unchanged, at the start of this bracket; further texts
    // after them do no harm.
    const bool keptHolds = m_keptValid && m_kept.CommonPrefix(m_now) == m_kept.texts.size();
    if (!keptHolds) {
      size_t count = m_now.CommonPrefix(m_previous);
      // Of 40 texts, 30 shared with the last bracket are painted as 30, but 10 shared are fewer
      // than 20 and raise the count to 40. The live limit comes afterwards, so that it also cuts a
      // raised count: live from 38 leaves 38.
      if (count < m_now.texts.size() / 2) count = m_now.texts.size();
      count = std::min(count, m_now.liveFrom);
      if (count > 0 && Paint(app, count)) ++m_paintings;
    }
    if (m_keptValid) {
      Lay(app);
      laid = m_kept.texts.size();
    }
  }
  if (laid < m_now.texts.size()) {
    app.BeginTextBatch();
    DrawTexts(app, m_now, laid, nullptr);
    app.EndTextBatch();
  }
  // This bracket becomes the one the next is compared with; Begin clears the older recording that
  // lands in m_now.
  std::swap(m_previous, m_now);
}

// The tiles stay allocated and only need painting again.
void ConsolePicture::Forget() {
  m_keptValid = false;
  m_failed = false;
}

// With app null, the handles are dropped without being given back.
void ConsolePicture::Release(vokApplication* app) {
  DropTiles(app ? app->GetRenderer() : nullptr);
  m_failed = false;
  m_kept.Clear();
  m_previous.Clear();
}

bool ConsolePicture::Usable(vokApplication& app) const {
  return m_enabled && !m_failed && app.GetRenderer() && m_now.font && m_now.screenWidth > 0 && m_now.screenHeight > 0;
}

void ConsolePicture::Fail(const char* what) {
  m_failed = true;
  m_keptValid = false;
  // The warning is logged once per object, even if Forget lets the tiles be tried again and they
  // fail again.
  if (m_loggedFailure) return;
  m_loggedFailure = true;
  VOK_LOG(LOG_INFO, CStr("WARNING! ConsolePicture -- ") + what + ", the console draws its texts directly");
}

// Tiles made on another renderer are not this one's to give back.
void ConsolePicture::DropTiles(IRenderer* renderer) {
  for (Tile& tile : m_tiles) {
    if (renderer && renderer == m_owner) renderer->ReleaseTexture(tile.texture);
  }
  m_tiles.clear();
  m_owner = nullptr;
  m_tiledWidth = 0;
  m_tiledHeight = 0;
  m_keptValid = false;
}

// Tiles are reused while renderer and screen size stay the same. A 1920 by 1080 screen takes 4
// columns and 3 rows, 12 tiles, the last ones reaching past the edge.
bool ConsolePicture::MakeTiles(IRenderer& renderer) {
  if (m_owner == &renderer && m_tiledWidth == m_now.screenWidth && m_tiledHeight == m_now.screenHeight) return true;
  DropTiles(m_owner == &renderer ? &renderer : nullptr);
  // The owner is set before the loop because DropTiles releases only for the owner: if a later
  // tile fails, the earlier ones are still given back.
  m_owner = &renderer;
  for (uint32_t top = 0; top < m_now.screenHeight; top += kTileSide) {
    for (uint32_t left = 0; left < m_now.screenWidth; left += kTileSide) {
      const rend::TexHandle texture = renderer.AddDynamicTexture(kTileSide, kTileSide, kRenderTargetKind);
      if (texture < 0) {
        DropTiles(&renderer);
        return false;
      }
      m_tiles.push_back(Tile{texture, static_cast<int32_t>(left), static_cast<int32_t>(top)});
      // Texel for pixel: the nearest texel is the exact one, and cheaper to fetch.
      renderer.SetTextureParameter(texture, rend::TP_FILTER, kPointFilter);
    }
  }
  m_tiledWidth = m_now.screenWidth;
  m_tiledHeight = m_now.screenHeight;
  return true;
}

bool ConsolePicture::Paint(vokApplication& app, size_t count) {
  IRenderer& renderer = *app.GetRenderer();
  if (!MakeTiles(renderer)) {
    Fail("no render target for the console's picture");
    return false;
  }
  m_kept.CopyPrefix(m_now, count);
  // Invalid until every reached tile is painted, since the old contents are overwritten tile by
  // tile.
  m_keptValid = false;
  const int32_t reach = GlyphReach(*static_cast<const Font*>(m_kept.font));
  m_top = INT32_MAX;
  m_bottom = INT32_MIN;
  for (const Text& text : m_kept.texts) {
    const auto y = static_cast<int32_t>(std::trunc(text.y));
    m_top = std::min(m_top, y - reach);
    m_bottom = std::max(m_bottom, y + reach);
  }
  m_top = std::clamp(m_top, 0, static_cast<int32_t>(m_kept.screenHeight));
  // The lower bound m_top keeps the range from turning negative: with texts wholly off the screen
  // it is empty and Lay draws nothing.
  m_bottom = std::clamp(m_bottom, m_top, static_cast<int32_t>(m_kept.screenHeight));
  for (const Tile& tile : m_tiles) {
    if (Reached(tile) && !PaintTile(app, tile)) {
      Fail("the console's picture cannot be drawn into");
      return false;
    }
  }
  m_keptValid = true;
  return true;
}

// Paint and Lay use the same test, so a tile left with old contents is not laid either. Rows 0 to
// 336 reach the tiles at top 0 but not those at 512.
bool ConsolePicture::Reached(const Tile& tile) const { return tile.top < m_bottom && tile.top + kTileSide > m_top; }

bool ConsolePicture::PaintTile(vokApplication& app, const Tile& tile) {
  IRenderer& renderer = *app.GetRenderer();
  if (renderer.RenderToTexStart(tile.texture, false) != 1) return false;
  // Cleared to zero in colour and alpha, so that the tile holds only what the texts add.
  renderer.ClearViewport(rend::CLEAR_TARGET, 0);
  PaintPass(app, tile, kWriteColour, rend::BM_ALPHA);
  // Coverage builds up in alpha: a half-covering glyph over another gives 0.5 + 0.5 * (1 - 0.5) =
  // 0.75.
  PaintPass(app, tile, kWriteAlpha, kPremultipliedOver);
  renderer.RenderToTexFinish();
  return true;
}

void ConsolePicture::PaintPass(vokApplication& app, const Tile& tile, unsigned int writeMask, rend::BlendMode blend) {
  IRenderer& renderer = *app.GetRenderer();
  renderer.PushColorWriteMask(writeMask);
  app.BeginTextBatch();
  renderer.PushBlend(blend);
  DrawTexts(app, m_kept, 0, &tile);
  // Flushed before PopBlend, so that quads still queued are drawn with this pass's blending.
  app.FlushQuads();
  renderer.PopBlend();
  app.EndTextBatch();
  renderer.PopColorWriteMask();
}

// The tiles over the rows the kept texts reach, texel for pixel, in the text states; the
// glyph page is bound again afterwards as the texts would have left it.
void ConsolePicture::Lay(vokApplication& app) {
  IRenderer& renderer = *app.GetRenderer();
  GfxServer* gfx = GetGfxServer();
  if (m_bottom <= m_top || !gfx) return;
  app.BeginTextBatch();
  renderer.PushBlend(kPremultipliedOver);
  constexpr auto side = static_cast<float>(kTileSide);
  for (const Tile& tile : m_tiles) {
    if (!Reached(tile)) continue;
    const int32_t top = std::max(m_top, tile.top);
    const int32_t bottom = std::min(m_bottom, tile.top + kTileSide);
    // Only the width needs cutting to the screen, as m_bottom is already clamped to its height. On
    // 1920 pixels the tile at 1536 is 384 wide, and its texture coordinate ends at 384 / 512 =
    // 0.75.
    const int32_t width = std::min(kTileSide, static_cast<int32_t>(m_kept.screenWidth) - tile.left);
    renderer.SetTexture(0, tile.texture, -1.0);
    WriteScreenQuad(app.AllocScreenQuad(), static_cast<float>(tile.left) - 0.5f, static_cast<float>(top) - 0.5f,
                    static_cast<float>(tile.left + width) - 0.5f, static_cast<float>(bottom) - 0.5f, 0.8f, 0.9f,
                    kWhite, 0.0f, static_cast<float>(top - tile.top) / side, static_cast<float>(width) / side,
                    static_cast<float>(bottom - tile.top) / side);
    // One flush per tile, because the next tile binds another texture.
    app.FlushQuads();
  }
  renderer.PopBlend();
  app.EndTextBatch();
  renderer.SetTexture(0, gfx->GetTextTexture(), -1.0);
}

// Texts from first on, on the screen (tile null) or moved by the tile's corner; those whose
// pen lies off the tile by more than a glyph's reach are skipped. A glyph sits on the whole
// pixel above and left of its pen, so a one-character text moves by its whole pixel: the
// pen's fraction would round the other way above or left of the tile.
void ConsolePicture::DrawTexts(vokApplication& app, const Recording& recording, size_t first, const Tile* tile) {
  const Font* font = static_cast<const Font*>(recording.font);
  const auto reach = static_cast<float>(font ? GlyphReach(*font) : 0);
  const float left = tile ? static_cast<float>(tile->left) : 0.0f;
  const float top = tile ? static_cast<float>(tile->top) : 0.0f;
  const float far = static_cast<float>(kTileSide) + reach;
  for (size_t i = first; i < recording.texts.size(); ++i) {
    const Text& text = recording.texts[i];
    const bool single = text.length == 1;
    // For a tile at 512, a pen at 500.7 becomes 500 - 512 = -12; subtracting first would give
    // -11.3, which truncates to -11, one pixel off.
    const float x = single ? std::trunc(text.x) - left : text.x - left;
    const float y = single ? std::trunc(text.y) - top : text.y - top;
    // A glyph near an edge passes for both neighbouring tiles, and each keeps its own part. Longer
    // texts are drawn into every reached tile, since the reach covers a single glyph only.
    if (tile && single && (x < -reach || x >= far || y < -reach || y >= far)) continue;
    // The substring supplies a terminator at the text's end; in the shared string the next text
    // follows directly.
    const CStrW chars(recording.chars.substr(text.offset, text.length).c_str());
    app.DrawText(x, y, text.colour, chars, 0, -1);
  }
}
