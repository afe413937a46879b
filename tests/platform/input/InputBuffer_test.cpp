/*
 * Replays buffered key changes to a reader that knows only the state it saw last. Changes are
 * pushed oldest first; Follow compares the reader's view with the current state, reports presses
 * and releases in order and brings the view up to date. Undo goes the other way, from the current
 * state back to the one before the first buffered change. The buffer has a fixed capacity, so the
 * state has to make up for changes that did not fit.
 */
#include "platform/input/InputBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using plat::InputBuffer;
using plat::InputChange;
using plat::kInputHeld;

constexpr uint8_t H = kInputHeld;

// What Follow reported, as "+3" for a press of index 3 and "-3" for its release.
std::vector<std::string> Follow(const InputBuffer& buffer, std::array<uint8_t, 4>& view,
                                const std::array<uint8_t, 4>& now) {
  std::vector<std::string> reported;
  // Follow also writes to view, so a second call with the same view would continue from the new
  // state.
  buffer.Follow(view, now, [&](uint8_t index, bool down) {
    reported.push_back((down ? "+" : "-") + std::to_string(index));
  });
  return reported;
}

struct FollowCase {
  const char* name;
  std::array<uint8_t, 4> view;  // what the reader saw last
  std::vector<InputChange> changes;
  std::array<uint8_t, 4> now;
  std::vector<std::string> reported;
};

void PrintTo(const FollowCase& c, std::ostream* out) { *out << c.name; }

class FollowTest : public ::testing::TestWithParam<FollowCase> {};

TEST_P(FollowTest, ReportsEveryPressAndReleaseInOrderAndEndsOnTheState) {
  const FollowCase& c = GetParam();
  InputBuffer buffer;
  for (const InputChange& change : c.changes) ASSERT_TRUE(buffer.Push(change));
  std::array<uint8_t, 4> view = c.view;
  EXPECT_EQ(Follow(buffer, view, c.now), c.reported);
  // Whatever was buffered or missed, the view must end equal to the state; otherwise the next
  // Follow would report changes twice or lose them.
  EXPECT_EQ(view, c.now);
}

// In ChangesMissedBeforeTheBuffer, taking the press of 3 back from {0, H, 0, H} leaves {0, H, 0,
// 0}. Compared with the view {H, 0, 0, 0} this gives -0 and +1, and only then comes the buffered
// +3. In the tap case view and state are equal, so just the buffer can tell that the key went
// down.
INSTANTIATE_TEST_SUITE_P(
    Cases, FollowTest,
    ::testing::Values(
        FollowCase{"TapThatCancelsOutInTheState", {0, 0, 0, 0}, {{1, true}, {1, false}}, {0, 0, 0, 0}, {"+1", "-1"}},
        FollowCase{"OverlappingKeys",
                   {0, 0, 0, 0},
                   {{2, true}, {0, true}, {2, false}, {0, false}},
                   {0, 0, 0, 0},
                   {"+2", "+0", "-2", "-0"}},
        FollowCase{"ReleaseOfAKeyHeldBefore", {0, H, 0, 0}, {{1, false}, {1, true}}, {0, H, 0, 0}, {"-1", "+1"}},
        // Made while nothing was buffered: reported before the buffered changes.
        FollowCase{"ChangesMissedBeforeTheBuffer", {H, 0, 0, 0}, {{3, true}}, {0, H, 0, H}, {"-0", "+1", "+3"}},
        FollowCase{"NothingBuffered", {H, 0, 0, 0}, {}, {0, 0, H, 0}, {"-0", "+2"}},
        FollowCase{"NothingChanged", {0, H, 0, 0}, {}, {0, H, 0, 0}, {}},
        FollowCase{"IndexOutsideTheStateIsSkipped", {0, 0, 0, 0}, {{9, true}, {0, true}}, {H, 0, 0, 0}, {"+0"}}),
    [](const ::testing::TestParamInfo<FollowCase>& info) { return std::string(info.param.name); });

TEST(InputBufferTest, UndoGivesTheStateBeforeTheFirstChange) {
  InputBuffer buffer;
  buffer.Push({0, true});
  buffer.Push({1, false});
  buffer.Push({0, false});
  buffer.Push({1, true});
  std::array<uint8_t, 4> state = {0, H, H, 0};
  // Changes must be undone newest first: 1 up, 0 down, 1 down, 0 up ends at {0, H, H, 0}. Oldest
  // first would end at {H, 0, H, 0}.
  buffer.Undo(state);
  EXPECT_EQ(state, (std::array<uint8_t, 4>{0, H, H, 0}));
  InputBuffer one;
  one.Push({3, true});
  std::array<uint8_t, 4> pressed = {0, 0, 0, H};
  one.Undo(pressed);
  EXPECT_EQ(pressed, (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

// A full buffer keeps its oldest changes; the state still tells the end, which Follow reports
// last.
TEST(InputBufferTest, AFullBufferDropsTheNewestAndTheStateCatchesUp) {
  InputBuffer buffer;
  // Even steps press and odd steps release. The last buffered change is expected to be a press
  // below, which holds only while kCapacity is odd.
  for (std::size_t i = 0; i < InputBuffer::kCapacity; ++i) ASSERT_TRUE(buffer.Push({0, i % 2 == 0}));
  EXPECT_FALSE(buffer.Push({2, true}));
  EXPECT_EQ(buffer.Size(), InputBuffer::kCapacity);
  std::array<uint8_t, 4> view{};
  // Key 2 is down in the state but its press was refused. With room left in the buffer such a
  // change would count as older and be reported first; with a full one it comes last.
  const std::vector<std::string> reported = Follow(buffer, view, {H, 0, H, 0});
  ASSERT_EQ(reported.size(), InputBuffer::kCapacity + 1);
  EXPECT_EQ(reported.front(), "+0");
  EXPECT_EQ(reported[InputBuffer::kCapacity - 1], "+0");
  EXPECT_EQ(reported.back(), "+2");
}

TEST(InputBufferTest, PopTakesTheOldestAndWrapsAround) {
  InputBuffer buffer;
  // Enough rounds to pass the end of the storage more than once. The remainder keeps the index at
  // 200 or below, so it fits in uint8_t.
  for (std::size_t round = 0; round < 2 * InputBuffer::kCapacity; ++round) {
    ASSERT_TRUE(buffer.Push({static_cast<uint8_t>(round % 200), true}));
    ASSERT_TRUE(buffer.Push({static_cast<uint8_t>(round % 200 + 1), false}));
    EXPECT_EQ(buffer[0].index, round % 200);
    buffer.Pop();
    EXPECT_EQ(buffer[0].index, round % 200 + 1);
    EXPECT_FALSE(buffer[0].down);
    buffer.Pop();
    ASSERT_TRUE(buffer.Empty());
  }
  // Popping an empty buffer does nothing; a count that went below zero would make it look filled.
  buffer.Pop();
  EXPECT_TRUE(buffer.Empty());
}

}  // namespace
