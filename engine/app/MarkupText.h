#pragma once
// The rules of markup text, shared by measuring, wrapping and drawing:
// - "@" and 8 hexadecimal digits is a colour code (ARGB) for the glyphs that follow;
// - "|" is a forced line break and "$" marks a text for the hieroglyphic font; neither is
//   drawn nor measured;
// - "#" before one of "|@#$" escapes it into an ordinary glyph;
// - characters below 32 are never drawn nor measured.
// Measuring takes every "@" for a 9-character code; drawing only an "@" with at least 8
// characters after it, and draws a shorter one as glyphs.
//
// Widths of a Font are pixels; measures handed out are UI units (pixels divided by the
// font's pixels per unit).

#include <cstdint>
#include <string>
#include <string_view>

#include "core/CRect.h"
#include "core/CVector.h"

class Font;

namespace markup {

constexpr uint32_t kDefaultColour = 0xFFFFFFFFu;
// Characters of a colour code after its "@".
constexpr std::size_t kColourDigits = 8;

enum WrapMode : int32_t { WRAP_NONE = 0, WRAP_CHARS = 1, WRAP_WORDS = 2 };

// What one position of a text is.
enum class Piece { GLYPH, SKIP, ESCAPE, COLOUR };

// How measuring or drawing reads the character at i, with escaped telling whether the
// character before it was an escaping "#". A COLOUR piece covers the "@" and its digits.
struct Step {
  Piece piece = Piece::SKIP;
  std::size_t length = 1;
};
Step MeasureStep(std::u16string_view text, std::size_t i, bool escaped);
Step DrawStep(std::u16string_view text, std::size_t i, bool escaped);

bool IsEscapable(char16_t ch);
// An unescaped "$": the first character, or one whose predecessor is not "#".
bool HasHieroglyphicMarker(std::u16string_view text);
// The colour of the code whose "@" stands at at: the leading hexadecimal digits among the 8
// characters after it (0 when there are none).
uint32_t ParseColourCode(std::u16string_view text, std::size_t at);
// The last colour code that drawing would apply; 0 when there is none.
uint32_t LastColourCode(std::u16string_view text);
// The colour in force at index end of text for drawing that starts in colour.
uint32_t ColourAt(std::u16string_view text, std::size_t end, uint32_t colour);
// "@" and exactly 8 lowercase digits, so the code never swallows a character of the text.
std::u16string ColourPrefix(uint32_t colour);

// One measure of a single line of markup.
struct LineMeasure {
  CVector2 size;
  int32_t count = 0;
};

// Measures text with font; false (nothing measured) without a usable font. With hitBox, first
// becomes the last index whose pen position lies left of the box and last the first index
// whose pen position lies beyond its right edge (the walk stops there).
bool MeasureLine(const Font* font, std::u16string_view text, LineMeasure& out, const CRect* hitBox = nullptr,
                 int32_t* first = nullptr, int32_t* last = nullptr);
// Measures a line that only grows at its end, as wrapping builds one word by word, so that
// each measure costs the added text instead of the whole line. A step that reads past the
// end of the line so far (a "#" that the next character may turn into an escape, a colour
// code still short of its digits) is walked again once text follows it. Every measure equals
// MeasureLine's of the same text.
class LineMeter {
 public:
  explicit LineMeter(const Font* font) : m_font(font) {}

  // Measures text, which must start with the text measured since the last Reset; false
  // (nothing measured) without a usable font.
  bool Measure(std::u16string_view text, LineMeasure& out);
  // The next text starts a new line.
  void Reset();

  // The walk so far: what measuring has counted, and whether the last step was an escape.
  struct Tally {
    float width = 0.0f;
    float height = 0.0f;
    int32_t count = 0;
    bool escaped = false;
  };

 private:
  const Font* m_font;
  // Where the steps that no later text can change end, and what they counted.
  std::size_t m_settledEnd = 0;
  Tally m_settled;
};

// Pixels the counted characters of text[0 .. through] advance the pen.
float CountedWidth(const Font& font, std::u16string_view text, int32_t through);
// Height of "A" in UI units: what a line without glyphs measures.
float EmptyLineHeight(const Font* font);

}  // namespace markup
