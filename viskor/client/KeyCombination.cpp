/*
 * Walks the mask's set bits a 64-bit word at a time, upward or downward, and hashes the words in
 * order.
 */
#include "viskor/client/KeyCombination.h"

int32_t KeyCombination::Next(int32_t after) const {
  const uint32_t from = static_cast<uint32_t>(after + 1);
  for (std::size_t i = from / 64; i < kWords; ++i) {
    uint64_t word = m_words[i];
    // Drops codes below from: after 65 gives from 66, so word 1 loses bits 0 and 1.
    if (i == from / 64) word &= ~uint64_t{0} << (from % 64);
    if (word != 0) return static_cast<int32_t>(i * 64 + static_cast<std::size_t>(std::countr_zero(word)));
  }
  return -1;
}

int32_t KeyCombination::Previous(int32_t before) const {
  const uint32_t limit = before < 0 ? KEY_CODE_LIMIT : static_cast<uint32_t>(before);
  if (limit == 0) return -1;
  const uint32_t last = limit - 1;
  for (std::size_t i = last / 64 + 1; i-- > 0;) {
    uint64_t word = m_words[i];
    // Bit 63 needs no mask, and shifting by 64 would be undefined.
    if (i == last / 64 && last % 64 != 63) word &= (uint64_t{1} << (last % 64 + 1)) - 1;
    if (word != 0) return static_cast<int32_t>(i * 64 + 63 - static_cast<std::size_t>(std::countl_zero(word)));
  }
  return -1;
}

std::size_t KeyCombination::Hash() const {
  std::size_t hash = 0;
  for (uint64_t word : m_words) hash = hash * 0x9E3779B97F4A7C15ull + word;
  return hash;
}
