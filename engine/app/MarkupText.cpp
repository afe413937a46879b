/*
 * Walks markup text in steps, each a glyph, a colour code, an escape or a skipped character, to
 * measure lines or to find the colour in force. MeasureStep and DrawStep share CommonStep and
 * differ only in how they read a colour code cut short by the end of the text. A walk made of
 * steps carries an escaped flag, true just after an ESCAPE step, and advances by the step's
 * length. Widths add up in the font's pixels; line measures divide them by pixels per unit, while
 * CountedWidth returns the plain sum.
 */
#include "engine/app/MarkupText.h"

#include <algorithm>
#include <cstdio>

#include "engine/ui/Font.h"

namespace markup {

namespace {

constexpr char16_t kFirstPrintable = 32;

int HexValue(char16_t ch) {
  if (ch >= u'0' && ch <= u'9') return ch - u'0';
  if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
  if (ch >= u'A' && ch <= u'F') return ch - u'A' + 10;
  return -1;
}

// A "#" before an ordinary character, or at the end of the text, is no escape and counts as a
// glyph itself.
bool StartsEscape(std::u16string_view text, std::size_t i) {
  return text[i] == u'#' && i + 1 < text.size() && IsEscapable(text[i + 1]);
}

// The rules both readings share; colour codes are left to the caller.
Step CommonStep(std::u16string_view text, std::size_t i, bool escaped) {
  const char16_t ch = text[i];
  if (ch < kFirstPrintable) return Step{Piece::SKIP, 1};
  // Tested before the marks, so that "##" reads as one escape and one visible "#".
  if (escaped) return Step{Piece::GLYPH, 1};
  if (StartsEscape(text, i)) return Step{Piece::ESCAPE, 1};
  if (ch == u'|' || ch == u'$') return Step{Piece::SKIP, 1};
  return Step{Piece::GLYPH, 1};
}

float PixelsPerUnit(const Font& font) { return font.GetPixelsPerUnit(); }

// Measures divide by pixels per unit, so a font reporting zero is refused like a null one.
bool Usable(const Font* font) { return font && PixelsPerUnit(*font) > 0.0f; }

// Reads the step at i into tally.
Step Take(const Font& font, std::u16string_view text, std::size_t i, LineMeter::Tally& tally) {
  const Step step = MeasureStep(text, i, tally.escaped);
  tally.escaped = step.piece == Piece::ESCAPE;
  if (step.piece == Piece::GLYPH) {
    tally.width += font.GetCharWidth(text[i]);
    tally.height = std::max(tally.height, font.GetGlyphSize(text[i]).y);
    ++tally.count;
  }
  return step;
}

// Whether the step taken at i stays what it is whatever text follows: a colour code cut short
// by the end takes more digits, an unescaped "#" at the end escapes a "|@#$" after it.
bool Settled(std::u16string_view text, std::size_t i, const Step& step, bool escapedBefore) {
  if (step.piece == Piece::COLOUR) return step.length == kColourDigits + 1;
  return escapedBefore || text[i] != u'#' || i + 1 < text.size();
}

LineMeasure Result(const Font& font, const LineMeter::Tally& tally) {
  const float perUnit = PixelsPerUnit(font);
  float height = tally.height;
  // A line of nothing but codes still gets the height of an "A", so it does not collapse.
  if (tally.count == 0) height = std::max(height, font.GetGlyphSize(u'A').y);
  LineMeasure measure;
  measure.size = CVector2(tally.width / perUnit, height / perUnit);
  measure.count = tally.count;
  return measure;
}

}  // namespace

bool IsEscapable(char16_t ch) { return ch == u'|' || ch == u'@' || ch == u'#' || ch == u'$'; }

Step MeasureStep(std::u16string_view text, std::size_t i, bool escaped) {
  // A code cut short takes all that is left: a final "@ff" is one step of three characters and
  // adds no width.
  if (!escaped && text[i] == u'@') return Step{Piece::COLOUR, std::min(kColourDigits + 1, text.size() - i)};
  return CommonStep(text, i, escaped);
}

Step DrawStep(std::u16string_view text, std::size_t i, bool escaped) {
  // The whole code must be there; otherwise a final "@ff" is drawn as three glyphs. The digits
  // themselves are not checked here.
  if (!escaped && text[i] == u'@' && text.size() - i > kColourDigits) return Step{Piece::COLOUR, kColourDigits + 1};
  return CommonStep(text, i, escaped);
}

bool HasHieroglyphicMarker(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'$' && (i == 0 || text[i - 1] != u'#')) return true;
  }
  return false;
}

