// GfxServer: construction and shutdown, the UI schema, the queries and the UI sounds.

#include "engine/ui/GfxServer.h"

#include <cstdio>
#include <cstdlib>

#include "core/Log.h"
#include "core/XmlDocument.h"
#include "engine/app/Codepage.h"
#include "engine/app/vokApplication.h"
#include "engine/ui/Font.h"
#include "engine/ui/FontManager.h"
#include "engine/ui/Skin.h"
#include "platform/sound/CVOKSoundManager.h"

namespace {

// Borrowed: SetGfxServer only stores the pointer, so whoever destroys the server must also set
// this to null.
GfxServer* g_gfxServer = nullptr;

// Parallel to kColorKeys, and both follow the order of ThemeColor; the position of an entry is the
// index callers pass to GetColor.
constexpr uint32_t kDefaultColors[4] = {0x90808080u, 0x90f0f0f0u, 0x90a0a0a0u, 0x80808080u};
const char* const kColorKeys[4] = {"clrDefault", "clrSelected", "clrMouseover", "clrWndDisable"};

struct TextureKey {
  const char* key;
  int32_t slot;
  // Address mode in both directions: 1 wrap, 3 clamp.
  unsigned addressMode;
};
// The body wraps so that it can be tiled. The other pieces clamp, which keeps filtering at their
// edges from picking up texels of the opposite edge. ReadSchemaTextures uses the slots unchecked,
// so they must stay below kTextureSlots.
constexpr TextureKey kSliderTextures[] = {
    {"sliderBody", GfxServer::TEX_SLIDER_BODY, 1},
    {"sliderThumb", GfxServer::TEX_SLIDER_THUMB, 3},
    {"sliderLeft", GfxServer::TEX_SLIDER_LEFT, 3},
    {"sliderRight", GfxServer::TEX_SLIDER_RIGHT, 3},
};

// The keys of one UI font, in the order title, wnd, tooltip, misc.
struct FontKeys {
  const char* face;
  const char* size;
  const char* flag;
  const char* type;
};
// The position in this table also becomes the font handle in ReadSchemaFonts, so the order has to
// match UiFont.
constexpr FontKeys kUiFontKeys[GfxServer::UI_FONT_COUNT] = {
    {"titleFontFace", "titleFontSize", "titleFontFlag", "titleFontType"},
    {"wndFontFace", "wndFontSize", "wndFontFlag", "wndFontType"},
    {"tooltipFontFace", "tooltipFontSize", "tooltipFontFlag", "tooltipFontType"},
    {"miscFontFace", "miscFontSize", "miscFontFlag", "miscFontType"},
};
constexpr FontKeys kHieroglyphicKeys = {"hieroglyphicFontFace", "hieroglyphicFontSize", "hieroglyphicFontFlag",
                                        "hieroglyphicFontType"};

const char* const kDefaultFace = "Arial";
const char* const kDefaultHieroglyphicFace = "Arial Unicode MS";
const char* const kDefaultClickSound = "data\\sounds\\events\\click.wav";

bool HasText(const char* value) { return value && *value; }

// The fallback stands in only for an absent attribute. Text without a leading number gives 0, and
// "12pt" gives 12.
int32_t IntAttribute(XmlNode* schema, const char* key, int32_t fallback) {
  const char* value = schema->GetAttribute(key);
  return value ? std::atoi(value) : fallback;
}

// 0 normal, 1 bold, 2 italic, 3 any other word; absent counts as normal.
int32_t FontFlag(XmlNode* schema, const char* key) {
  const char* value = schema->GetAttribute(key);
  if (!value) return 0;
  // Case is ignored, so "Bold" gives 1. An attribute that is present but empty matches no word and
  // gives 3, unlike an absent one.
  CStr word(value);
  word.toLower();
  if (word == "normal") return 0;
  if (word == "bold") return 1;
  if (word == "italic") return 2;
  return 3;
}

IRenderer* Renderer() {
  vokApplication* app = GetApplication();
  return app ? app->GetRenderer() : nullptr;
}

// A list font is asked with fallback level 1; a system typeface with its style flags and the
// number of the current code page as its character set.
int32_t RequestFont(FontManager& fonts, const CStr& face, int32_t size, int32_t type, int32_t flag) {
  const int32_t charSet = static_cast<int32_t>(GetCodepageInfo().codePage);
  // GetFont reads this one argument in two ways depending on the type, so the flag in the schema
  // has no effect on a list font.
  const int32_t styleOrFallback = type == Font::KIND_LIST ? 1 : flag;
  return fonts.GetFont(face, static_cast<float>(size), type, styleOrFallback, charSet);
}

}  // namespace

GfxServer* GetGfxServer() { return g_gfxServer; }
void SetGfxServer(GfxServer* server) { g_gfxServer = server; }

