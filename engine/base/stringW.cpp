#include "core/stringW.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/WideFormatter.h"

namespace {
constexpr int kFormatUnits = 1056;
constexpr int kNumberUnits = 128;

// Room for the longest conversion of units, as the capacity the conversions take.
int RoomFor(std::size_t most) { return static_cast<int>(std::min<std::size_t>(most, INT_MAX)); }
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

// Both conversions go once into room for the longest result: counting first would run every
// conversion twice.
CStrW CStrW::FromCStr(const CStr& source, plat::CodePage page, bool* usedDefault) {
  std::u16string scratch(static_cast<std::size_t>(RoomFor(plat::MostUnitsFor(static_cast<std::size_t>(source.length()) + 1))), u'\0');
  const int units =
      plat::MultiByteToWide(page, source.c_str(), -1, scratch.data(), static_cast<int>(scratch.size()), usedDefault);
  if (units <= 0) {
    if (m_charPtr) m_charPtr[0] = 0;
    return CStrW();
  }
  realloc(units);
  Copy(m_charPtr, scratch.data(), units);
  return *this;
}

CStr CStrW::ToCStr(plat::CodePage page, bool* usedDefault) const {
  std::string scratch(static_cast<std::size_t>(RoomFor(plat::MostBytesFor(static_cast<std::size_t>(length()) + 1))), '\0');
  const int written =
      plat::WideToMultiByte(page, c_str(), -1, scratch.data(), static_cast<int>(scratch.size()), usedDefault);
  if (written <= 0) return CStr();
  return CStr::FromText(scratch.data(), static_cast<int>(strnlen(scratch.data(), static_cast<std::size_t>(written))));
}
