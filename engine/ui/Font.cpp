/*
 * Builds fonts from the fonts list or by scaling another font, and answers metric queries for any
 * font from its glyph tables. The XML path loads the pages first, then the abc widths, then the
 * texture coordinates, whose page numbers are checked against the loaded pages. Both number lists
 * are matched to characters purely by position in the character dictionary. Each handle in m_pages
 * stands for one texture reference held by this font, which ReleaseGlyphs gives back.
 */
#include "engine/ui/Font.h"

#include <cmath>

#include "Server/param/ListText.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "engine/app/vokApplication.h"
#include "engine/ui/TCharDictionary.h"

namespace {

// Font textures are loaded with this AddTexture flag.
constexpr unsigned int kListTextureFlags = 4;
constexpr unsigned int kLinearFilter = 2;
constexpr int32_t kAbcStride = 3;
constexpr int32_t kTcsStrideV1 = 4;
// The page number comes first, followed by the same four coordinates as in the shorter group.
constexpr int32_t kTcsStrideV2 = 5;

CStr FormatHeight(float height) { return CStr::format_("%.3f", static_cast<double>(height)); }

CStr Attribute(const XmlNode* item, const char* name) {
  const char* value = item->GetAttribute(name);
  return CStr(value ? value : "");
}

}  // namespace

Font::Font(IRenderer* renderer) : m_renderer(renderer) {}

Font::~Font() { ReleaseGlyphs(); }

IRenderer* Font::ResolveRenderer(IRenderer* renderer) {
  if (renderer) return renderer;
  vokApplication* application = GetApplication();
  return application ? application->GetRenderer() : nullptr;
}

float Font::PixelHeight(IRenderer* renderer, float size) {
  renderer = ResolveRenderer(renderer);
  if (!renderer) return 0.0f;
  // On a viewport 1280 pixels wide, size 16 becomes a height of 20 pixels.
  return static_cast<float>(renderer->GetViewport().Width) * size / 1024.0f;
}

CStr Font::MakeGdiKey(const CStr& faceName, int32_t flags, int32_t charSet) {
  return faceName + "_" + CStr(flags) + "_" + CStr(charSet);
}

void Font::ReleaseGlyphs() {
  // The renderer is looked up at this moment and may be null; the handles are then dropped without
  // a release call.
  IRenderer* renderer = GetRenderer();
  for (rend::TexHandle& page : m_pages) {
    if (page >= 0 && renderer) renderer->ReleaseTexture(page);
  }
  m_pages.clear();
  m_texCoords.clear();
  m_abc.clear();
}

CStr Font::LogPrefix() const { return CStr("Font ") + m_name + "_" + FormatHeight(m_height); }

// Returns false so that a loader can clean up, log and fail in a single return statement.
bool Font::FailXml(const CStr& reason) {
  ReleaseGlyphs();
  VOK_LOG(LOG_INFO, LogPrefix() + ": fail to create from xml - " + reason);
  return false;
}

bool Font::CreateFromXml(const XmlNode* item) {
  if (!item || item->IsNull()) {
    VOK_LOG(LOG_INFO, "Font unknown: fail to create from xml - invalid node");
    return false;
  }
  // A font may be loaded again, so its old pages go back first; from here on a failure leaves it
  // without glyphs.
  ReleaseGlyphs();
  m_name = Attribute(item, "name");
  if (m_name.empty()) {
    VOK_LOG(LOG_INFO, "Font unknown: fail to create from xml - name was not specified");
    return false;
  }
  m_key = m_name;
  // Without a height attribute the present m_height stands; in a new font that is 0, which the
  // next check refuses.
  if (item->GetAttribute("height")) m_height = TextToFloat(item->GetAttribute("height"));
  // The negated comparison also refuses NaN; infinity would pass it and is caught by isfinite.
  if (!(m_height > 0.0f) || !std::isfinite(m_height)) {
    VOK_LOG(LOG_INFO, CStr("Font ") + m_name + ": fail to create from xml - height is not valid");
    return false;
  }
  if (!LoadXmlPages(Attribute(item, "file"))) return false;
  const int32_t dictLength = GetCharDictionary().GetChars().length();
  if (!ReadXmlAbc(Attribute(item, "abc"), dictLength)) return false;
  const char* versionText = item->GetAttribute("version");
  const float version = versionText ? TextToFloat(versionText) : 1.0f;
  if (!ReadXmlTcs(Attribute(item, "tcs"), version, dictLength)) return false;
  // Size starts out equal to the pixel height, so GetPixelsPerUnit gives 1 until SetSize stores
  // another size.
  m_size = m_height;
  m_kind = KIND_LIST;
  m_scale = 1.0f;
  VOK_LOG(LOG_INFO, CStr("Font ") + m_name + "_" + FormatHeight(m_height) + " was loaded successfully");
  return true;
}

bool Font::LoadXmlPages(const CStr& files) {
  std::vector<CStr> names;
  ParseNameList(files, names);
  if (names.empty()) return FailXml("texture files were not specified");
  IRenderer* renderer = GetRenderer();
  for (const CStr& name : names) {
    const rend::TexHandle page = renderer ? renderer->AddTexture(name, kListTextureFlags) : rend::INVALID_HANDLE;
    // A null renderer ends here too, which is why it can be used unchecked below. Pages pushed in
    // earlier rounds are released by FailXml.
    if (page < 0) return FailXml("invalid texture");
    m_pages.push_back(page);
    renderer->SetTextureParameter(page, rend::TP_FILTER, kLinearFilter);
  }
  return true;
}

