// The glyph records of a font by character.

#include "engine/ui/GlyphTable.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(GlyphTableTest, KeepsTheFirstRecordOfACharacter) {
  GlyphTable<int> table;
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.Find(u'A'), nullptr);
  table.Add(u'A', 1);
  table.Add(u'A', 2);
  table.Add(u'\u0410', 3);
  ASSERT_NE(table.Find(u'A'), nullptr);
  EXPECT_EQ(*table.Find(u'A'), 1);
  EXPECT_EQ(*table.Find(u'\u0410'), 3);
  // Same low byte in another block, and a neighbour in the same block.
  EXPECT_EQ(table.Find(u'\u0141'), nullptr);
  EXPECT_EQ(table.Find(u'B'), nullptr);
  EXPECT_EQ(table.size(), 2u);
  table.clear();
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.Find(u'A'), nullptr);
}

// Every high byte makes a block of its own: the last of the 256 must still be found.
TEST(GlyphTableTest, HoldsACharacterOfEveryBlock) {
  GlyphTable<int> table;
  for (int high = 255; high >= 0; --high) table.Add(static_cast<char16_t>(high * 256 + 7), high);
  EXPECT_EQ(table.size(), 256u);
  for (int high = 0; high < 256; ++high) {
    const int* found = table.Find(static_cast<char16_t>(high * 256 + 7));
    ASSERT_NE(found, nullptr) << high;
    EXPECT_EQ(*found, high);
    EXPECT_EQ(table.Find(static_cast<char16_t>(high * 256 + 8)), nullptr) << high;
  }
}

TEST(GlyphTableTest, VisitsInCharacterOrderAndCopiesApart) {
  GlyphTable<int> table;
  for (char16_t ch : {u'\uFFFF', u'z', u'\u0410', u'a', u'\0'}) table.Add(ch, static_cast<int>(ch));
  GlyphTable<int> copy = table;
  copy.ForEach([](char16_t, int& record) { record = -record; });

  std::vector<std::pair<char16_t, int>> seen;
  std::as_const(table).ForEach([&seen](char16_t ch, const int& record) { seen.emplace_back(ch, record); });
  const std::vector<std::pair<char16_t, int>> expected = {
      {u'\0', 0}, {u'a', 0x61}, {u'z', 0x7A}, {u'\u0410', 0x410}, {u'\uFFFF', 0xFFFF}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(*copy.Find(u'z'), -0x7A);
}

}  // namespace
