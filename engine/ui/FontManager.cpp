/*
 * Resolves font requests to handles, reusing a font of the wanted pixel height where the list has
 * one. GetFont turns a request into a key and asks FindFont for an exact match; failing that, it
 * builds a GDI font or lets FindFont scale the nearest list font, and AddFont appends the result.
 * Pixel height depends on the viewport, so ValidateFont requests a font again when its height no
 * longer fits its size. LoadFontList has to run before list fonts are requested, because GetFont
 * can only match or rescale what the list already holds.
 */
#include "engine/ui/FontManager.h"

#include <utility>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "engine/app/Codepage.h"
#include "engine/ui/Font.h"
#include "engine/ui/TCharDictionary.h"

namespace {

// Handles beyond this are refused: placing a font there would append that many copies.
constexpr int32_t kMaxFontHandle = 4096;

}  // namespace

FontManager::FontManager(IRenderer* renderer) : m_renderer(renderer) {}

FontManager::~FontManager() = default;

std::unique_ptr<Font> FontManager::NewFont() const { return std::make_unique<Font>(m_renderer); }

float FontManager::HeightForSize(float size) const { return Font::PixelHeight(m_renderer, size); }

int32_t FontManager::AddFont(std::unique_ptr<Font> font) {
  m_fonts.push_back(std::move(font));
  return GetFontCount() - 1;
}

// The list keeps ownership. The pointer stays valid while the list grows or PlaceFontAt swaps
// entries, because the vector moves the owning pointers and not the fonts.
Font* FontManager::GetFontByIndex(int32_t handle) const {
  if (handle < 0 || handle >= GetFontCount()) return nullptr;
  return m_fonts[static_cast<size_t>(handle)].get();
}

bool FontManager::Load() {
  const CStr dictionaryPath = g_Kernel->GetEngineCfg().m_pathToCharDictionary.GetText();
  const bool dictionaryLoaded = GetCharDictionary().Load(dictionaryPath);
  if (!dictionaryLoaded) {
    VOK_LOG(LOG_INFO, CStr("FontManager: cannot load char dictionary from file ") + dictionaryPath +
                          "; use default ascii instead");
  }
  // The list is loaded even when the dictionary failed; the failure only shows in the result.
  const bool listLoaded = LoadFontList();
  return dictionaryLoaded && listLoaded;
}

bool FontManager::LoadFontList() {
  const CStr path = g_Kernel->GetEngineCfg().m_pathToFonts.GetText();
  CStr error;
  ref_ptr<XmlDocument> document = ReadXmlFile(path.c_str(), &error);
  if (!document) {
    VOK_LOG(LOG_INFO, CStr("cannot load ") + path + " err: " + error);
    return false;
  }
  ref_ptr<XmlNode> item = document->CreateNode(XML_NONE, nullptr);
  if (!item || !document->FirstChild(item.get(), "Fonts")) {
    VOK_LOG(LOG_INFO, "FontManager: error while loading fonts");
    return false;
  }
  bool allLoaded = true;
  for (bool found = item->FirstChild(item.get(), "Item"); found; found = item->NextSibling(item.get(), "Item")) {
    // An item that fails takes no handle, so later ones move down: if the second of three fails in
    // an empty list, the third gets handle 1.
    std::unique_ptr<Font> font = NewFont();
    if (font->CreateFromXml(item.get())) {
      AddFont(std::move(font));
    } else {
      allLoaded = false;
    }
  }
  VOK_LOG(LOG_INFO, allLoaded ? "FontManager: fonts are loaded successfully" : "FontManager: error while loading fonts");
  return allLoaded;
}

int32_t FontManager::GetFont(const CStr& name, float size, int32_t mode, int32_t styleOrFallback, int32_t charSet) {
  // Written as a negation so that a NaN size is refused too.
  if (name.empty() || !(size > 0.0f)) return -1;
  // The key for a GDI font is made from name, style and character set, so one typeface can be in
  // the list in several variants; a list font is looked up by its plain name.
  const CStr key = mode == 0 ? Font::MakeGdiKey(name, styleOrFallback, charSet) : name;
  const int32_t exact = FindFont(key, size, true, true);
  if (exact >= 0) return exact;
  if (mode == 0) {
    std::unique_ptr<Font> font = NewFont();
    if (!font->CreateFromGdi(name, size, styleOrFallback, charSet)) return -1;
    return AddFont(std::move(font));
  }
  if (styleOrFallback == 0) return -1;
  const int32_t sameName = FindFont(name, size, true, false);
  if (sameName >= 0 || styleOrFallback == 1) return sameName;
  return FindFont(name, size, false, false);
}

