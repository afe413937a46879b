#pragma once
// CStr: the engine's 8-bit string, with the buffer rules of BasicStr.

#include <cstdint>

#include "core/BasicStr.h"

class CStr : public BasicStr<char, CStr> {
 public:
  static constexpr const char* kHeaderName = "include/core/stringvok.h";

  CStr() = default;
  CStr(const char* text) : BasicStr(text) {}  // NOLINT: implicit on purpose, texts pass as CStr everywhere
  CStr(const CStr& other) = default;
  CStr(CStr&& other) noexcept = default;
  explicit CStr(int value);
  explicit CStr(unsigned int value);
  explicit CStr(float value);
  ~CStr() = default;

  CStr& operator=(const CStr& other) = default;
  CStr& operator=(CStr&& other) noexcept = default;
  CStr& operator=(const char* text) {
    AssignText(text);
    return *this;
  }

  // Formats into this string (at most 1055 characters); returns the new length.
  int format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  static CStr format_(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

  void toLower();
  int rfind(char c) const;
  int find(char c) const;
  int find(const char* text, int start) const;

  static int my_strcmp(const char* a, const char* b) { return Compare(a, b); }

 private:
  friend class BasicStr<char, CStr>;
  friend class CStrW;
  // A new string of len characters of text by the capacity rule; empty text: null buffer.
  static CStr FromText(const char* text, int len);
};

// Backslashes become slashes, then ASCII letters are lower-cased: the normal form of a path.
CStr LowerCase(const CStr& path);
// 0 for an empty text or one that does not start with a number.
int32_t CStrToInt(const CStr& text);
