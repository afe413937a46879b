#pragma once
// CStrW: the engine's 16-bit (UTF-16) string for interface texts, with the buffer rules of
// BasicStr. Capacities count characters; the buffer takes twice as many bytes.

#include <cstdint>

#include "core/BasicStr.h"
#include "core/stringvok.h"
#include "platform/codepage/CodePage.h"

class CStrW : public BasicStr<char16_t, CStrW> {
 public:
  static constexpr const char* kHeaderName = "include/core/stringW.h";

  CStrW() = default;
  CStrW(const char16_t* text) : BasicStr(text) {}  // NOLINT: implicit on purpose, like CStr
  CStrW(const CStrW& other) = default;
  CStrW(CStrW&& other) noexcept = default;
  explicit CStrW(int value);
  ~CStrW() = default;

  CStrW& operator=(const CStrW& other) = default;
  CStrW& operator=(CStrW&& other) noexcept = default;
  CStrW& operator=(const char16_t* text) {
    AssignText(text);
    return *this;
  }

  // printf-style formatting into this string, with the wide conventions of the platform the
  // engine's texts were written for: %s and %c take wide (char16_t) text, %hs, %S, %hc and
  // %C take 8-bit text in the ANSI code page. Numbers take the usual directives. Output
  // longer than 1055 characters is cut. Returns the new length.
  int Format(const char16_t* fmt, ...);

  // Offset from start of the first c at or after start, -1 when there is none.
  int Find(char16_t c, int start) const;

  // Converts source into this string and returns a copy of it; a conversion the platform
  // rejects (an unknown page) leaves this string empty and returns an empty one. Bytes the
  // page does not define become "?"; usedDefault, when given, tells whether any did.
  CStrW FromCStr(const CStr& source, plat::CodePage page, bool* usedDefault = nullptr);
  // Empty (null buffer) when the text is empty or the page is unknown. A character the page
  // cannot show becomes "?"; usedDefault, when given, tells whether any did.
  CStr ToCStr(plat::CodePage page, bool* usedDefault = nullptr) const;

  static int my_wcscmp(const char16_t* a, const char16_t* b) { return Compare(a, b); }

 private:
  friend class BasicStr<char16_t, CStrW>;
};
