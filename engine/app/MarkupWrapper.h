#pragma once
// MarkupWrapper: breaks markup text into lines that fit a width. Mode 1 cuts the text into
// single characters (a colour code stays whole), any other mode into words separated by a
// space, line feed, tab, carriage return or "|"; words are then never split. "|" forces a
// break, two in a row leave an empty line; an escape ("#" and what it escapes) is never
// split. A colour code carries over to the lines after it.
//
// Measures use one font; widths and positions are UI units.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/CVector.h"
#include "engine/app/MarkupText.h"
#include "engine/app/TextLine.h"

class Font;

class MarkupWrapper {
 public:
  MarkupWrapper(const Font* font, const CVector2& origin, float maxWidth, int32_t mode, bool hieroglyphic);

  // Appends the lines of text to lines.
  void Wrap(std::u16string_view text, std::vector<TextLine>& lines);

  // Shrink-wrapped extent: the widest line of a wrapping at width, wrapped again at that
  // width; the height sums the line heights (an empty line counts the height of "A").
  static CVector2 MeasureWrapped(const Font* font, std::u16string_view text, float width, int32_t mode);

 private:
  struct Token {
    std::u16string_view text;
    std::size_t start = 0;
    // Characters from start that the token takes up in the source (may differ from
    // text for the leading space).
    std::size_t span = 0;
  };

  Token Cut(std::u16string_view text, std::size_t pos) const;
  std::size_t Advance(std::u16string_view text, const Token& token) const;
  markup::LineMeasure Measure(std::u16string_view text);
  markup::LineMeasure MeasureLineSoFar();
  void Append(const Token& token);
  void Emit(const Token& token, std::vector<TextLine>& lines);
  void PushLine(std::u16string_view text, std::vector<TextLine>& lines) const;

  const Font* m_font;
  CVector2 m_origin;
  float m_maxWidth;
  int32_t m_mode;
  bool m_hieroglyphic;
  uint32_t m_colour = markup::kDefaultColour;
  float m_y;
  std::u16string m_line;
  // Measures m_line as it grows, so a long line costs what is added to it.
  markup::LineMeter m_lineMeter;
  float m_lineWidth = 0.0f;
  float m_lineHeight = 0.0f;
  int32_t m_tokenCount = 0;
  // Height of the measure taken last.
  float m_lastHeight = 0.0f;
};
