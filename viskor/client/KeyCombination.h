#pragma once
// KeyCombination: a set of key codes, iterated in ascending order. Codes 1-255 are keyboard
// scan codes; the mouse and the folded modifiers follow (InputCode). The set is a bit mask
// over every code there is, so copies, comparisons and lookups cost a few words.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

// The codes past the keyboard's scan codes.
enum InputCode : uint32_t {
  KEY_MOUSE_LEFT = 256,
  KEY_MOUSE_RIGHT = 257,
  KEY_MOUSE_MIDDLE = 258,
  KEY_MOUSE_MOVE = 259,    // over the game view
  KEY_MOUSE_WHEEL = 260,
  KEY_CTRL = 261,          // left or right
  KEY_ALT = 262,
  KEY_SHIFT = 263,
  KEY_MOUSE_MOVE_UI = 264,  // over an interface window
  KEY_CODE_LIMIT = 265,     // codes are below it
};

class KeyCombination {
 public:
  KeyCombination() = default;
  KeyCombination(std::initializer_list<uint32_t> codes) {
    for (uint32_t code : codes) Insert(code);
  }

  // Codes at or past KEY_CODE_LIMIT are refused.
  bool Insert(uint32_t code) {
    if (code >= KEY_CODE_LIMIT) return false;
    m_words[code / 64] |= Bit(code);
    return true;
  }
  void Erase(uint32_t code) {
    if (code < KEY_CODE_LIMIT) m_words[code / 64] &= ~Bit(code);
  }
  bool Contains(uint32_t code) const { return code < KEY_CODE_LIMIT && (m_words[code / 64] & Bit(code)) != 0; }
  KeyCombination With(uint32_t code) const {
    KeyCombination copy = *this;
    copy.Insert(code);
    return copy;
  }
  KeyCombination Without(uint32_t code) const {
    KeyCombination copy = *this;
    copy.Erase(code);
    return copy;
  }
  // Every code of other removed.
  KeyCombination Minus(const KeyCombination& other) const {
    KeyCombination copy;
    for (std::size_t i = 0; i < kWords; ++i) copy.m_words[i] = m_words[i] & ~other.m_words[i];
    return copy;
  }
  bool IsSubsetOf(const KeyCombination& other) const {
    for (std::size_t i = 0; i < kWords; ++i) {
      if ((m_words[i] & ~other.m_words[i]) != 0) return false;
    }
    return true;
  }

  uint32_t Size() const {
    uint32_t count = 0;
    for (uint64_t word : m_words) count += static_cast<uint32_t>(std::popcount(word));
    return count;
  }
  bool Empty() const { return Size() == 0; }
  void Clear() { *this = KeyCombination(); }
  // The smallest code above after (or the smallest code when after is -1); -1 when none.
  int32_t Next(int32_t after) const;
  // The largest code below before (or the largest code when before is -1); -1 when none.
  int32_t Previous(int32_t before) const;
  std::size_t Hash() const;

  bool operator==(const KeyCombination& other) const = default;

 private:
  static constexpr std::size_t kWords = (KEY_CODE_LIMIT + 63) / 64;
  static constexpr uint64_t Bit(uint32_t code) { return uint64_t{1} << (code % 64); }

  uint64_t m_words[kWords] = {};
};

// Ascending: for (int32_t code = keys.Next(-1); code >= 0; code = keys.Next(code)).

struct KeyCombinationHash {
  std::size_t operator()(const KeyCombination& keys) const { return keys.Hash(); }
};
