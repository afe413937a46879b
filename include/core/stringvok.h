#pragma once
// CStr: the engine's 8-bit string. Its buffer comes from the Kernel hooks, so strings cross
// freely between the program and the plug-ins. A null buffer and an empty one both mean the
// empty string. Buffers made for a need of n bytes hold (n / 32 + 1) * 32 bytes.

#include <cstddef>
#include <cstdint>

#include "core/Assert.h"
#include "core/Hooks.h"

class CStr {
 public:
  CStr() = default;
  CStr(const char* text);  // NOLINT: implicit on purpose, texts pass as CStr everywhere
  CStr(const CStr& other);
  CStr(CStr&& other) noexcept;
  explicit CStr(int value);
  explicit CStr(unsigned int value);
  explicit CStr(float value);
  ~CStr();

  CStr& operator=(const CStr& other);
  CStr& operator=(CStr&& other) noexcept;
  CStr& operator=(const char* text);
  CStr& operator+=(const CStr& other);

  int length() const;
  const char* c_str() const { return m_charPtr ? m_charPtr : ""; }
  const char* data() const { return m_charPtr; }
  int capacity() const { return m_capacity; }
  bool empty() const { return length() == 0; }

  char operator[](int i) const;
  char& operator[](int i);

  int format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  static CStr format_(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

  void toLower();
  int rfind(char c) const;
  int find(char c) const;
  int find(const char* text, int start) const;
  int erase(int idx, int count);
  // count -1: up to the end.
  CStr substr(int pos, int npos) const;

  static int my_strcmp(const char* a, const char* b);
  static int RoundCapacity(int need) { return (need / 32 + 1) * 32; }

  friend bool operator==(const CStr& a, const CStr& b) { return my_strcmp(a.m_charPtr, b.m_charPtr) == 0; }
  friend bool operator<(const CStr& a, const CStr& b) { return my_strcmp(a.m_charPtr, b.m_charPtr) < 0; }

 private:
  friend class CStrW;
  friend CStr operator+(const CStr& a, const CStr& b);
  void cleanup();
  void realloc(int need);
  void assign(const char* text, int len);
  static CStr Adopt(const char* text, int len);

  char* m_charPtr = nullptr;
  int32_t m_capacity = 0;
};

CStr operator+(const CStr& a, const CStr& b);

// Backslashes become slashes, then ASCII letters are lower-cased: the normal form of a path.
CStr LowerCase(const CStr& path);
// 0 for an empty text or one that does not start with a number.
int32_t CStrToInt(const CStr& text);
