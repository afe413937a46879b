#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "InputTest.h"
#include "platform/input/ScanCodes.h"

namespace inkavel_test {
namespace {

class KeyRepeatTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    Start();
  }

  // How many events of each kind came for the key since the last look.
  struct Count {
    int presses = 0;
    int releases = 0;
  };
  Count Take(uint8_t scan) {
    Count count;
    for (const Event& event : Drain()) {
      if (event.scan != scan) continue;
      ++(event.pressed ? count.presses : count.releases);
    }
    return count;
  }
};

TEST_F(KeyRepeatTest, HeldKeyRepeatsOncePerIntervalAndStopsWhenReleased) {
  ASSERT_EQ(m_input->SetKeyRepeat(300), 300);
  Press(kA);
  EXPECT_EQ(Take(kA).presses, 1);
  Advance(299);
  EXPECT_EQ(Take(kA).presses, 0);
  Advance(1);
  EXPECT_EQ(Take(kA).presses, 1);
  Advance(300);
  EXPECT_EQ(Take(kA).presses, 1);
  Release(kA);
  const Count released = Take(kA);
  EXPECT_EQ(released.presses, 0);
  EXPECT_EQ(released.releases, 1);
  Advance(1000);
  EXPECT_EQ(Take(kA).presses, 0);
}

TEST_F(KeyRepeatTest, StartsAt200AndANewIntervalCountsFromTheNextRepeat) {
  Press(kA);
  Advance(199);
  EXPECT_EQ(Take(kA).presses, 1);  // the press itself
  Advance(1);
  EXPECT_EQ(Take(kA).presses, 1);
  EXPECT_EQ(m_input->SetKeyRepeat(500), 500);
  Advance(200);  // armed before the change
  EXPECT_EQ(Take(kA).presses, 1);
  Advance(499);
  EXPECT_EQ(Take(kA).presses, 0);
  Advance(1);
  EXPECT_EQ(Take(kA).presses, 1);
}

TEST_F(KeyRepeatTest, RepeatsCarryTheModifiersHeld) {
  PressAll({plat::DIK_LSHIFT, kA});
  Drain();
  Advance(200);
  EXPECT_EQ(Drain(), std::vector<Event>{Down(INPUT_MOD_LSHIFT | 'A', kA)});
}

// A key tapped again just as the repeat of its last tap falls due is a new press: the thread
// may wake for the repeat while the new press waits unread, and repeating on that state would
// type the key twice. The press comes from another thread at the same moment, so each round
// meets the thread somewhere else.
TEST_F(KeyRepeatTest, AKeyPressedAgainAsItsRepeatFallsDueIsPressedOnce) {
  constexpr int kRounds = 300;
  int extra = 0;
  for (int round = 0; round < kRounds; ++round) {
    Press(kA);
    Release(kA);
    Advance(199);
    Take(kA);
    // The new press's own repeat is 200 ms away whichever comes first.
    std::thread presser([this] { m_device.KeyDown(kA); });
    m_device.Waits().AdvanceClock(1);
    presser.join();
    Settle();
    extra += Take(kA).presses - 1;
    Release(kA);
    Take(kA);
    Advance(1000);
  }
  EXPECT_EQ(extra, 0) << "presses beyond one in " << kRounds << " rounds";
}

TEST_F(KeyRepeatTest, OnlyTheLastPressedKeyRepeats) {
  PressAll({kA, kB});
  Drain();
  Advance(200);
  EXPECT_EQ(Drain(), std::vector<Event>{Down('b', kB)});
}

TEST_F(KeyRepeatTest, MouseMotionDoesNotPostponeTheRepeat) {
  Press(kA);
  Drain();
  for (int i = 0; i < 4; ++i) {
    Advance(50);
    m_device.MouseMotion(1, 0);
    Settle();
  }
  EXPECT_EQ(Take(kA).presses, 1);
}

// The window layer hands over key changes once a frame and says so with Pumped. A frame that
// stalls past the repeat's moment may still hold back the release: the repeat waits for it.
TEST_F(KeyRepeatTest, AStalledWindowHoldsTheRepeatBackUntilItPumpsAgain) {
  m_device.Pumped();
  Press(kA);
  EXPECT_EQ(Take(kA).presses, 1);
  Advance(300);
  EXPECT_EQ(Take(kA).presses, 0);
  m_device.KeyUp(kA);
  m_device.Pumped();
  Settle();
  const Count released = Take(kA);
  EXPECT_EQ(released.presses, 0);
  EXPECT_EQ(released.releases, 1);
}

TEST_F(KeyRepeatTest, AHeldKeyRepeatsAtTheFirstPumpOnceDue) {
  m_device.Pumped();
  Press(kA);
  Drain();
  Advance(250);
  EXPECT_EQ(Take(kA).presses, 0);
  m_device.Pumped();
  Settle();
  EXPECT_EQ(Take(kA).presses, 1);
  Advance(150);  // the next repeat is due 200 after the last
  m_device.Pumped();
  Settle();
  EXPECT_EQ(Take(kA).presses, 0);
  Advance(50);
  m_device.Pumped();
  Settle();
  EXPECT_EQ(Take(kA).presses, 1);
}

struct IntervalCase {
  int asked;
  int stored;
};

void PrintTo(const IntervalCase& c, std::ostream* out) { *out << c.asked << " -> " << c.stored; }

class RepeatIntervalTest : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(RepeatIntervalTest, IsClampedTo100Through1000) {
  IInput* input = CreateInput(g_Kernel);
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->SetKeyRepeat(GetParam().asked), GetParam().stored);
  input->DecRef();
}

INSTANTIATE_TEST_SUITE_P(Intervals, RepeatIntervalTest,
                         ::testing::Values(IntervalCase{50, 100}, IntervalCase{5000, 1000}, IntervalCase{300, 300},
                                           IntervalCase{100, 100}, IntervalCase{1000, 1000},
                                           IntervalCase{-20, 100}),
                         [](const ::testing::TestParamInfo<IntervalCase>& info) {
                           const int asked = info.param.asked;
                           return (asked < 0 ? "AskedMinus" : "Asked") + std::to_string(asked < 0 ? -asked : asked);
                         });

}  // namespace
}  // namespace inkavel_test
