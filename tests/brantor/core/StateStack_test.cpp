/*
 * Checks that a state stack copies its top on Push, returns to the older value on Pop, and stays
 * within its bounds when either is called too often.
 */
#include "brantor/StateStack.h"

#include <gtest/gtest.h>

namespace {

TEST(StateStack, PushCopiesTheValueInForceAndPopReturnsToIt) {
  StateStack<int> stack;
  stack.Reset(3);
  stack.Push();
  EXPECT_EQ(stack.Top(), 3);
  stack.Top() = 7;
  stack.Pop();
  EXPECT_EQ(stack.Top(), 3);
  EXPECT_EQ(stack.Depth(), 0);
}

TEST(StateStack, StaysWithinItsSixtyFourEntries) {
  StateStack<float> stack;
  stack.Reset(1.0f);
  // Pushes beyond the last entry leave the depth alone, so later values overwrite the top, which
  // ends as 99. The surplus pops stop at depth 0 and keep the 1 set by Reset.
  for (int i = 0; i < 100; ++i) {
    stack.Push();
    stack.Top() = static_cast<float>(i);
  }
  EXPECT_EQ(stack.Depth(), StateStack<float>::kDepth - 1);
  EXPECT_EQ(stack.Top(), 99.0f);
  for (int i = 0; i < 100; ++i) stack.Pop();
  EXPECT_EQ(stack.Depth(), 0);
  EXPECT_EQ(stack.Top(), 1.0f);
}

}  // namespace
