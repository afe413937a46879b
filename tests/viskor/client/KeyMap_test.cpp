// The key map's own rules: combinations move between impulses, and the search for the held
// keys gives the answer of the plain search over every subset, only with less work.
#include "viskor/client/KeyMap.h"

#include <gtest/gtest.h>

#include <random>

#include "PlainKeySearch.h"

namespace {

using client_tests::PlainMatch;

TEST(KeyMapTest, ACombinationMovesToItsNewImpulseAndAnImpulseKeepsSeveral) {
  KeyMap map;
  map.Add({5}, 1);
  map.Add({6}, 1);
  map.Add({7, 5}, 2);
  map.Add({5}, 3);
  ASSERT_EQ(map.Entries().size(), 3u);
  EXPECT_EQ(map.Entries()[0].combinations, (std::vector<KeyCombination>{{6}}));
  EXPECT_EQ(map.FindCombination({5})->impulse, 3);
  EXPECT_EQ(map.FindCombination({6})->impulse, 1);
  EXPECT_EQ(map.FindCombination({5, 7})->impulse, 2);
  EXPECT_EQ(map.FindCombination({7}), nullptr);
  EXPECT_EQ(map.MaxKeys(), 2u);
  map.Clear();
  EXPECT_EQ(map.FindCombination({6}), nullptr);
  EXPECT_EQ(map.MaxKeys(), 2u);
}

// Random maps of combinations of one to three codes out of twelve, and random held sets of
// up to nine codes: both searches pick the same entry and the same combination.
TEST(KeyMapTest, TheSearchFindsWhatThePlainSearchFinds) {
  std::mt19937 random(7);
  auto code = [&] { return static_cast<uint32_t>(random() % 12) + 1; };
  int found = 0;
  for (int round = 0; round < 300; ++round) {
    KeyMap map;
    const int combinations = static_cast<int>(random() % 12);
    for (int i = 0; i < combinations; ++i) {
      KeyCombination keys;
      const int size = static_cast<int>(random() % 3) + 1;
      for (int k = 0; k < size; ++k) keys.Insert(code());
      map.Add(keys, static_cast<int32_t>(random() % 8) + 1);
    }
    KeyCombination rest;
    const int held = static_cast<int>(random() % 10);
    for (int k = 0; k < held; ++k) rest.Insert(code());
    const uint32_t key = code();
    rest.Erase(key);
    KeyCombination plain, bounded;
    const KeyMap::Entry* expected = PlainMatch(map, rest, key, plain);
    const KeyMap::Entry* entry = map.Match(rest, key, bounded);
    ASSERT_EQ(entry, expected) << "round " << round;
    if (entry) {
      EXPECT_EQ(bounded, plain) << "round " << round;
    }
    found += entry ? 1 : 0;
  }
  // Both kinds of answer are well represented.
  EXPECT_GT(found, 50);
  EXPECT_LT(found, 250);
}

TEST(KeyMapTest, FindImpulseForAnyHeldKeyTriesTheLargestCodeFirst) {
  KeyMap map;
  map.Add({3}, 1);
  map.Add({9}, 2);
  KeyCombination matched;
  EXPECT_EQ(map.FindImpulse({3, 9}, -1, matched), 2);
  EXPECT_EQ(matched, (KeyCombination{9}));
  EXPECT_EQ(map.FindImpulse({3, 9}, 3, matched), 1);
  EXPECT_EQ(map.FindImpulse({4}, -1, matched), 0);
  EXPECT_TRUE(matched.Empty());
}

TEST(KeyCombinationTest, IteratesInOrderBothWays) {
  const KeyCombination keys{264, 1, 63, 64, 128, 0};
  std::vector<int32_t> up, down;
  for (int32_t c = keys.Next(-1); c >= 0; c = keys.Next(c)) up.push_back(c);
  for (int32_t c = keys.Previous(-1); c >= 0; c = keys.Previous(c)) down.push_back(c);
  EXPECT_EQ(up, (std::vector<int32_t>{0, 1, 63, 64, 128, 264}));
  EXPECT_EQ(down, (std::vector<int32_t>{264, 128, 64, 63, 1, 0}));
  EXPECT_FALSE(KeyCombination().Insert(KEY_CODE_LIMIT));
  EXPECT_EQ(keys.Size(), 6u);
}

}  // namespace
