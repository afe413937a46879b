#include "core/stringW.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/base/WideFormatter.h"

namespace {
constexpr int kFormatUnits = 1056;
constexpr int kNumberUnits = 128;
}  // namespace

CStrW::CStrW(int value) {
  char scratch[kNumberUnits];
  const int len = std::snprintf(scratch, sizeof(scratch), "%d", value);
  char16_t wide[kNumberUnits];
  for (int i = 0; i < len; ++i) wide[i] = static_cast<char16_t>(scratch[i]);
  assign(wide, len);
}

// Formats into a scratch buffer first: an argument may be this string's own text.
int CStrW::Format(const char16_t* fmt, ...) {
  char16_t* scratch = AllocUnits(kFormatUnits);
  va_list args;
  va_start(args, fmt);
  int len = WideFormatter(scratch, kFormatUnits).Run(fmt, args);
  va_end(args);
  if (m_charPtr && m_capacity >= kFormatUnits) {
    Copy(m_charPtr, scratch, len + 1);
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

CStrW CStrW::FromCStr(const CStr& source, plat::CodePage page, bool* usedDefault) {
  int units = plat::MultiByteToWide(page, source.c_str(), -1, nullptr, 0, usedDefault);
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

CStr CStrW::ToCStr(plat::CodePage page, bool* usedDefault) const {
  int bytes = plat::WideToMultiByte(page, c_str(), -1, nullptr, 0, usedDefault);
  if (bytes <= 0) return CStr();
  char* scratch = static_cast<char*>(vok::Alloc(static_cast<std::size_t>(bytes), nullptr, 0));
  int written = plat::WideToMultiByte(page, c_str(), -1, scratch, bytes);
  CStr result = written > 0 ? CStr::FromText(scratch, static_cast<int>(strnlen(scratch, static_cast<std::size_t>(written))))
                            : CStr();
  vok::Free(scratch);
  return result;
}
