#include "core/ConsoleText.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Bytes above 127 count as below 32: they never belong to a word.
bool IsWordChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte > 32 && byte <= 127;
}

}  // namespace

ConsoleText::ConsoleText() { m_ring.fill(' '); }

void ConsoleText::Init(int32_t width, int32_t height) {
  m_screenWidth = width;
  m_screenHeight = height;
  m_columns = -1;
  m_currentLine = m_column = m_viewLine = m_rows = m_drawnHeight = 0;
  m_cellWidth = kCellWidth;
  m_cellHeight = kCellHeight;
  m_size = 0.5f;
  Resize(width, height);
}

void ConsoleText::Resize(int32_t width, int32_t height) {
  m_screenWidth = width;
  m_screenHeight = height;
  const int32_t columns = width / m_cellWidth - 2;
  if (columns >= 1 && columns == m_columns) return;
  const int32_t oldColumns = m_columns;
  const int32_t oldRows = m_rows;
  const int32_t oldLine = m_currentLine;
  const std::vector<char> old(m_ring.begin(), m_ring.end());
  FillSpaces();
  if (columns < 1) {
    m_columns = kFallbackColumns;
    m_rows = kRingBytes / kFallbackColumns;
  } else {
    m_columns = columns;
    m_rows = kRingBytes / columns;
    for (int32_t i = 0; i < std::min(oldRows, m_rows); ++i) {
      const char* from = old.data() + ((oldLine - i) % oldRows) * oldColumns;
      std::memcpy(m_ring.data() + (m_rows - 1 - i) * m_columns, from, std::min(oldColumns, m_columns));
    }
  }
  m_currentLine = m_viewLine = m_rows - 1;
  // A narrower layout must not leave the write position outside the row.
  if (m_column >= m_columns) m_column = 0;
}

void ConsoleText::Clear() { FillSpaces(); }

void ConsoleText::FillSpaces() { m_ring.fill(' '); }

void ConsoleText::SetSize(float size) { m_size = ClampSize(size); }

float ConsoleText::ClampSize(float size) {
  if (!(size >= 0.2f)) return 0.2f;
  return std::min(size, 1.0f);
}

void ConsoleText::ScrollView(int32_t lines) {
  const int64_t view = int64_t{m_viewLine} - lines;
  m_viewLine = static_cast<int32_t>(std::clamp<int64_t>(view, std::numeric_limits<int32_t>::min(), m_currentLine));
}

const char* ConsoleText::Line(int32_t n) const {
  if (m_rows <= 0 || n < 0 || n > m_currentLine) return nullptr;
  if (int64_t{m_currentLine} - n >= m_rows) return nullptr;
  return Row(n);
}

// Tabs: a leading tab gives four spaces, the text is cut at tabs, empty pieces are
// dropped and the pieces are joined with four spaces; so a run of tabs inside a text is
// four spaces and a trailing tab is nothing. The expansion is streamed: a tab also ends a
// word, so the word lengths of the original text are those of the expanded one.
void ConsoleText::Write(const char* text) {
  if (!text || m_rows <= 0) return;
  bool pieceWritten = false;
  if (*text == '\t') {
    for (int32_t i = 0; i < kTabWidth; ++i) Put(' ', 0);
  }
  for (const char* p = text; *p;) {
    if (*p == '\t') {
      ++p;
      continue;
    }
    if (pieceWritten) {
      for (int32_t i = 0; i < kTabWidth; ++i) Put(' ', 0);
    }
    for (; *p && *p != '\t'; ++p) Put(*p, p == text || !IsWordChar(p[-1]) ? WordLength(p) : 0);
    pieceWritten = true;
  }
}

int32_t ConsoleText::WordLength(const char* text) const {
  int32_t n = 0;
  while (n < m_columns && IsWordChar(text[n])) ++n;
  return n;
}

// wordLength is 0 inside a word: whether a word moves down is decided at its first
// character, so a word as long as a whole line or longer is cut at the end of every line
// instead of being split where its rest happens to fit.
void ConsoleText::Put(char c, int32_t wordLength) {
  // A word that does not fit the rest of the line starts the next one.
  if (wordLength != m_columns && m_column + wordLength > m_columns) m_column = 0;
  if (m_carriageReturn) {
    --m_currentLine;
    m_carriageReturn = false;
  }
  if (m_column == 0) StartLine();
  if (c == '\n') {
    m_column = 0;
  } else if (c == '\r') {
    m_column = 0;
    m_carriageReturn = true;
  } else {
    Row(m_currentLine)[m_column] = c;
    if (++m_column == m_columns) m_column = 0;
  }
}

void ConsoleText::StartLine() {
  if (m_viewLine == m_currentLine) ++m_viewLine;
  ++m_currentLine;
  std::memset(Row(m_currentLine), ' ', static_cast<std::size_t>(m_columns));
}
