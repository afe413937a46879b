#include "core/Random.h"

#include <gtest/gtest.h>

#include <set>

TEST(Random, DrawsStayInTheRandRange) {
  Random random(12345);
  std::set<int32_t> seen;
  for (int i = 0; i < 100000; ++i) {
    int32_t r = random.Next();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, Random::MAX);
    seen.insert(r);
  }
  // A generator stuck in a short cycle or on a few bits would cover far less of the range.
  EXPECT_GT(seen.size(), 30000u);
}

TEST(Random, SameSeedRepeatsTheSequence) {
  Random a(7);
  Random b(99);
  b.Seed(7);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Next(), b.Next());
}

TEST(Random, DifferentSeedsGiveDifferentSequences) {
  Random a(1);
  Random b(2);
  int same = 0;
  for (int i = 0; i < 100; ++i) same += a.Next() == b.Next() ? 1 : 0;
  EXPECT_LT(same, 5);
}

TEST(Random, ProcessGeneratorIsOneSharedInstance) {
  EXPECT_EQ(&Random::Process(), &Random::Process());
  Random::Process().Seed(3);
  Random expected(3);
  EXPECT_EQ(Random::Process().Next(), expected.Next());
}
