/*
 * Gives CStr its construction from numbers, printf-style formatting and searches, plus free
 * helpers for paths and integers. Numbers and formatted text go to scratch space first and are
 * then copied or adopted into the string. The searches return an index counted from the start of
 * the string, or -1 when nothing is found. m_charPtr may be null, so methods that use it directly
 * test it first.
 */
#include "core/stringvok.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
constexpr int kFormatUnits = 1056;
constexpr int kNumberUnits = 128;
}  // namespace

CStr::CStr(int value) {
  char scratch[kNumberUnits];
  assign(scratch, std::snprintf(scratch, sizeof(scratch), "%d", value));
}

CStr::CStr(unsigned int value) {
  char scratch[kNumberUnits];
  assign(scratch, std::snprintf(scratch, sizeof(scratch), "%u", value));
}

CStr::CStr(float value) {
  char scratch[kNumberUnits];
  int len = std::snprintf(scratch, sizeof(scratch), "%.3f", static_cast<double>(value));
  // snprintf returns the length it wanted to write, so the clamp keeps assign inside scratch.
  if (len >= kNumberUnits) len = kNumberUnits - 1;
  assign(scratch, len);
}

CStr CStr::FromText(const char* text, int len) {
  CStr result;
  if (len > 0) result.assign(text, len);
  return result;
}

// Formats into a scratch buffer first: an argument may be this string's own text.
int CStr::format(const char* fmt, ...) {
  char* scratch = AllocUnits(kFormatUnits);
  va_list args;
  va_start(args, fmt);
  // Output beyond 1055 characters is cut but still terminated, so strlen gives the length really
  // stored.
  std::vsnprintf(scratch, kFormatUnits, fmt, args);
  va_end(args);
  const int len = static_cast<int>(std::strlen(scratch));
  // A large enough buffer is reused; otherwise adopt takes scratch over, which is why that path
  // does not free it.
  if (m_charPtr && m_capacity >= kFormatUnits) {
    Copy(m_charPtr, scratch, len + 1);
    vok::Free(scratch);
    return len;
  }
  adopt(scratch, kFormatUnits);
  return len;
}

CStr CStr::format_(const char* fmt, ...) {
  char* scratch = AllocUnits(kFormatUnits);
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(scratch, kFormatUnits, fmt, args);
  va_end(args);
  CStr result = FromText(scratch, static_cast<int>(std::strlen(scratch)));
  vok::Free(scratch);
  return result;
}

void CStr::toLower() {
  if (!m_charPtr) return;
  for (char* p = m_charPtr; *p; ++p) {
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  }
}

int CStr::rfind(char c) const {
  VOK_ASSERT(m_charPtr);
  if (!m_charPtr) return -1;
  const char* hit = std::strrchr(m_charPtr, c);
  // strrchr finds the terminator when c is 0; testing c turns that hit into -1.
  return hit && c ? static_cast<int>(hit - m_charPtr) : -1;
}

int CStr::find(char c) const {
  VOK_ASSERT(m_charPtr);
  if (!m_charPtr) return -1;
  const char* hit = std::strchr(m_charPtr, c);
  return hit && c ? static_cast<int>(hit - m_charPtr) : -1;
}

int CStr::find(const char* text, int start) const {
  const int len = length();
  if (!text || start < 0 || start > len) return -1;
  const char* hit = std::strstr(c_str() + start, text);
  return hit ? static_cast<int>(hit - c_str()) : -1;
}

// Scans the source's characters directly: indexing measures the string on every call.
CStr LowerCase(const CStr& path) {
  // Slashes change as well as case: Data\If becomes data/if.
  CStr result(path);
  const char* text = path.c_str();
  for (int i = 0; text[i]; ++i) {
    if (text[i] == '\\') result[i] = '/';
  }
  result.toLower();
  return result;
}

int32_t CStrToInt(const CStr& text) {
  if (text.empty()) return 0;
  int value = 0;
  if (std::sscanf(text.c_str(), "%d", &value) != 1) return 0;
  return value;
}