// Slot 0 exists from the start, with -1 for no sound and 0 for no running instance. The two
// vectors must keep the same length, because PlaySound checks the slot against m_soundIds only.
GfxServer::GfxServer() : m_fontManager(std::make_unique<FontManager>()), m_soundIds(1, -1), m_playing(1, 0) {
  // The array has no initialiser of its own; without this loop GetTexture would return, and
  // ReleaseSkins would release, indeterminate handles.
  for (rend::TexHandle& texture : m_textures) texture = rend::INVALID_HANDLE;
}

GfxServer::~GfxServer() {
  if (m_initialised) Done();
}

void GfxServer::Init() { m_initialised = true; }

int GfxServer::Done() {
  ReleaseSkins();
  // The current font belongs to the font manager, so the pointer is dropped before its owner goes.
  // Afterwards GetFont returns null, and SetFont and AddFont return 0.
  m_currentFont = nullptr;
  m_fontManager.reset();
  m_initialised = false;
  return 1;
}

// ---- Schema ----

int GfxServer::SetSchema(const CStr& path) {
  if (path.empty()) return 0;
  CStr error;
  ref_ptr<XmlDocument> document = ReadXmlFile(path.c_str(), &error);
  if (!document) {
    VOK_LOG(LOG_INFO, CStr("SetSchema: ") + error);
    return 0;
  }
  ref_ptr<XmlNode> resource = document->CreateNode(XML_NONE, nullptr);
  if (!document->FirstChild(resource.get(), "resource")) {
    VOK_LOG(LOG_INFO, CStr("GfxServer:: Create cannot find resources in ") + path);
    return 0;
  }
  ref_ptr<XmlNode> schema = document->CreateNode(XML_NONE, nullptr);
  if (!resource->FirstChild(schema.get(), "schema")) {
    VOK_LOG(LOG_INFO, CStr("GfxServer:: Create cannot find schema in ") + path);
    return 0;
  }
  // Members change only from here on, so a file that cannot be read or lacks the schema element
  // leaves the previous theme in place. Past this point the result is 1 even if a texture, font,
  // sound or the frames fail to load.
  ReadSchemaTextures(schema.get());
  ReadSchemaColors(schema.get());
  ReadSchemaSizes(schema.get());
  ReadSchemaFonts(schema.get());
  LoadFrames();
  ReadSchemaSounds(schema.get());
  return 1;
}

void GfxServer::ReadSchemaTextures(XmlNode* schema) {
  IRenderer* renderer = Renderer();
  if (!renderer) return;
  for (const TextureKey& entry : kSliderTextures) {
    const char* name = schema->GetAttribute(entry.key);
    // A missing or empty key leaves the slot as it was.
    if (!HasText(name)) continue;
    rend::TexHandle& texture = m_textures[entry.slot];
    texture = renderer->AddTexture(CStr(name), 0);
    // The negative handle stays in the slot, and ReleaseSkins skips it.
    if (texture < 0) continue;
    renderer->SetTextureParameter(texture, rend::TP_ADDRESS_U, entry.addressMode);
    renderer->SetTextureParameter(texture, rend::TP_ADDRESS_V, entry.addressMode);
  }
}

void GfxServer::ReadSchemaColors(XmlNode* schema) {
  for (int32_t i = 0; i < 4; ++i) {
    // The default goes in first, so a missing or unreadable value needs no further handling.
    m_colors[i] = kDefaultColors[i];
    const char* value = schema->GetAttribute(kColorKeys[i]);
    if (!HasText(value)) continue;
    unsigned parsed = 0;
    // Reads hexadecimal with or without a 0x prefix. Alpha is the top byte, so "FF0000" is stored
    // as 0x00FF0000, with no alpha.
    if (std::sscanf(value, "%x", &parsed) == 1) {
      m_colors[i] = parsed;
      continue;
    }
    VOK_LOGF(LOG_INFO, "WARNING! GfxServer::SetSchema -- %s is not a colour: %s", kColorKeys[i], value);
  }
}

void GfxServer::ReadSchemaSizes(XmlNode* schema) {
  cornerSize = IntAttribute(schema, "cornerSize", 32);
  btnWidth = IntAttribute(schema, "btnWidth", 50);
  btnHeight = IntAttribute(schema, "btnHeight", 140);
  sliderHeight = IntAttribute(schema, "sliderHeight", 32);
  const char* ratio = schema->GetAttribute("sliderNotchWidthRatio");
  sliderNotchWidthRatio = ratio ? static_cast<float>(std::atof(ratio)) : 0.75f;
}

