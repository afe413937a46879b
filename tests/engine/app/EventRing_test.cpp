/*
 * Fills and drains an EventRing to pin down its capacity, its first-in first-out order and its
 * refusal of events when full. Events carry a running number, so a lost, repeated or reordered one
 * shows up as a wrong number. The last test fixes the memory layout of AppEvent.
 */
#include "engine/app/EventRing.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

namespace {

AppEvent Numbered(int32_t n) { return AppEvent{0.0, AE_USER, n, 0, 0, 0, 0}; }

// The ring is large (160 KB); tests keep it off the stack.
class EventRingTest : public ::testing::Test {
 protected:
  void Fill(int32_t count) {
    // A failed assertion here returns from Fill only, and the calling test goes on.
    for (int32_t i = 0; i < count; ++i) ASSERT_TRUE(m_ring->Push(Numbered(i))) << "event " << i;
  }

  std::unique_ptr<EventRing> m_ring = std::make_unique<EventRing>();
};

TEST_F(EventRingTest, HoldsOneEventLessThanItHasSlots) {
  Fill(EventRing::kSlots - 1);
  EXPECT_EQ(m_ring->Count(), 4999);
  EXPECT_FALSE(m_ring->Push(Numbered(-1)));
  EXPECT_EQ(m_ring->Count(), 4999);
}

TEST_F(EventRingTest, DroppedEventLeavesTheWaitingOnesAndRoomReturnsAfterATake) {
  Fill(EventRing::kSlots - 1);
  ASSERT_FALSE(m_ring->Push(Numbered(-1)));
  AppEvent event;
  ASSERT_TRUE(m_ring->Pop(event));
  EXPECT_EQ(event.data0, 0);
  EXPECT_TRUE(m_ring->Push(Numbered(5000)));
  // Event 0 has been taken, so 1 to 4998 must come out before the late 5000; the refused -1 must
  // not appear.
  for (int32_t expected = 1; expected < EventRing::kSlots - 1; ++expected) {
    ASSERT_TRUE(m_ring->Pop(event));
    ASSERT_EQ(event.data0, expected);
  }
  ASSERT_TRUE(m_ring->Pop(event));
  EXPECT_EQ(event.data0, 5000);
  EXPECT_TRUE(m_ring->IsEmpty());
}

TEST_F(EventRingTest, KeepsOrderAcrossTheWrap) {
  AppEvent event;
  // With 5000 slots, the second round's 3000 events run past the end of the ring.
  for (int32_t round = 0; round < 3; ++round) {
    Fill(3000);
    for (int32_t i = 0; i < 3000; ++i) {
      ASSERT_TRUE(m_ring->Pop(event));
      ASSERT_EQ(event.data0, i);
    }
  }
  EXPECT_FALSE(m_ring->Pop(event));
}

TEST_F(EventRingTest, ClearEmptiesTheRing) {
  Fill(10);
  m_ring->Clear();
  AppEvent event;
  EXPECT_TRUE(m_ring->IsEmpty());
  EXPECT_FALSE(m_ring->Pop(event));
}

TEST(AppEventTest, IsThirtyTwoBytesWithTheTimeFirst) {
  EXPECT_EQ(sizeof(AppEvent), 32u);
  EXPECT_EQ(offsetof(AppEvent, time), 0u);
  EXPECT_EQ(offsetof(AppEvent, type), 8u);
  EXPECT_EQ(offsetof(AppEvent, data0), 12u);
}

}  // namespace
