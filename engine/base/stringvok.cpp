#include "core/stringvok.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
constexpr int kFormatUnits = 1056;

char* AllocChars(int units) { return static_cast<char*>(vok::Alloc(static_cast<std::size_t>(units), nullptr, 0)); }
}  // namespace

CStr::CStr(const char* text) {
  if (!text) text = "";
  assign(text, static_cast<int>(std::strlen(text)));
}

CStr::CStr(const CStr& other) {
  int len = other.length();
  if (len > 0) assign(other.m_charPtr, len);
}

CStr::CStr(CStr&& other) noexcept : m_charPtr(other.m_charPtr), m_capacity(other.m_capacity) {
  other.m_charPtr = nullptr;
  other.m_capacity = 0;
}

CStr::CStr(int value) {
  char scratch[128];
  int len = std::snprintf(scratch, sizeof(scratch), "%d", value);
  assign(scratch, len);
}

CStr::CStr(unsigned int value) {
  char scratch[128];
  int len = std::snprintf(scratch, sizeof(scratch), "%u", value);
  assign(scratch, len);
}

CStr::CStr(float value) {
  char scratch[128];
  int len = std::snprintf(scratch, sizeof(scratch), "%.3f", static_cast<double>(value));
  if (len >= static_cast<int>(sizeof(scratch))) len = sizeof(scratch) - 1;
  assign(scratch, len);
}

CStr::~CStr() { cleanup(); }

void CStr::cleanup() {
  vok::Free(m_charPtr);
  m_charPtr = nullptr;
  m_capacity = 0;
}

// A fresh buffer by the capacity rule holding len characters of text.
void CStr::assign(const char* text, int len) {
  int need = RoundCapacity(len + 1);
  char* buffer = AllocChars(need);
  std::memcpy(buffer, text, static_cast<std::size_t>(len));
  buffer[len] = '\0';
  cleanup();
  m_charPtr = buffer;
  m_capacity = need;
}

void CStr::realloc(int need) {
  int rounded = RoundCapacity(need);
  if (!m_charPtr || m_capacity < rounded) {
    cleanup();
    m_charPtr = AllocChars(rounded);
    m_capacity = rounded;
  }
  m_charPtr[0] = '\0';
}

CStr CStr::Adopt(const char* text, int len) {
  CStr result;
  if (len > 0) result.assign(text, len);
  return result;
}

int CStr::length() const { return m_charPtr ? static_cast<int>(std::strlen(m_charPtr)) : 0; }

CStr& CStr::operator=(const CStr& other) {
  if (this == &other) return *this;
  return *this = other.m_charPtr;
}

// Behaves as the copying assignment (a big enough buffer is kept, an empty source leaves a
// null buffer) and takes the source's buffer only where that one would have been replaced.
CStr& CStr::operator=(CStr&& other) noexcept {
  if (this == &other) return *this;
  int len = other.length();
  if (len == 0 || (m_charPtr && m_capacity >= RoundCapacity(len + 1))) return *this = other.m_charPtr;
  cleanup();
  m_charPtr = other.m_charPtr;
  m_capacity = other.m_capacity;
  other.m_charPtr = nullptr;
  other.m_capacity = 0;
  return *this;
}

CStr& CStr::operator=(const char* text) {
  if (text == m_charPtr) return *this;
  int len = text ? static_cast<int>(std::strlen(text)) : 0;
  if (len == 0) {
    cleanup();
    return *this;
  }
  if (m_charPtr && m_capacity >= RoundCapacity(len + 1) && (text < m_charPtr || text >= m_charPtr + m_capacity)) {
    std::memcpy(m_charPtr, text, static_cast<std::size_t>(len) + 1);
    return *this;
  }
  assign(text, len);
  return *this;
}

CStr& CStr::operator+=(const CStr& other) {
  int own = length();
  int add = other.length();
  int newSz = own + add + 1;
  VOK_ASSERT(newSz);
  char* buffer = AllocChars(newSz);
  if (own) std::memcpy(buffer, m_charPtr, static_cast<std::size_t>(own));
  if (add) std::memcpy(buffer + own, other.m_charPtr, static_cast<std::size_t>(add));
  buffer[own + add] = '\0';
  cleanup();
  m_charPtr = buffer;
  m_capacity = newSz;
  return *this;
}