// After this, handles 0 to 3 are the title, wnd, tooltip and misc fonts and 0 is current.
void GfxServer::ReadSchemaFonts(XmlNode* schema) {
  for (int32_t i = 0; i < UI_FONT_COUNT; ++i) {
    const char* face = schema->GetAttribute(kUiFontKeys[i].face);
    m_fontFaces[i] = face ? face : kDefaultFace;
    m_fontSizes[i] = IntAttribute(schema, kUiFontKeys[i].size, 12);
    m_fontFlags[i] = FontFlag(schema, kUiFontKeys[i].flag);
    m_fontTypes[i] = IntAttribute(schema, kUiFontKeys[i].type, 0);
  }
  if (!m_fontManager) return;
  // The result is not needed here: system typefaces can still be made without the fonts list, and
  // a font that cannot be made is logged below.
  m_fontManager->Load();
  for (int32_t i = 0; i < UI_FONT_COUNT; ++i) {
    const int32_t handle = RequestFont(*m_fontManager, m_fontFaces[i], m_fontSizes[i], m_fontTypes[i], m_fontFlags[i]);
    if (handle < 0) {
      VOK_LOG(LOG_INFO, CStr("WARNING! GfxServer::SetSchema -- cannot make font ") + m_fontFaces[i]);
      continue;
    }
    // The list fonts were loaded first, so a new font normally arrives at a higher handle and is
    // swapped down: with 6 fonts loaded, a new title font gets 6 and trades places with font 0. If
    // the wnd font is then the same as the title font, the request returns 0 and a copy is placed
    // at 1. Handles already settled below i are not disturbed.
    if (handle != i) m_fontManager->PlaceFontAt(handle, i);
  }
  // SetFont may write a replacement handle back, so it needs a variable and not the enumerator.
  int32_t first = FONT_TITLE;
  SetFont(first);
  const char* face = schema->GetAttribute(kHieroglyphicKeys.face);
  // Requested after the placements, since PlaceFontAt could otherwise move this font away from the
  // stored handle.
  m_hieroglyphicFont = RequestFont(*m_fontManager, CStr(face ? face : kDefaultHieroglyphicFace),
                                   IntAttribute(schema, kHieroglyphicKeys.size, 20),
                                   IntAttribute(schema, kHieroglyphicKeys.type, 0),
                                   FontFlag(schema, kHieroglyphicKeys.flag));
}

void GfxServer::ReadSchemaSounds(XmlNode* schema) {
  if (!vokSoundManager) return;
  const char* value = schema->GetAttribute("soundButton");
  // Only an absent attribute selects the default click. An empty one leaves slot 0 as it is, which
  // on a new server means no sound.
  const CStr name(value ? value : kDefaultClickSound);
  if (name.empty()) return;
  // A server whose skins were released has no slots left; the click is always slot 0.
  if (m_soundIds.empty()) {
    m_soundIds.push_back(-1);
    m_playing.push_back(0);
  }
  m_soundIds[0] = vokSoundManager->AddSound(name, true);
}

// ---- Queries ----

// Indices outside the table draw nothing rather than reading past it.
uint32_t GfxServer::GetColor(uint32_t value) const {
  // Index 2 gives the mouseover colour, 300 gives 0, and 0x90808080 comes back unchanged. A
  // literal colour with zero alpha, such as 0x00FFFFFF, falls in the index range and also gives 0.
  if (value >= kColorIndexLimit) return value;
  return value < static_cast<uint32_t>(kColorCount) ? m_colors[value] : 0u;
}

rend::TexHandle GfxServer::GetTexture(int32_t slot) const {
  if (slot < 0 || slot >= kTextureSlots) return rend::INVALID_HANDLE;
  return m_textures[slot];
}

Font* GfxServer::GetFont(int32_t handle) const {
  return m_fontManager ? m_fontManager->GetFontByIndex(handle) : nullptr;
}

int GfxServer::SetFont(int32_t& handle) {
  // ValidateFont may replace the handle, so the caller has to keep the value it gets back. On
  // failure the current font stays selected.
  if (!m_fontManager || !m_fontManager->ValidateFont(handle)) return 0;
  Font* font = m_fontManager->GetFontByIndex(handle);
  if (!font) return 0;
  m_currentFont = font;
  return 1;
}

int GfxServer::AddFont(const CStr& face, float size, int32_t type, int32_t flag, int32_t charSet) {
  if (!m_fontManager) return 0;
  int32_t handle = m_fontManager->GetFont(face, size, type, flag, charSet);
  if (handle == -1) return 0;
  // The font becomes the current one, but its handle is not returned; callers reach the font
  // through GetCurrentFont.
  return SetFont(handle);
}

// ---- Sounds ----

int GfxServer::PlaySound(int32_t slot) {
  if (!vokSoundManager || slot < 0 || slot >= static_cast<int32_t>(m_soundIds.size())) return 0;
  const int32_t id = m_soundIds[static_cast<size_t>(slot)];
  if (id == -1) return 0;
  int32_t& playing = m_playing[static_cast<size_t>(slot)];
  // Stopping the previous instance first keeps a slot from overlapping itself when it is triggered
  // in quick succession.
  if (playing != 0) vokSoundManager->StopIDSound(playing);
  playing = vokSoundManager->PlaySound1(id, false, true, true);
  return playing != 0 ? 1 : 0;
}
