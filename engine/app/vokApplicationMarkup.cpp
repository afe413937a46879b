// vokApplication's markup text: measuring one line, wrapping into lines and measuring the
// wrapped extent, and the two questions windows ask of a text (does it need the
// hieroglyphic font, which colour does it end in).

#include <string_view>

#include "engine/app/MarkupFonts.h"
#include "engine/app/MarkupText.h"
#include "engine/app/MarkupWrapper.h"
#include "engine/app/vokApplication.h"
#include "engine/ui/GfxServer.h"

namespace {

std::u16string_view View(const CStrW& text) {
  return std::u16string_view(text.c_str(), static_cast<size_t>(text.length()));
}

// A text marked for the hieroglyphic font brings that font in (when forced) and is wrapped
// at any character, since such scripts do not separate words with spaces.
int32_t PrepareHieroglyphic(std::u16string_view text, int32_t mode) {
  if (!markup::HasHieroglyphicMarker(text)) return mode;
  if (markup::HieroglyphicForced()) markup::SelectHieroglyphicFont();
  return mode == markup::WRAP_WORDS ? markup::WRAP_CHARS : mode;
}

}  // namespace

int vokApplication::MeasureText(const CStrW& text, CVector2& size, int32_t font, const CRect* hitBox, int32_t* first,
                                int32_t* last) {
  const std::u16string_view view = View(text);
  if (view.empty()) {
    size = CVector2();
    return 0;
  }
  markup::LineMeasure measure;
  if (!markup::MeasureLine(markup::MeasuringFont(view, font), view, measure, hitBox, first, last)) return 0;
  size = measure.size;
  return measure.count;
}

int vokApplication::WrapMarkupText(std::vector<TextLine>& lines, const CVector2& origin, const CStrW& text,
                                   const DrawContext& ctx, int32_t mode) {
  lines.clear();
  const std::u16string_view view = View(text);
  const bool hieroglyphic = markup::HasHieroglyphicMarker(view);
  mode = PrepareHieroglyphic(view, mode);
  MarkupWrapper(markup::CurrentFont(), origin, ctx.w, mode, hieroglyphic).Wrap(view, lines);
  return 1;
}

int vokApplication::MeasureWrappedText(const CStrW& text, CVector2& size, float width, int32_t mode) {
  const std::u16string_view view = View(text);
  mode = PrepareHieroglyphic(view, mode);
  if (mode == markup::WRAP_NONE) {
    MeasureText(text, size, -1, nullptr, nullptr, nullptr);
    return 1;
  }
  const Font* font = markup::CurrentFont();
  if (font) size = MarkupWrapper::MeasureWrapped(font, view, width, mode);
  return 1;
}

bool vokApplication::NeedsHieroglyphicFont(const CStrW& text) const {
  return markup::HasHieroglyphicMarker(View(text));
}

uint32_t vokApplication::GetLastColorCode(const CStrW& text) const { return markup::LastColourCode(View(text)); }