CStr operator+(const CStr& a, const CStr& b) {
  int la = a.length();
  int lb = b.length();
  CStr result;
  if (la + lb == 0) return result;
  int need = CStr::RoundCapacity(la + lb + 1);
  result.m_charPtr = AllocChars(need);
  result.m_capacity = need;
  if (la) std::memcpy(result.m_charPtr, a.m_charPtr, static_cast<std::size_t>(la));
  if (lb) std::memcpy(result.m_charPtr + la, b.m_charPtr, static_cast<std::size_t>(lb));
  result.m_charPtr[la + lb] = '\0';
  return result;
}

int CStr::my_strcmp(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  for (;; ++a, ++b) {
    auto ca = static_cast<unsigned char>(*a);
    auto cb = static_cast<unsigned char>(*b);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

char CStr::operator[](int i) const {
  int len = length();
  VOK_ASSERT(i >= 0 && i < length());
  if (i < 0 || i >= len) return '\0';
  return m_charPtr[i];
}

char& CStr::operator[](int i) {
  int len = length();
  VOK_ASSERT(i >= 0 && i < length());
  if (i < 0 || i >= len) {
    // Out of range: hand out a scratch byte so the caller cannot reach outside the buffer.
    static thread_local char scratch;
    scratch = '\0';
    return scratch;
  }
  return m_charPtr[i];
}

// Formats into a scratch buffer first: an argument may be this string's own text.
int CStr::format(const char* fmt, ...) {
  char* scratch = AllocChars(kFormatUnits);
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(scratch, kFormatUnits, fmt, args);
  va_end(args);
  int len = static_cast<int>(std::strlen(scratch));
  if (m_charPtr && m_capacity >= kFormatUnits) {
    std::memcpy(m_charPtr, scratch, static_cast<std::size_t>(len) + 1);
    vok::Free(scratch);
    return len;
  }
  cleanup();
  m_charPtr = scratch;
  m_capacity = kFormatUnits;
  return len;
}

CStr CStr::format_(const char* fmt, ...) {
  char* scratch = AllocChars(kFormatUnits);
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(scratch, kFormatUnits, fmt, args);
  va_end(args);
  CStr result = Adopt(scratch, static_cast<int>(std::strlen(scratch)));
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
  return hit && c ? static_cast<int>(hit - m_charPtr) : -1;
}

int CStr::find(char c) const {
  VOK_ASSERT(m_charPtr);
  if (!m_charPtr) return -1;
  const char* hit = std::strchr(m_charPtr, c);
  return hit && c ? static_cast<int>(hit - m_charPtr) : -1;
}

int CStr::find(const char* text, int start) const {
  int len = length();
  if (!text || start < 0 || start > len) return -1;
  const char* hit = std::strstr(c_str() + start, text);
  return hit ? static_cast<int>(hit - c_str()) : -1;
}

int CStr::erase(int idx, int count) {
  int len = length();
  VOK_ASSERT(idx >= 0 && idx < length());
  VOK_ASSERT(count > 0);
  if (idx < 0 || idx >= len || count <= 0) return len;
  if (idx + count > len) count = len - idx;
  std::memmove(m_charPtr + idx, m_charPtr + idx + count, static_cast<std::size_t>(len - idx - count) + 1);
  return len - count;
}

CStr CStr::substr(int pos, int npos) const {
  int len = length();
  VOK_ASSERT(pos >= 0);
  VOK_ASSERT((npos - pos) <= length());
  if (pos < 0) pos = 0;
  if (pos > len) pos = len;
  int available = len - pos;
  int take = (npos < 0 || npos > available) ? available : npos;
  CStr result;
  result.assign(m_charPtr ? m_charPtr + pos : "", take);
  return result;
}

CStr LowerCase(const CStr& path) {
  CStr result(path);
  int len = result.length();
  for (int i = 0; i < len; ++i) {
    if (result[i] == '\\') result[i] = '/';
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
