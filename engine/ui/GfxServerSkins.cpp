// GfxServer's frame skins: reading frames.xml, looking panes and scroll skins up, releasing
// them, and drawing a pane into a rectangle.
#include <functional>

#include "core/EngineCfg.h"
#include "core/Hooks.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/Skin.h"
#include "platform/sound/CVOKSoundManager.h"

namespace {

const char* const kFramesPath = "data\\if\\frames\\frames.xml";
// Used by DrawFrame when the requested pane is unknown; FindPane itself does not fall back to it.
const char* const kDefaultPane = "defaultWnd";
const char* const kDefaultScroll = "Scroll1";

// Calls read for every "Item" of the named section of themes; false when the section is missing.
bool ForEachItem(XmlDocument* document, XmlNode* themes, const char* section,
                 const std::function<void(XmlNode*)>& read) {
  // Nodes made this way are empty cursors that FirstChild and NextSibling point at an element. One
  // item node serves the whole loop, so read must take what it needs before returning and not keep
  // the pointer.
  ref_ptr<XmlNode> sectionNode = document->CreateNode(XML_NONE, nullptr);
  if (!themes->FirstChild(sectionNode.get(), section)) return false;
  ref_ptr<XmlNode> item = document->CreateNode(XML_NONE, nullptr);
  for (bool more = sectionNode->FirstChild(item.get(), "Item"); more; more = item->NextSibling(item.get(), "Item")) {
    read(item.get());
  }
  return true;
}

// Appends a record for every item that reads.
template <typename Record>
bool ReadSection(XmlDocument* document, XmlNode* themes, const char* section,
                 std::vector<std::unique_ptr<Record>>& list) {
  return ForEachItem(document, themes, section, [&list](XmlNode* item) {
    auto record = std::make_unique<Record>();
    // A record that fails to read is dropped without affecting the result, which only tells
    // whether the section exists.
    if (record->Read(item)) list.push_back(std::move(record));
  });
}

int CannotParse(const CStr& path) {
  VOK_LOG(LOG_INFO, "cannot parse " + path + " err: ");
  return 0;
}

CRect MakeRect(float x, float y, float w, float h) {
  CRect rect;
  rect.x = x;
  rect.y = y;
  rect.w = w;
  rect.h = h;
  return rect;
}

// Draws the pieces of one pane: binds a texture only when it differs from the one bound last,
// so a mirrored piece reuses its partner's texture.
class PanePainter {
 public:
  // Holds references to the server, renderer and context, so a painter must not outlive the draw
  // call that made it.
  PanePainter(GfxServer& server, IRenderer& renderer, const DrawContext& ctx, uint32_t colour)
      : m_server(server), m_renderer(renderer), m_ctx(ctx), m_colour(colour) {}

  void Piece(rend::TexHandle texture, const CRect& rect, float uLeft, float vTop, float uRight, float vBottom) {
    // Bars can come out with a negative length when the corners overlap; they are skipped here,
    // before a texture is bound for them.
    if (rect.w <= 0.0f || rect.h <= 0.0f) return;
    // The initial -1 could equal an invalid handle passed in, so m_bound forces the first piece to
    // bind. Otherwise it would draw with whatever texture earlier drawing left behind.
    if (!m_bound || texture != m_texture) m_renderer.SetTexture(0, texture, -1.0);
    m_bound = true;
    m_texture = texture;
    // DrawQuad adds the window offset, clips the rectangle and resolves a theme index to its
    // colour.
    m_server.DrawQuad(m_ctx, rect, m_colour, uLeft, vTop, uRight, vBottom);
  }

  // The texture's size in UI units.
  CVector2 TextureSize(rend::TexHandle texture) {
    int width = 0;
    int height = 0;
    m_renderer.GetDims(texture, width, height);
    CVector2 size(static_cast<float>(width), static_cast<float>(height));
    // GetDims reports pixels while the rectangles are in UI units; converting makes the two
    // comparable in Repeat.
    m_renderer.AbsToRel(size.x, size.y);
    return size;
  }

