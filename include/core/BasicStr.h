#pragma once
// The buffer rules CStr and CStrW share. The buffer comes from the Kernel hooks (no source
// file, line 0), so strings cross freely between the program and the plug-ins. A null buffer
// and an empty one both mean the empty string; which of the two an operation leaves behind
// is part of its contract. A buffer made for a need of n units holds (n / 32 + 1) * 32 units.
// Str is the string class built on it (CStr or CStrW), so results come back as that class;
// its kHeaderName is the header failed assertions name.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/Assert.h"
#include "core/Hooks.h"

template <class Ch, class Str>
class BasicStr {
 public:
  static int RoundCapacity(int need) { return (need / 32 + 1) * 32; }

  int length() const { return m_charPtr ? Count(m_charPtr) : 0; }
  const Ch* c_str() const { return m_charPtr ? m_charPtr : kEmpty; }
  const Ch* data() const { return m_charPtr; }
  int capacity() const { return m_capacity; }
  bool empty() const { return length() == 0; }

  Ch operator[](int i) const {
    const int len = length();
    VOK_ASSERT_IN(i >= 0 && i < length(), Str::kHeaderName);
    if (i < 0 || i >= len) return Ch(0);
    return m_charPtr[i];
  }

  Ch& operator[](int i) {
    const int len = length();
    VOK_ASSERT_IN(i >= 0 && i < length(), Str::kHeaderName);
    if (i < 0 || i >= len) {
      // Out of range: hand out a scratch unit so the caller cannot reach outside the buffer.
      static thread_local Ch scratch;
      scratch = Ch(0);
      return scratch;
    }
    return m_charPtr[i];
  }

  // Removes count units from idx (fewer when the text ends first); returns the new length.
  int erase(int idx, int count) {
    const int len = length();
    VOK_ASSERT_IN(idx >= 0 && idx < length(), Str::kHeaderName);
    VOK_ASSERT_IN(count > 0, Str::kHeaderName);
    if (idx < 0 || idx >= len || count <= 0) return len;
    if (idx + count > len) count = len - idx;
    std::memmove(m_charPtr + idx, m_charPtr + idx + count, Bytes(len - idx - count + 1));
    return len - count;
  }

  // At most npos units from pos; -1 means up to the end. The result always has a buffer.
  Str substr(int pos, int npos) const {
    const int len = length();
    VOK_ASSERT_IN(pos >= 0, Str::kHeaderName);
    VOK_ASSERT_IN((npos - pos) <= length(), Str::kHeaderName);
    if (pos < 0) pos = 0;
    if (pos > len) pos = len;
    const int available = len - pos;
    const int take = (npos < 0 || npos > available) ? available : npos;
    Str result;
    result.assign(c_str() + pos, take);
    return result;
  }

  // Three-way comparison by unit value; a null text equals the empty one.
  static int Compare(const Ch* a, const Ch* b) {
    using Unit = std::make_unsigned_t<Ch>;
    if (!a) a = kEmpty;
    if (!b) b = kEmpty;
    for (;; ++a, ++b) {
      const auto ca = static_cast<Unit>(*a);
      const auto cb = static_cast<Unit>(*b);
      if (ca != cb) return ca < cb ? -1 : 1;
      if (ca == 0) return 0;
    }
  }

  // Allocates the exact need, not the rounded capacity: a later assignment compares against it.
  Str& operator+=(const Str& other) {
    const int own = length();
    const int add = other.length();
    const int newSz = own + add + 1;
    VOK_ASSERT_IN(newSz, Str::kHeaderName);
    Ch* buffer = AllocUnits(newSz);
    Copy(buffer, m_charPtr, own);
    Copy(buffer + own, other.m_charPtr, add);
    buffer[own + add] = Ch(0);
    adopt(buffer, newSz);
    return Self();
  }

  friend Str operator+(const Str& a, const Str& b) {
    const int la = a.length();
    const int lb = b.length();
    Str result;
    if (la + lb == 0) return result;
    const int need = RoundCapacity(la + lb + 1);
    Ch* buffer = AllocUnits(need);
    Copy(buffer, a.m_charPtr, la);
    Copy(buffer + la, b.m_charPtr, lb);
    buffer[la + lb] = Ch(0);
    result.adopt(buffer, need);
    return result;
  }