// Takes the index of the "@". Reading stops at the first character that is no hex digit, without
// padding: "@12zz" gives 0x12.
uint32_t ParseColourCode(std::u16string_view text, std::size_t at) {
  uint32_t value = 0;
  for (std::size_t i = at + 1; i < text.size() && i <= at + kColourDigits; ++i) {
    const int digit = HexValue(text[i]);
    if (digit < 0) break;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return value;
}

uint32_t LastColourCode(std::u16string_view text) {
  uint32_t colour = 0;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size();) {
    const Step step = DrawStep(text, i, escaped);
    if (step.piece == Piece::COLOUR) colour = ParseColourCode(text, i);
    escaped = step.piece == Piece::ESCAPE;
    i += step.length;
  }
  return colour;
}

// A code counts as soon as its "@" lies before end, even if end falls among its digits. Without
// any code the colour passed in comes back.
uint32_t ColourAt(std::u16string_view text, std::size_t end, uint32_t colour) {
  bool escaped = false;
  for (std::size_t i = 0; i < text.size() && i < end;) {
    const Step step = DrawStep(text, i, escaped);
    if (step.piece == Piece::COLOUR) colour = ParseColourCode(text, i);
    escaped = step.piece == Piece::ESCAPE;
    i += step.length;
  }
  return colour;
}

std::u16string ColourPrefix(uint32_t colour) {
  char digits[kColourDigits + 1];
  // The format writes eight digits for a 32-bit value, so kColourDigits has to be eight for the
  // buffer and the loop to fit.
  std::snprintf(digits, sizeof(digits), "%08x", colour);
  std::u16string prefix(1, u'@');
  for (std::size_t i = 0; i < kColourDigits; ++i) prefix.push_back(static_cast<char16_t>(digits[i]));
  return prefix;
}

bool MeasureLine(const Font* font, std::u16string_view text, LineMeasure& out, const CRect* hitBox, int32_t* first,
                 int32_t* last) {
  // Comes before the font test, so an empty text measures as zero even without a font.
  if (text.empty()) {
    out = LineMeasure{};
    return true;
  }
  if (!Usable(font)) return false;
  const float perUnit = PixelsPerUnit(*font);
  LineMeter::Tally tally;
  for (std::size_t i = 0; i < text.size();) {
    // The first step starting right of the box ends the walk, so out then covers only the text
    // before it. If the text ends sooner, last is left untouched.
    if (hitBox && last && tally.width / perUnit > hitBox->x + hitBox->w) {
      *last = static_cast<int32_t>(i);
      break;
    }
    // Overwritten until a step starts inside the box. With glyphs 10 wide and a box from 25 to 45,
    // first becomes 2 (start 20) and last 5 (start 50).
    if (hitBox && first && tally.width / perUnit < hitBox->x) *first = static_cast<int32_t>(i);
    i += Take(*font, text, i, tally).length;
  }
  out = Result(*font, tally);
  return true;
}

// Resumes behind the part settled by earlier calls, so a growing line is not measured from its
// start each time. The text must still begin with that settled part; call Reset before measuring a
// different one.
bool LineMeter::Measure(std::u16string_view text, LineMeasure& out) {
  if (text.empty()) {
    out = LineMeasure{};
    return true;
  }
  if (!Usable(m_font)) return false;
  Tally tally = m_settled;
  bool settling = true;
  for (std::size_t i = m_settledEnd; i < text.size();) {
    const bool escapedBefore = tally.escaped;
    const Step step = Take(*m_font, text, i, tally);
    // After one unsettled step nothing later is stored, since the tally already includes it. "ab#"
    // settles only "ab"; when "|" is added, the "#" is read again, now as an escape.
    settling = settling && Settled(text, i, step, escapedBefore);
    i += step.length;
    if (settling) {
      m_settled = tally;
      m_settledEnd = i;
    }
  }
  out = Result(*m_font, tally);
  return true;
}

void LineMeter::Reset() {
  m_settledEnd = 0;
  m_settled = Tally{};
}

// The character at index through is included, so -1 gives 0.
float CountedWidth(const Font& font, std::u16string_view text, int32_t through) {
  float width = 0.0f;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size() && static_cast<int64_t>(i) <= through;) {
    const Step step = MeasureStep(text, i, escaped);
    escaped = step.piece == Piece::ESCAPE;
    if (step.piece == Piece::GLYPH) width += font.GetCharWidth(text[i]);
    i += step.length;
  }
  return width;
}

// Matches the height MeasureLine gives a text without glyphs, whereas an empty text measures as
// zero there.
float EmptyLineHeight(const Font* font) {
  if (!Usable(font)) return 0.0f;
  return font->GetGlyphSize(u'A').y / PixelsPerUnit(*font);
}

}  // namespace markup