namespace {

// Whether a font of height candidate serves target better than the best so far: fonts above
// the target win over those below it; above it the smallest wins, below it the largest; on
// a tie the earlier font stays.
bool ServesBetter(float candidate, float best, float target) {
  // With a target of 20, 30 replaces 18 because it lies above, 24 replaces 30 because 4 is less
  // than 10, and a later 19 loses to 24.
  if (candidate > target) return best < target || (best > target && candidate - target < best - target);
  if (candidate < target) return best < target && target - candidate < target - best;
  return false;
}

}  // namespace

int32_t FontManager::FindFont(const CStr& key, float size, bool sameKey, bool exactOnly) {
  if (key.empty() || !(size > 0.0f)) return -1;
  const float target = HeightForSize(size);
  Font* best = nullptr;
  bool sizeSeen = false;
  for (int32_t handle = 0; handle < GetFontCount(); ++handle) {
    Font* font = m_fonts[static_cast<size_t>(handle)].get();
    if (!font) continue;
    if (sameKey && !(font->GetKey() == key)) continue;
    if (font->GetHeight() == target) {
      // Height decides the match, so the font may have been made for another size. It takes on the
      // requested one, from which ValidateFont later recomputes the height; earlier holders of the
      // handle see the new size as well.
      font->SetSize(size);
      return handle;
    }
    if (exactOnly) continue;
    // Once a font of the requested size has been seen, only fonts of that size compete.
    if (!sizeSeen && font->GetSize() == size) {
      // This displaces a better-fitting font of another size found earlier in the list.
      sizeSeen = true;
      best = font;
      continue;
    }
    if (sizeSeen && font->GetSize() != size) continue;
    if (!best || ServesBetter(font->GetHeight(), best->GetHeight(), target)) best = font;
  }
  if (!best) return -1;
  std::unique_ptr<Font> copy = NewFont();
  if (!copy->CreateScaled(best, size)) return -1;
  return AddFont(std::move(copy));
}

bool FontManager::ValidateFont(int32_t& handle) {
  Font* font = GetFontByIndex(handle);
  if (!font) return false;
  if (HeightForSize(font->GetSize()) == font->GetHeight()) return true;
  const int32_t kind = font->GetKind();
  const int32_t styleOrFallback = kind == Font::KIND_LIST ? 1 : font->GetFlags();
  // GetFont builds the key itself, so it gets the name and not the stored key. The old font stays
  // in the list, and on failure the caller's handle is left unchanged.
  const int32_t found = GetFont(font->GetName(), font->GetSize(), kind, styleOrFallback,
                                static_cast<int32_t>(GetEngineCodepage()));
  if (found < 0) return false;
  handle = found;
  return true;
}

void FontManager::PlaceFontAt(int32_t from, int32_t to) {
  if (from < 0 || from >= GetFontCount() || from == to || to < 0) return;
  if (to < from) {
    std::swap(m_fonts[static_cast<size_t>(from)], m_fonts[static_cast<size_t>(to)]);
    return;
  }
  if (to > kMaxFontHandle) {
    VOK_LOGF(LOG_INFO, "FontManager: font handle %d is out of range", to);
    return;
  }
  // Runs at least once, so the font at from keeps its place and to receives a copy. With 3 fonts,
  // moving 0 to 5 appends handles 3, 4 and 5. With 6 fonts, moving 1 to 3 appends one copy at 6
  // and swaps it with 3, so the old font 3 ends up at 6.
  do {
    const Font* source = m_fonts[static_cast<size_t>(from)].get();
    std::unique_ptr<Font> copy = NewFont();
    // The copy takes its place in the list even when it fails, so the handles count on.
    copy->CreateScaled(source, source ? source->GetSize() : 0.0f);
    AddFont(std::move(copy));
  } while (GetFontCount() <= to);
  std::swap(m_fonts.back(), m_fonts[static_cast<size_t>(to)]);
}
