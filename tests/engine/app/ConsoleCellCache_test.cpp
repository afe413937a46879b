// What the console's drawing host keeps while a frame draws: a one-byte text's wide form and
// a one-character text's size, only inside a text bracket and only for the font it was
// measured in.

#include <gtest/gtest.h>

#include "engine/app/ConsoleCellCache.h"

namespace {

const int kFontA = 1;
const int kFontB = 2;

TEST(ConsoleCellCache, KeepsOneCharacterTextsInsideABracket) {
  ConsoleCellCache cache;
  cache.StoreWide(CStr("a"), CStrW(u"a"));
  cache.StoreSize(CStrW(u"a"), &kFontA, CVector2(6.0f, 12.0f));
  EXPECT_EQ(cache.FindWide(CStr("a")), nullptr) << "nothing is kept outside a bracket";
  EXPECT_EQ(cache.FindSize(CStrW(u"a"), &kFontA), nullptr);

  cache.Open();
  cache.StoreWide(CStr("a"), CStrW(u"a"));
  cache.StoreWide(CStr("ab"), CStrW(u"ab"));
  cache.StoreSize(CStrW(u"a"), &kFontA, CVector2(6.0f, 12.0f));
  ASSERT_NE(cache.FindWide(CStr("a")), nullptr);
  EXPECT_EQ(*cache.FindWide(CStr("a")), CStrW(u"a"));
  EXPECT_EQ(cache.FindWide(CStr("ab")), nullptr) << "longer texts are not kept";
  EXPECT_EQ(cache.FindWide(CStr("b")), nullptr);
  ASSERT_NE(cache.FindSize(CStrW(u"a"), &kFontA), nullptr);
  EXPECT_EQ(cache.FindSize(CStrW(u"a"), &kFontA)->x, 6.0f);

  cache.Close();
  EXPECT_EQ(cache.FindWide(CStr("a")), nullptr);
  cache.Open();
  EXPECT_EQ(cache.FindWide(CStr("a")), nullptr) << "a new bracket starts afresh";
  EXPECT_EQ(cache.FindSize(CStrW(u"a"), &kFontA), nullptr);
}

// Characters sharing a slot (same low byte) do not stand for each other.
TEST(ConsoleCellCache, SizesBelongToTheirCharacterAndFont) {
  ConsoleCellCache cache;
  cache.Open();
  cache.StoreSize(CStrW(u"A"), &kFontA, CVector2(6.0f, 12.0f));
  const char16_t sameSlot[2] = {static_cast<char16_t>(u'A' + 0x100), 0};
  EXPECT_EQ(cache.FindSize(CStrW(sameSlot), &kFontA), nullptr);
  EXPECT_EQ(cache.FindSize(CStrW(u"A"), &kFontB), nullptr) << "another font";
  cache.StoreSize(CStrW(u"A"), &kFontB, CVector2(9.0f, 20.0f));
  EXPECT_EQ(cache.FindSize(CStrW(u"A"), &kFontB)->x, 9.0f);
  EXPECT_EQ(cache.FindSize(CStrW(u"A"), &kFontA), nullptr) << "the first font's sizes went with the switch";
}

}  // namespace
