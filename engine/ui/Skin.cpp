#include "engine/ui/Skin.h"

#include <algorithm>

#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "engine/app/vokApplication.h"

namespace {

// Texture address modes as the renderer takes them.
constexpr unsigned int kWrap = 1;
constexpr unsigned int kClamp = 3;

const char* const kFrameAttributes[SkinFrame::PIECE_COUNT] = {"bar_l",     "bar_t",     "bar_r",     "bar_b",
                                                              "corner_tl", "corner_tr", "corner_bl", "corner_br"};
const char* const kScrollAttributes[SkinScroll::PIECE_COUNT] = {"scrollBody",     "scrollThumb", "scrollDownUp",
                                                                "scrollDownDown", "scrollUpUp",  "scrollUpDown"};
const char* const kPaneFrames[SKIN_VARIANT_COUNT] = {"frameOut", "frameDown", "frameOver", "frameDisable"};
const char* const kPaneBackgrounds[SKIN_VARIANT_COUNT] = {"bgOut", "bgDown", "bgOver", "bgDisable"};

// The record's name, or false when the item has none (or an empty one).
bool ReadName(XmlNode* item, CStr& name) { return GetXmlAttribute(name, item, "name") && !name.empty(); }

// The named texture with its address modes; -1 for an absent or empty attribute or a
// texture that does not load (the renderer logs that).
rend::TexHandle LoadTexture(XmlNode* item, const char* attribute, unsigned int addressU, unsigned int addressV) {
  CStr file;
  if (!GetXmlAttribute(file, item, attribute) || file.empty()) return -1;
  IRenderer* renderer = SkinRenderer();
  if (!renderer) return -1;
  const rend::TexHandle texture = renderer->AddTexture(file, 0);
  if (texture < 0) return -1;
  renderer->SetTextureParameter(texture, rend::TP_ADDRESS_U, addressU);
  renderer->SetTextureParameter(texture, rend::TP_ADDRESS_V, addressV);
  return texture;
}

void ReleaseTexture(rend::TexHandle& texture) {
  IRenderer* renderer = SkinRenderer();
  if (renderer && texture >= 0) renderer->ReleaseTexture(texture);
  texture = -1;
}

int ReadInt(XmlNode* item, const char* attribute, int32_t fallback) {
  int value = fallback;
  ReadXmlIntAttr(&value, item, attribute);
  return value;
}

// The last record of the list that carries the name named by the attribute.
template <typename Record>
Record* FindLast(XmlNode* item, const char* attribute, const std::vector<std::unique_ptr<Record>>& list) {
  CStr wanted;
  if (!GetXmlAttribute(wanted, item, attribute)) return nullptr;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if ((*it)->name == wanted) return it->get();
  }
  return nullptr;
}

bool IsVariant(int32_t variant) { return variant >= 0 && variant < SKIN_VARIANT_COUNT; }

}  // namespace

IRenderer* SkinRenderer() {
  vokApplication* application = GetApplication();
  return application ? application->GetRenderer() : nullptr;
}

int SkinFrame::Read(XmlNode* item) {
  if (!ReadName(item, name)) return 0;
  // Negative sizes would draw the bars outside the rectangle; they count as 0.
  barWidth = std::max(0, ReadInt(item, "barWidth", 0));
  cornerSize = std::max(0, ReadInt(item, "cornerSize", 0));
  barRepeat = ReadInt(item, "barRepeat", 0);
  // Bars are clamped across and wrapped along their length when they repeat; the side bars
  // run along V, the top and bottom bars along U.
  const unsigned int along = barRepeat ? kWrap : kClamp;
  for (int32_t piece = 0; piece < PIECE_COUNT; ++piece) {
    unsigned int addressU = kClamp;
    unsigned int addressV = kClamp;
    if (piece == BAR_L || piece == BAR_R) addressV = along;
    if (piece == BAR_T || piece == BAR_B) addressU = along;
    textures[piece] = LoadTexture(item, kFrameAttributes[piece], addressU, addressV);
  }
  return 1;
}

void SkinFrame::Release() {
  for (rend::TexHandle& texture : textures) ReleaseTexture(texture);
  name = CStr();
}

int SkinBackground::Read(XmlNode* item) {
  if (!ReadName(item, name)) return 0;
  bgRepeatU = ReadInt(item, "bgRepeatU", 0);
  bgRepeatV = ReadInt(item, "bgRepeatV", 0);
  texture = LoadTexture(item, "file", bgRepeatU ? kWrap : kClamp, bgRepeatV ? kWrap : kClamp);
  return 1;
}

void SkinBackground::Release() {
  ReleaseTexture(texture);
  name = CStr();
}

int SkinPane::Read(XmlNode* item, const std::vector<std::unique_ptr<SkinBackground>>& backgroundList,
                   const std::vector<std::unique_ptr<SkinFrame>>& frameList) {
  if (!ReadName(item, name)) return 0;
  for (int32_t variant = 0; variant < SKIN_VARIANT_COUNT; ++variant) {
    frames[variant] = FindLast(item, kPaneFrames[variant], frameList);
    backgrounds[variant] = FindLast(item, kPaneBackgrounds[variant], backgroundList);
  }
  return 1;
}

const SkinFrame* SkinPane::FrameFor(int32_t variant) const {
  if (IsVariant(variant) && frames[variant]) return frames[variant];
  return frames[SKIN_OUT];
}

const SkinBackground* SkinPane::BackgroundFor(int32_t variant) const {
  if (IsVariant(variant) && backgrounds[variant] && backgrounds[variant]->texture >= 0) return backgrounds[variant];
  const SkinBackground* normal = backgrounds[SKIN_OUT];
  return normal && normal->texture >= 0 ? normal : nullptr;
}

int SkinScroll::Read(XmlNode* item) {
  if (!ReadName(item, name)) return 0;
  barWidth = ReadInt(item, "scrollBarWidth", 20);
  thumbHeight = ReadInt(item, "scrollThumbHeight", 30);
  for (int32_t piece = 0; piece < PIECE_COUNT; ++piece) {
    // The track tiles along its length (V); everything else is drawn once.
    const unsigned int addressV = piece == BODY ? kWrap : kClamp;
    textures[piece] = LoadTexture(item, kScrollAttributes[piece], kClamp, addressV);
  }
  return 1;
}

void SkinScroll::Release() {
  for (rend::TexHandle& texture : textures) ReleaseTexture(texture);
  name = CStr();
}