 private:
  GfxServer& m_server;
  IRenderer& m_renderer;
  const DrawContext& m_ctx;
  uint32_t m_colour;
  bool m_bound = false;
  rend::TexHandle m_texture = -1;
};

// How often a texture of that length fits into length; 1 when it does not tile or has no size.
float Repeat(bool tiles, float length, float textureLength) {
  if (!tiles || textureLength <= 0.0f) return 1.0f;
  // A length of 100 over a texture of 32 gives 3.125, so the last tile is cut off, not squeezed to
  // fit.
  return length / textureLength;
}

void DrawBackground(PanePainter& painter, const SkinBackground& background, const CRect& rect) {
  const CVector2 size = painter.TextureSize(background.texture);
  const float uRight = Repeat(background.bgRepeatU != 0, rect.w, size.x);
  const float vBottom = Repeat(background.bgRepeatV != 0, rect.h, size.y);
  painter.Piece(background.texture, rect, 0.0f, 0.0f, uRight, vBottom);
}

// The four bars between the corners (cs = 0 when no corners are drawn). A missing right or
// bottom bar is its partner mirrored; without a left (top) bar neither side bar (neither
// horizontal bar) is drawn.
void DrawBars(PanePainter& painter, const SkinFrame& frame, const CRect& rect, float cs) {
  const float bw = static_cast<float>(frame.barWidth);
  const bool tiles = frame.barRepeat != 0;
  if (frame.IsValid(SkinFrame::BAR_L)) {
    // Can be negative: DrawFrame only requires the sides to exceed one corner. A height of 40 with
    // corners of 32 gives -24, and Piece then leaves the side bars out.
    const float length = rect.h - 2.0f * cs;
    const float repeat = Repeat(tiles, length, painter.TextureSize(frame.textures[SkinFrame::BAR_L]).y);
    painter.Piece(frame.textures[SkinFrame::BAR_L], MakeRect(rect.x, rect.y + cs, bw, length), 0, 0, 1, repeat);
    const CRect right = MakeRect(rect.x + rect.w - bw, rect.y + cs, bw, length);
    if (frame.IsValid(SkinFrame::BAR_R)) {
      // The right bar may have a texture of another length, so it gets its own repeat count.
      const float own = Repeat(tiles, length, painter.TextureSize(frame.textures[SkinFrame::BAR_R]).y);
      painter.Piece(frame.textures[SkinFrame::BAR_R], right, 0, 0, 1, own);
    } else {
      // Running u from 1 to 0 mirrors the left bar, so its outer edge faces outwards on this side
      // too.
      painter.Piece(frame.textures[SkinFrame::BAR_L], right, 1, 0, 0, repeat);
    }
  }
  if (frame.IsValid(SkinFrame::BAR_T)) {
    // A width of 200 with corners of 32 leaves 136; a tiling texture 64 long then repeats 2.125
    // times.
    const float length = rect.w - 2.0f * cs;
    const float repeat = Repeat(tiles, length, painter.TextureSize(frame.textures[SkinFrame::BAR_T]).x);
    painter.Piece(frame.textures[SkinFrame::BAR_T], MakeRect(rect.x + cs, rect.y, length, bw), 0, 0, repeat, 1);
    const CRect bottom = MakeRect(rect.x + cs, rect.y + rect.h - bw, length, bw);
    if (frame.IsValid(SkinFrame::BAR_B)) {
      const float own = Repeat(tiles, length, painter.TextureSize(frame.textures[SkinFrame::BAR_B]).x);
      painter.Piece(frame.textures[SkinFrame::BAR_B], bottom, 0, 0, own, 1);
    } else {
      // Here v runs from 1 to 0, which turns the top bar upside down for the bottom edge.
      painter.Piece(frame.textures[SkinFrame::BAR_T], bottom, 0, 1, repeat, 0);
    }
  }
}

// The corners in drawing order; a missing one is the top-left corner turned or flipped.
void DrawCorners(PanePainter& painter, const SkinFrame& frame, const CRect& rect, float cs) {
  // The top-left corner is the substitute for the others, so without it no corner is drawn, even
  // if others have textures.
  if (!frame.IsValid(SkinFrame::CORNER_TL)) return;
  struct Corner {
    SkinFrame::Piece piece;
    float x, y;
    float u0, v0, u1, v1;  // the top-left texture reused in place of a missing corner
  };
  const float right = rect.x + rect.w - cs;
  const float bottom = rect.y + rect.h - cs;
  // The coordinates turn the top-left texture by 180 degrees for the bottom right, flip it
  // vertically for the bottom left and horizontally for the top right. They are ignored for a
  // corner with a texture of its own.
  const Corner corners[] = {
      {SkinFrame::CORNER_TL, rect.x, rect.y, 0, 0, 1, 1},
      {SkinFrame::CORNER_BR, right, bottom, 1, 1, 0, 0},
      {SkinFrame::CORNER_BL, rect.x, bottom, 0, 1, 1, 0},
      {SkinFrame::CORNER_TR, right, rect.y, 1, 0, 0, 1},
  };
  for (const Corner& corner : corners) {
    const CRect square = MakeRect(corner.x, corner.y, cs, cs);
    if (frame.IsValid(corner.piece)) {
      painter.Piece(frame.textures[corner.piece], square, 0, 0, 1, 1);
    } else {
      painter.Piece(frame.textures[SkinFrame::CORNER_TL], square, corner.u0, corner.v0, corner.u1, corner.v1);
    }
  }
}

}  // namespace

int GfxServer::LoadFrames() {
  const CStr path(kFramesPath);
  CStr error;
  ref_ptr<XmlDocument> document = ReadXmlFile(path.c_str(), &error);
  if (!document) {
    VOK_LOG(LOG_INFO, "cannot load " + path + " err: " + error);
    return 0;
  }
  return ReadFrames(document.get(), path);
}

