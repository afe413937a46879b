#include "core/stringW.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/base/WideFormatter.h"

namespace {
constexpr int kFormatUnits = 1056;

char16_t* AllocUnits(int units) {
  return static_cast<char16_t*>(vok::Alloc(static_cast<std::size_t>(units) * sizeof(char16_t), nullptr, 0));
}

int UnitCount(const char16_t* text) {
  int len = 0;
  while (text[len]) ++len;
  return len;
}

void CopyUnits(char16_t* to, const char16_t* from, int units) {
  std::memcpy(to, from, static_cast<std::size_t>(units) * sizeof(char16_t));
}
}  // namespace

CStrW::CStrW(const char16_t* text) {
  if (!text) text = u"";
  assign(text, UnitCount(text));
}

CStrW::CStrW(const CStrW& other) {
  int len = other.length();
  if (len > 0) assign(other.m_charPtr, len);
}

CStrW::CStrW(CStrW&& other) noexcept : m_charPtr(other.m_charPtr), m_capacity(other.m_capacity) {
  other.m_charPtr = nullptr;
  other.m_capacity = 0;
}

CStrW::CStrW(int value) {
  char scratch[128];
  int len = std::snprintf(scratch, sizeof(scratch), "%d", value);
  char16_t wide[128];
  for (int i = 0; i < len; ++i) wide[i] = static_cast<char16_t>(scratch[i]);
  assign(wide, len);
}

CStrW::~CStrW() { cleanup(); }

void CStrW::cleanup() {
  vok::Free(m_charPtr);
  m_charPtr = nullptr;
  m_capacity = 0;
}

// A fresh buffer by the capacity rule holding len characters of text.
void CStrW::assign(const char16_t* text, int len) {
  int need = RoundCapacity(len + 1);
  char16_t* buffer = AllocUnits(need);
  CopyUnits(buffer, text, len);
  buffer[len] = 0;
  adopt(buffer, need);
}

void CStrW::adopt(char16_t* buffer, int capacity) {
  cleanup();
  m_charPtr = buffer;
  m_capacity = capacity;
}

void CStrW::realloc(int need) {
  int rounded = RoundCapacity(need);
  if (!m_charPtr || m_capacity < rounded) adopt(AllocUnits(rounded), rounded);
  m_charPtr[0] = 0;
}

int CStrW::length() const { return m_charPtr ? UnitCount(m_charPtr) : 0; }

CStrW& CStrW::operator=(const CStrW& other) {
  if (this == &other) return *this;
  return *this = other.m_charPtr;
}

// Behaves as the copying assignment (a big enough buffer is kept, an empty source leaves a
// null buffer) and takes the source's buffer only where that one would have been replaced.
CStrW& CStrW::operator=(CStrW&& other) noexcept {
  if (this == &other) return *this;
  int len = other.length();
  if (len == 0 || (m_charPtr && m_capacity >= RoundCapacity(len + 1))) return *this = other.m_charPtr;
  adopt(other.m_charPtr, other.m_capacity);
  other.m_charPtr = nullptr;
  other.m_capacity = 0;
  return *this;
}

CStrW& CStrW::operator=(const char16_t* text) {
  if (text == m_charPtr) return *this;
  int len = text ? UnitCount(text) : 0;
  if (len == 0) {
    cleanup();
    return *this;
  }
  bool inside = m_charPtr && text >= m_charPtr && text < m_charPtr + m_capacity;
  if (m_charPtr && m_capacity >= RoundCapacity(len + 1) && !inside) {
    CopyUnits(m_charPtr, text, len + 1);
    return *this;
  }
  assign(text, len);
  return *this;
}

// Allocates the exact need, not the rounded capacity: a later assignment compares against it.
CStrW& CStrW::operator+=(const CStrW& other) {
  int own = length();
  int add = other.length();
  int newSz = own + add + 1;
  VOK_ASSERT(newSz);
  char16_t* buffer = AllocUnits(newSz);
  if (own) CopyUnits(buffer, m_charPtr, own);
  if (add) CopyUnits(buffer + own, other.m_charPtr, add);
  buffer[own + add] = 0;
  adopt(buffer, newSz);
  return *this;
}

