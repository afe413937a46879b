#pragma once
// CStrW: the engine's 16-bit (UTF-16) string for interface texts. It follows CStr's rules:
// the buffer comes from the Kernel hooks, a null buffer and an empty one both mean the empty
// string, and a buffer made for a need of n characters holds (n / 32 + 1) * 32 characters.
// Capacities count characters; the buffer takes twice as many bytes.

#include <cstdint>

#include "core/stringvok.h"
#include "platform/codepage/CodePage.h"

class CStrW {
 public:
  CStrW() = default;
  CStrW(const char16_t* text);  // NOLINT: implicit on purpose, like CStr
  CStrW(const CStrW& other);
  CStrW(CStrW&& other) noexcept;
  explicit CStrW(int value);
  ~CStrW();

  CStrW& operator=(const CStrW& other);
  CStrW& operator=(CStrW&& other) noexcept;
  CStrW& operator=(const char16_t* text);
  CStrW& operator+=(const CStrW& other);

  int length() const;
  const char16_t* c_str() const { return m_charPtr ? m_charPtr : u""; }
  const char16_t* data() const { return m_charPtr; }
  int capacity() const { return m_capacity; }
  bool empty() const { return length() == 0; }

  char16_t operator[](int i) const;
  char16_t& operator[](int i);

  // printf-style formatting into this string, with the wide conventions of the platform the
  // engine's texts were written for: %s and %c take wide (char16_t) text, %hs, %S, %hc and
  // %C take 8-bit text in the ANSI code page. Numbers take the usual directives. Output
  // longer than 1055 characters is cut. Returns the new length.
  int Format(const char16_t* fmt, ...);

  // Offset from start of the first c at or after start, -1 when there is none.
  int Find(char16_t c, int start) const;
  int erase(int idx, int count);
  // count -1: up to the end.
  CStrW substr(int pos, int npos) const;

  // Converts source into this string and returns a copy of it; a conversion the platform
  // rejects leaves this string empty and returns an empty one.
  CStrW FromCStr(const CStr& source, plat::CodePage page);
  // Empty (null buffer) when the text is empty or the page cannot show every character.
  CStr ToCStr(plat::CodePage page) const;

  static int my_wcscmp(const char16_t* a, const char16_t* b);
  static int RoundCapacity(int need) { return (need / 32 + 1) * 32; }

  friend bool operator==(const CStrW& a, const CStrW& b) { return my_wcscmp(a.m_charPtr, b.m_charPtr) == 0; }
  friend bool operator<(const CStrW& a, const CStrW& b) { return my_wcscmp(a.m_charPtr, b.m_charPtr) < 0; }

 private:
  friend CStrW operator+(const CStrW& a, const CStrW& b);
  void cleanup();
  void realloc(int need);
  void assign(const char16_t* text, int len);
  void adopt(char16_t* buffer, int capacity);

  char16_t* m_charPtr = nullptr;
  int32_t m_capacity = 0;
};

CStrW operator+(const CStrW& a, const CStrW& b);