  friend bool operator==(const Str& a, const Str& b) { return Compare(a.m_charPtr, b.m_charPtr) == 0; }
  friend bool operator<(const Str& a, const Str& b) { return Compare(a.m_charPtr, b.m_charPtr) < 0; }

 protected:
  static constexpr Ch kEmpty[1] = {Ch(0)};

  BasicStr() = default;
  // A null text gets a buffer holding the empty text, as an empty one does.
  explicit BasicStr(const Ch* text) {
    if (!text) text = kEmpty;
    assign(text, Count(text));
  }
  // An empty source leaves a null buffer.
  BasicStr(const BasicStr& other) {
    const int len = other.length();
    if (len > 0) assign(other.m_charPtr, len);
  }
  BasicStr(BasicStr&& other) noexcept : m_charPtr(other.m_charPtr), m_capacity(other.m_capacity) {
    other.m_charPtr = nullptr;
    other.m_capacity = 0;
  }
  ~BasicStr() { cleanup(); }

  BasicStr& operator=(const BasicStr& other) {
    if (this != &other) AssignText(other.m_charPtr);
    return *this;
  }

  // Behaves as the copying assignment (a big enough buffer is kept, an empty source leaves a
  // null buffer) and takes the source's buffer only where that one would have been replaced.
  BasicStr& operator=(BasicStr&& other) noexcept {
    if (this == &other) return *this;
    const int len = other.length();
    if (len == 0 || (m_charPtr && m_capacity >= RoundCapacity(len + 1))) {
      AssignText(other.m_charPtr);
      return *this;
    }
    adopt(other.m_charPtr, other.m_capacity);
    other.m_charPtr = nullptr;
    other.m_capacity = 0;
    return *this;
  }

  // An empty text leaves a null buffer; a big enough buffer is kept, never shrunk.
  void AssignText(const Ch* text) {
    if (text == m_charPtr) return;
    const int len = text ? Count(text) : 0;
    if (len == 0) {
      cleanup();
      return;
    }
    const bool inside = m_charPtr && text >= m_charPtr && text < m_charPtr + m_capacity;
    if (m_charPtr && m_capacity >= RoundCapacity(len + 1) && !inside) {
      Copy(m_charPtr, text, len + 1);
      return;
    }
    assign(text, len);
  }

  // A fresh buffer by the capacity rule holding len units of text.
  void assign(const Ch* text, int len) {
    const int need = RoundCapacity(len + 1);
    Ch* buffer = AllocUnits(need);
    Copy(buffer, text, len);
    buffer[len] = Ch(0);
    adopt(buffer, need);
  }

  // Room for need units, the string left empty; a big enough buffer is kept.
  void realloc(int need) {
    const int rounded = RoundCapacity(need);
    if (!m_charPtr || m_capacity < rounded) adopt(AllocUnits(rounded), rounded);
    m_charPtr[0] = Ch(0);
  }

  void adopt(Ch* buffer, int capacity) {
    cleanup();
    m_charPtr = buffer;
    m_capacity = capacity;
  }

  void cleanup() {
    vok::Free(m_charPtr);
    m_charPtr = nullptr;
    m_capacity = 0;
  }

  static Ch* AllocUnits(int units) { return static_cast<Ch*>(vok::Alloc(Bytes(units), nullptr, 0)); }
  static std::size_t Bytes(int units) { return static_cast<std::size_t>(units) * sizeof(Ch); }
  static void Copy(Ch* to, const Ch* from, int units) {
    if (units > 0) std::memcpy(to, from, Bytes(units));
  }
  static int Count(const Ch* text) {
    int len = 0;
    while (text[len]) ++len;
    return len;
  }

  Str& Self() { return static_cast<Str&>(*this); }

  Ch* m_charPtr = nullptr;
  int32_t m_capacity = 0;
};