int GfxServer::ReadFrames(XmlDocument* document, const CStr& path) {
  ref_ptr<XmlNode> themes = document->CreateNode(XML_NONE, nullptr);
  if (!document->FirstChild(themes.get(), "Themes")) return CannotParse(path);
  // Frames and backgrounds must be read before the panes, because SkinPane::Read is given both
  // lists. A missing section ends the reading with 0, but what was read before it stays loaded.
  if (!ReadSection(document, themes.get(), "Frames", m_frames)) return CannotParse(path);
  if (!ReadSection(document, themes.get(), "Backgrounds", m_backgrounds)) return CannotParse(path);
  const bool panes = ForEachItem(document, themes.get(), "Panes", [this](XmlNode* item) {
    auto pane = std::make_unique<SkinPane>();
    if (!pane->Read(item, m_backgrounds, m_frames)) return;
    // The map borrows the pane, and the pointer stays valid after the move below because only
    // ownership changes hands. If a name occurs twice, the later pane is the one found, while the
    // earlier stays in m_panes.
    m_paneMap[pane->name] = pane.get();
    m_panes.push_back(std::move(pane));
  });
  if (!panes) return CannotParse(path);
  if (!ReadSection(document, themes.get(), "Scrolls", m_scrolls)) return CannotParse(path);
  return 1;
}

void GfxServer::ReleaseSkins() {
  IRenderer* renderer = SkinRenderer();
  for (rend::TexHandle& texture : m_textures) {
    if (renderer && texture >= 0) renderer->ReleaseTexture(texture);
    // Resetting the handle keeps a second call from releasing the same texture again.
    texture = -1;
  }
  // The records give up their resources before the lists are cleared and the records destroyed.
  for (auto& frame : m_frames) frame->Release();
  for (auto& background : m_backgrounds) background->Release();
  for (auto& scroll : m_scrolls) scroll->Release();
  // The map goes before the panes it points to, and the panes before the frames and backgrounds
  // they were read with.
  m_paneMap.clear();
  m_panes.clear();
  m_frames.clear();
  m_backgrounds.clear();
  m_scrolls.clear();
  if (vokSoundManager) {
    for (int32_t id : m_soundIds) {
      if (id != -1) vokSoundManager->DeleteIdTableSound(id);
    }
  }
  // With no slots left PlaySound returns 0 for any slot, until ReadSchemaSounds adds slot 0 again.
  m_soundIds.clear();
  m_playing.clear();
}

SkinPane* GfxServer::FindPane(const CStr& name) const {
  const auto found = m_paneMap.find(name);
  return found == m_paneMap.end() ? nullptr : found->second;
}

// The exact name is tried over the whole list before the default, so the order of the file does
// not matter. Among duplicates the first wins, unlike with panes. The result is null only when the
// default is missing as well.
SkinScroll* GfxServer::FindScroll(const CStr& name) const {
  for (const auto& scroll : m_scrolls) {
    if (scroll->name == name) return scroll.get();
  }
  for (const auto& scroll : m_scrolls) {
    if (scroll->name == kDefaultScroll) return scroll.get();
  }
  return nullptr;
}

void GfxServer::DrawFrame(const DrawContext& ctx, const CRect& rect, uint32_t colour, int32_t paneFlags,
                          const CStr& paneName, int32_t variant) {
  const SkinPane* pane = FindPane(paneName);
  if (!pane) pane = FindPane(kDefaultPane);
  IRenderer* renderer = SkinRenderer();
  // Leaves before any state is pushed, so the pushes and pops below stay balanced.
  if (!pane || !renderer) return;

  renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE);
  renderer->SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_MODULATE);
  renderer->PushBlend(rend::BM_ALPHA);
  renderer->SetAlphaTest(g_Kernel->GetEngineCfg().m_alphaTestInterface.GetInt());
  renderer->PushZbState(rend::ZB_OFF);

  const SkinFrame* frame = pane->FrameFor(variant);
  float cs = frame ? static_cast<float>(frame->cornerSize) : 0.0f;
  // Corners need both sides longer than one corner: with a size of 32, a 40 by 40 rectangle gets
  // them and a 40 by 30 one does not.
  const bool corners = rect.w > cs && rect.h > cs && (paneFlags & PANE_CORNERS);
  // Without corners the bars run the full length of the sides and leave no gaps at the ends.
  if (!corners) cs = 0.0f;

  PanePainter painter(*this, *renderer, ctx, colour);
  const SkinBackground* background = pane->BackgroundFor(variant);
  // Depth buffering is off, so drawing order decides what is on top: the background fills the
  // whole rectangle, then the bars and corners cover its edges.
  if (background && (paneFlags & PANE_BACKGROUND)) DrawBackground(painter, *background, rect);
  if (frame && (paneFlags & PANE_BARS)) DrawBars(painter, *frame, rect, cs);
  // The frame has to be tested again, because without one the corner size is 0 and corners can
  // still be true.
  if (frame && corners) DrawCorners(painter, *frame, rect, cs);

  renderer->PopBlend();
  renderer->PopZbState();
  // The alpha test is set directly and not pushed, so it is switched off by hand instead of being
  // restored.
  renderer->SetAlphaTest(0);
}