bool Font::ReadXmlAbc(const CStr& text, int32_t dictLength) {
  std::vector<float> numbers;
  ParseFloatList(text, numbers);
  // Twelve numbers describe the dictionary's first four characters; thirteen are refused. A list
  // shorter than the dictionary is accepted, and the remaining characters simply have no record.
  const size_t count = numbers.size() / kAbcStride;
  if (numbers.size() % kAbcStride != 0 || count > static_cast<size_t>(dictLength)) return FailXml("invalid abc field");
  const CStrW& chars = GetCharDictionary().GetChars();
  for (size_t i = 0; i < count; ++i) {
    const float* group = &numbers[i * kAbcStride];
    // A character listed twice keeps the record of its first position.
    m_abc.Add(chars[static_cast<int>(i)], GlyphAbc{group[0], group[1], group[2]});
  }
  return true;
}

bool Font::ReadXmlTcs(const CStr& text, float version, int32_t dictLength) {
  std::vector<float> numbers;
  ParseFloatList(text, numbers);
  // Version 1.0 reads groups of four, all on page 0; anything above it, such as 1.5, reads groups
  // of five.
  const size_t stride = version > 1.0f ? kTcsStrideV2 : kTcsStrideV1;
  const size_t count = numbers.size() / stride;
  if (numbers.size() % stride != 0 || count > static_cast<size_t>(dictLength)) return FailXml("invalid tcs field");
  const CStrW& chars = GetCharDictionary().GetChars();
  std::vector<GlyphTexCoords> groups;
  for (size_t i = 0; i < count; ++i) {
    const float* group = &numbers[i * stride];
    GlyphTexCoords coords;
    coords.page = 0;
    if (stride == kTcsStrideV2) {
      // Truncated toward zero: anything above -1 and below the page count names a page.
      if (!(group[0] > -1.0f && group[0] < static_cast<float>(m_pages.size()))) {
        return FailXml("invalid texture id in tcs field");
      }
      coords.page = static_cast<int32_t>(group[0]);
      // Steps over the page number, so the coordinates sit at index 0 to 3 in both layouts.
      ++group;
    }
    coords.left = group[0];
    coords.top = group[1];
    coords.right = group[2];
    coords.bottom = group[3];
    m_texCoords.Add(chars[static_cast<int>(i)], coords);
  }
  return true;
}

bool Font::CreateScaled(const Font* source, float size) {
  if (!source || !(size > 0.0f) || source->m_name.empty() || source->m_key.empty() || !(source->m_size > 0.0f)) {
    return false;
  }
  // A source without a height would scale every metric by infinity.
  if (!(source->m_height > 0.0f)) return false;
  // The source must be another font: given itself, this font would drop its pages and tables
  // before they are copied below.
  ReleaseGlyphs();
  m_name = source->m_name;
  m_key = source->m_key;
  m_size = size;
  m_height = HeightForSize(size);
  // From a source 20 pixels high to a copy of 30 the ratio is 1.5, and the glyph widths grow by
  // half.
  const float ratio = m_height / source->m_height;
  // The scale is relative to the texture's own pixels, so it multiplies through copies of copies:
  // 1.5 and then 2 give 3.
  m_scale = ratio * source->m_scale;
  IRenderer* renderer = GetRenderer();
  m_pages = source->m_pages;
  for (const rend::TexHandle& page : m_pages) {
    // Both fonts release their pages independently, so the copy needs a reference of its own;
    // without it, destroying one font could take the textures from the other.
    if (page >= 0 && renderer) renderer->ReferenceTexture(page);
  }
  // Texture coordinates are fractions of the page and stay valid at any size; only the pixel
  // widths below need scaling.
  m_texCoords = source->m_texCoords;
  m_abc = source->m_abc;
  m_abc.ForEach([ratio](char16_t, GlyphAbc& abc) {
    abc.a *= ratio;
    abc.b *= ratio;
    abc.c *= ratio;
  });
  m_kind = KIND_LIST;
  m_flags = 0;
  return true;
}

float Font::GetCharWidth(char16_t ch) const {
  const GlyphAbc abc = GetAbc(ch);
  return abc.a + abc.b + abc.c;
}

GlyphAbc Font::GetAbc(char16_t ch) const {
  const GlyphAbc* found = m_abc.Find(ch);
  // A character without a record gets zero metrics, so GetCharWidth gives 0 for it.
  return found ? *found : GlyphAbc{};
}

GlyphTexCoords Font::GetGlyphTexCoords(char16_t ch) const {
  const GlyphTexCoords* found = m_texCoords.Find(ch);
  return found ? *found : GlyphTexCoords{};
}

CVector2 Font::GetTextureSize() const {
  IRenderer* renderer = GetRenderer();
  if (m_pages.empty() || !renderer) return CVector2();
  int width = 0;
  int height = 0;
  renderer->GetDims(m_pages[0], width, height);
  return CVector2(static_cast<float>(width), static_cast<float>(height));
}

CVector2 Font::GetGlyphSize(char16_t ch) const {
  const GlyphTexCoords* found = m_texCoords.Find(ch);
  if (!found) return CVector2();
  const GlyphTexCoords& coords = *found;
  const CVector2 page = GetTextureSize();
  // A cell from 0.25 to 0.3125 on a page 256 pixels wide covers 16 texels; at scale 1.5 it is 24
  // pixels wide.
  return CVector2((coords.right - coords.left) * page.x * m_scale, (coords.bottom - coords.top) * page.y * m_scale);
}

// A font not yet created has size 0 and gets 0 here instead of a division by zero.
float Font::GetPixelsPerUnit() const { return m_size != 0.0f ? m_height / m_size : 0.0f; }
