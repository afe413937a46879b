#pragma once
// GlyphTable: a font's records by character, looked up in constant time, since measuring and
// drawing text look up every character of it. Characters are grouped in blocks of 256 by
// their high byte; a block is made when its first record comes, so a font of a few scripts
// keeps a few blocks. Records are visited in character order.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

template <class T>
class GlyphTable {
 public:
  // Adds the record unless the character has one already (the first record stays).
  void Add(char16_t ch, const T& record) {
    Block& block = BlockFor(ch);
    const std::size_t low = Low(ch);
    if (block.present[low]) return;
    block.present[low] = true;
    block.records[low] = record;
    ++m_size;
  }

  // The character's record, or null.
  const T* Find(char16_t ch) const {
    const uint16_t slot = m_blockOf[High(ch)];
    if (slot == kNoBlock) return nullptr;
    const Block& block = m_blocks[slot];
    return block.present[Low(ch)] ? &block.records[Low(ch)] : nullptr;
  }

  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }

  void clear() {
    m_blockOf.fill(kNoBlock);
    m_blocks.clear();
    m_size = 0;
  }

  // Calls visit(ch, record) for every record, in character order; the record may be changed
  // when the table is not const.
  template <class Visit>
  void ForEach(Visit visit) {
    Walk(*this, visit);
  }
  template <class Visit>
  void ForEach(Visit visit) const {
    Walk(*this, visit);
  }

 private:
  static constexpr std::size_t kBlockSize = 256;
  static constexpr std::size_t kBlockCount = 256;
  static constexpr uint16_t kNoBlock = 0xFFFF;

  struct Block {
    std::array<T, kBlockSize> records{};
    std::bitset<kBlockSize> present;
  };

  static std::size_t High(char16_t ch) { return static_cast<std::size_t>(ch) / kBlockSize; }
  static std::size_t Low(char16_t ch) { return static_cast<std::size_t>(ch) % kBlockSize; }

  template <class Table, class Visit>
  static void Walk(Table& table, Visit& visit) {
    for (std::size_t high = 0; high < kBlockCount; ++high) {
      if (table.m_blockOf[high] == kNoBlock) continue;
      auto& block = table.m_blocks[table.m_blockOf[high]];
      for (std::size_t low = 0; low < kBlockSize; ++low) {
        if (block.present[low]) visit(static_cast<char16_t>(high * kBlockSize + low), block.records[low]);
      }
    }
  }

  Block& BlockFor(char16_t ch) {
    uint16_t& slot = m_blockOf[High(ch)];
    if (slot == kNoBlock) {
      slot = static_cast<uint16_t>(m_blocks.size());
      m_blocks.emplace_back();
    }
    return m_blocks[slot];
  }

  // Index into m_blocks by high byte; kNoBlock where no record has come.
  std::array<uint16_t, kBlockCount> m_blockOf = MakeEmptyIndex();
  std::vector<Block> m_blocks;
  std::size_t m_size = 0;

  static std::array<uint16_t, kBlockCount> MakeEmptyIndex() {
    std::array<uint16_t, kBlockCount> index;
    index.fill(kNoBlock);
    return index;
  }
};