CStrW operator+(const CStrW& a, const CStrW& b) {
  int la = a.length();
  int lb = b.length();
  CStrW result;
  if (la + lb == 0) return result;
  int need = CStrW::RoundCapacity(la + lb + 1);
  result.m_charPtr = AllocUnits(need);
  result.m_capacity = need;
  if (la) CopyUnits(result.m_charPtr, a.m_charPtr, la);
  if (lb) CopyUnits(result.m_charPtr + la, b.m_charPtr, lb);
  result.m_charPtr[la + lb] = 0;
  return result;
}

int CStrW::my_wcscmp(const char16_t* a, const char16_t* b) {
  if (!a) a = u"";
  if (!b) b = u"";
  for (;; ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
    if (*a == 0) return 0;
  }
}

char16_t CStrW::operator[](int i) const {
  int len = length();
  VOK_ASSERT(i >= 0 && i < length());
  if (i < 0 || i >= len) return 0;
  return m_charPtr[i];
}

char16_t& CStrW::operator[](int i) {
  int len = length();
  VOK_ASSERT(i >= 0 && i < length());
  if (i < 0 || i >= len) {
    // Out of range: hand out a scratch unit so the caller cannot reach outside the buffer.
    static thread_local char16_t scratch;
    scratch = 0;
    return scratch;
  }
  return m_charPtr[i];
}

// Formats into a scratch buffer first: an argument may be this string's own text.
int CStrW::Format(const char16_t* fmt, ...) {
  char16_t* scratch = AllocUnits(kFormatUnits);
  va_list args;
  va_start(args, fmt);
  int len = WideFormatter(scratch, kFormatUnits).Run(fmt, args);
  va_end(args);
  if (m_charPtr && m_capacity >= kFormatUnits) {
    CopyUnits(m_charPtr, scratch, len + 1);
    vok::Free(scratch);
    return len;
  }
  adopt(scratch, kFormatUnits);
  return len;
}

int CStrW::Find(char16_t c, int start) const {
  VOK_ASSERT(m_charPtr);
  if (!m_charPtr || c == 0 || start < 0 || start > length()) return -1;
  for (int i = start; m_charPtr[i]; ++i) {
    if (m_charPtr[i] == c) return i - start;
  }
  return -1;
}

int CStrW::erase(int idx, int count) {
  int len = length();
  VOK_ASSERT(idx >= 0 && idx < length());
  VOK_ASSERT(count > 0);
  if (idx < 0 || idx >= len || count <= 0) return len;
  if (idx + count > len) count = len - idx;
  std::memmove(m_charPtr + idx, m_charPtr + idx + count,
               (static_cast<std::size_t>(len - idx - count) + 1) * sizeof(char16_t));
  return len - count;
}

CStrW CStrW::substr(int pos, int npos) const {
  int len = length();
  VOK_ASSERT(pos >= 0);
  VOK_ASSERT((npos - pos) <= length());
  if (pos < 0) pos = 0;
  if (pos > len) pos = len;
  int available = len - pos;
  int take = (npos < 0 || npos > available) ? available : npos;
  CStrW result;
  result.assign(m_charPtr ? m_charPtr + pos : u"", take);
  return result;
}

CStrW CStrW::FromCStr(const CStr& source, plat::CodePage page) {
  int units = plat::MultiByteToWide(page, source.c_str(), -1, nullptr, 0);
  if (units <= 0) {
    if (m_charPtr) m_charPtr[0] = 0;
    return CStrW();
  }
  realloc(units);
  if (plat::MultiByteToWide(page, source.c_str(), -1, m_charPtr, m_capacity) <= 0) {
    m_charPtr[0] = 0;
    return CStrW();
  }
  return *this;
}

CStr CStrW::ToCStr(plat::CodePage page) const {
  int bytes = plat::WideToMultiByte(page, c_str(), -1, nullptr, 0);
  if (bytes <= 0) return CStr();
  char* scratch = static_cast<char*>(vok::Alloc(static_cast<std::size_t>(bytes), nullptr, 0));
  int written = plat::WideToMultiByte(page, c_str(), -1, scratch, bytes);
  CStr result = written > 0 ? CStr::Adopt(scratch, static_cast<int>(strnlen(scratch, static_cast<std::size_t>(written))))
                            : CStr();
  vok::Free(scratch);
  return result;
}
