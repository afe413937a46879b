#include "engine/app/MarkupWrapper.h"

#include <algorithm>

namespace {

// Tolerance on the line width, so a line measured again at its own width still fits.
constexpr float kWidthSlack = 0.01f;

bool IsCharSeparator(char16_t ch) { return ch == u'\n' || ch == u'\t' || ch == u'\r' || ch == u'|'; }
bool IsWordSeparator(char16_t ch) { return ch == u' ' || IsCharSeparator(ch); }

// 2 when an escape ("#" and the character it escapes) starts at i: the two stay together,
// so an escaped bar never breaks a line.
std::size_t EscapeLength(std::u16string_view text, std::size_t i) {
  return text[i] == u'#' && i + 1 < text.size() && markup::IsEscapable(text[i + 1]) ? 2 : 0;
}

}  // namespace

MarkupWrapper::MarkupWrapper(const Font* font, const CVector2& origin, float maxWidth, int32_t mode, bool hieroglyphic)
    : m_font(font),
      m_origin(origin),
      m_maxWidth(maxWidth),
      m_mode(mode),
      m_hieroglyphic(hieroglyphic),
      m_y(origin.y),
      m_lineMeter(font) {}

MarkupWrapper::Token MarkupWrapper::Cut(std::u16string_view text, std::size_t pos) const {
  Token token;
  token.start = pos;
  if (m_mode == markup::WRAP_CHARS) {
    if (text[pos] == u'@' && text.size() - pos > markup::kColourDigits + 1) {
      token.span = markup::kColourDigits + 1;
    } else if (EscapeLength(text, pos) > 0) {
      token.span = EscapeLength(text, pos);
    } else {
      token.span = IsCharSeparator(text[pos]) ? 0 : 1;
    }
  } else {
    std::size_t end = pos;
    while (end < text.size() && !IsWordSeparator(text[end])) end += std::max<std::size_t>(EscapeLength(text, end), 1);
    token.span = end - pos;
  }
  token.text = text.substr(pos, token.span);
  if (pos == 0 && m_mode != markup::WRAP_CHARS && text[0] == u' ') token.text = text.substr(0, 1);
  return token;
}

std::size_t MarkupWrapper::Advance(std::u16string_view text, const Token& token) const {
  const std::size_t next = token.start + token.span;
  if (m_mode != markup::WRAP_CHARS) return next + 1;
  if (next < text.size() && IsCharSeparator(text[next])) return next + 1;
  return next;
}

markup::LineMeasure MarkupWrapper::Measure(std::u16string_view text) {
  markup::LineMeasure measure;
  markup::MeasureLine(m_font, text, measure);
  m_lastHeight = measure.size.y;
  return measure;
}

// m_line has grown at its end, or been started again after a Reset of the meter.
markup::LineMeasure MarkupWrapper::MeasureLineSoFar() {
  markup::LineMeasure measure;
  m_lineMeter.Measure(m_line, measure);
  m_lastHeight = measure.size.y;
  m_lineWidth = measure.size.x;
  return measure;
}

void MarkupWrapper::Wrap(std::u16string_view text, std::vector<TextLine>& lines) {
  const bool words = m_mode != markup::WRAP_CHARS;
  // Where the token before ended: a bar between it and the next token was a separator.
  std::size_t lastEnd = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const Token token = Cut(text, pos);
    pos = Advance(text, token);
    const bool breakBefore = token.start >= 1 && text[token.start - 1] == u'|' && lastEnd < token.start;
    lastEnd = token.start + token.span;
    std::u16string measured(token.text);
    if (words && !m_line.empty()) measured.push_back(u' ');
    const float tokenWidth = Measure(measured).size.x;
    if (m_lineWidth + tokenWidth <= m_maxWidth + kWidthSlack && !breakBefore) {
      Append(token);
    } else {
      Emit(token, lines);
    }
  }
  if (!m_line.empty()) PushLine(m_line, lines);
}

void MarkupWrapper::Append(const Token& token) {
  if (m_mode != markup::WRAP_CHARS && !m_line.empty()) m_line.push_back(u' ');
  m_line.append(token.text);
  ++m_tokenCount;
  m_lineHeight = std::max(m_lineHeight, MeasureLineSoFar().size.y);
}

// The line so far goes out and the token starts the next one; a token that did not fit on
// an empty line has become a line of its own.
void MarkupWrapper::Emit(const Token& token, std::vector<TextLine>& lines) {
  const std::u16string emitted = m_tokenCount == 0 ? std::u16string(token.text) : m_line;
  PushLine(emitted, lines);
  const uint32_t colour = markup::LastColourCode(emitted);
  if (colour != 0) m_colour = colour;
  if (m_lineHeight == 0.0f) m_lineHeight = m_lastHeight;
  // An empty line still takes a line's room, as measuring counts it.
  if (m_lineHeight == 0.0f) m_lineHeight = markup::EmptyLineHeight(m_font);
  m_y += m_lineHeight;
  if (m_tokenCount == 0) {
    m_line.clear();
  } else {
    m_line.assign(token.text);
    m_tokenCount = 1;
  }
  m_lineMeter.Reset();
  m_lineHeight = MeasureLineSoFar().size.y;
}

void MarkupWrapper::PushLine(std::u16string_view text, std::vector<TextLine>& lines) const {
  TextLine line;
  line.colour = m_colour;
  line.text = CStrW(std::u16string(text).c_str());
  line.x = m_origin.x;
  line.y = m_y;
  line.hieroglyphic = m_hieroglyphic;
  lines.push_back(std::move(line));
}

CVector2 MarkupWrapper::MeasureWrapped(const Font* font, std::u16string_view text, float width, int32_t mode) {
  std::vector<TextLine> first;
  MarkupWrapper(font, CVector2(), width, mode, false).Wrap(text, first);
  float widest = 0.0f;
  markup::LineMeasure measure;
  for (const TextLine& line : first) {
    if (markup::MeasureLine(font, std::u16string_view(line.text.c_str()), measure))
      widest = std::max(widest, measure.size.x);
  }
  std::vector<TextLine> second;
  MarkupWrapper(font, CVector2(), widest, mode, false).Wrap(text, second);
  CVector2 size;
  for (const TextLine& line : second) {
    const std::u16string_view lineText(line.text.c_str());
    if (lineText.empty() || !markup::MeasureLine(font, lineText, measure)) {
      size.y += markup::EmptyLineHeight(font);
      continue;
    }
    size.x = std::max(size.x, measure.size.x);
    size.y += measure.size.y;
  }
  return size;
}
