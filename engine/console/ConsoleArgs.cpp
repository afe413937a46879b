/*
 * Keeps its own copy of a command line and cuts tokens out of it on demand. FindToken locates a
 * token by index, GetToken copies it into the caller's buffer, and Get and GetInt build on
 * GetToken. Null input is stored as an empty text, so the scans need no null check.
 */
#include "core/ConsoleArgs.h"

#include <cstring>

#include "core/Hooks.h"
#include "engine/console/TextScan.h"

namespace {

// The start of token index, or null when the text has fewer tokens.
const char* FindToken(const char* text, int32_t index, char separator) {
  int32_t number = -1;
  for (const char* p = text; *p; ++p) {
    const bool starts = *p != separator && (p == text || p[-1] == separator);
    // A run of separators counts as one, so in "a  b" index 1 is b.
    if (starts && ++number == index) return p;
  }
  return nullptr;
}

}  // namespace

ConsoleArgs::ConsoleArgs(const char* text) {
  const char* source = text ? text : "";
  const std::size_t length = std::strlen(source);
  m_text = static_cast<char*>(VOK_ALLOC(length + 1));
  std::memcpy(m_text, source, length + 1);
  m_buffer[0] = '\0';
}

ConsoleArgs::~ConsoleArgs() { VOK_FREE(m_text); }

int32_t ConsoleArgs::Count(char separator) const {
  if (m_count > 0) return m_count;
  int32_t runs = 0;
  for (const char* p = m_text; *p; ++p) {
    if (*p != separator && (p == m_text || p[-1] == separator)) ++runs;
  }
  m_count = runs > 0 ? runs : 1;
  return m_count;
}

char* ConsoleArgs::GetToken(int32_t index, char* buffer, int32_t size, char separator) const {
  if (!buffer || size < 1) return buffer;
  buffer[0] = '\0';
  const char* p = index >= 0 ? FindToken(m_text, index, separator) : nullptr;
  if (!p) return buffer;
  char end = separator;
  if (*p == '"') {
    end = '"';
    ++p;
  }
  int32_t n = 0;
  // The limit size - 1 leaves room for the terminator; a longer token is cut.
  for (; *p && *p != end && n < size - 1; ++p) buffer[n++] = *p;
  buffer[n] = '\0';
  return buffer;
}

const char* ConsoleArgs::Get(int32_t index, char separator) const {
  // The result points into m_buffer, so the next Get overwrites it.
  return GetToken(index, m_buffer, kGetBufferSize, separator);
}

int32_t ConsoleArgs::GetInt(int32_t index, char separator) const {
  char token[kGetBufferSize];
  const char* cursor = GetToken(index, token, kGetBufferSize, separator);
  int32_t value = 0;
  return vok::console::ScanInt(cursor, value) == 1 ? value : 0;
}
