// Presses and releases that reach the polling thread in one read, as they do when the window
// layer hands over a frame's worth of events at once: each still gives its event, in order.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "InputTest.h"
#include "platform/input/ScanCodes.h"

namespace inkavel_test {
namespace {

using plat::DIK_LSHIFT;

// "abcdefghij" on the US layout.
constexpr std::pair<uint8_t, char> kTenKeys[] = {{0x1E, 'a'}, {0x30, 'b'}, {0x2E, 'c'}, {0x20, 'd'}, {0x12, 'e'},
                                                 {0x21, 'f'}, {0x22, 'g'}, {0x23, 'h'}, {0x17, 'i'}, {0x24, 'j'}};

class ShortPressTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    Start();
  }

  void Tap(uint8_t scan) {
    m_device.KeyDown(scan);
    m_device.KeyUp(scan);
  }

  // Whether each of the first three buttons is down after one more frame.
  std::vector<int> Frame() {
    m_input->UpdateMouse();
    return {m_input->IsMouseButtonDown(0), m_input->IsMouseButtonDown(1), m_input->IsMouseButtonDown(2)};
  }
};

TEST_F(ShortPressTest, AKeyTappedBetweenTwoReadsGivesAPressAndARelease) {
  AtOnce([&] { Tap(kA); });
  EXPECT_EQ(Drain(), (std::vector<Event>{Down('a', kA), Up('a', kA)}));
}

TEST_F(ShortPressTest, TenKeysTypedBetweenTwoReadsAllArriveInOrder) {
  AtOnce([&] {
    for (const auto& [scan, character] : kTenKeys) Tap(scan);
  });
  std::vector<Event> expected;
  for (const auto& [scan, character] : kTenKeys) {
    expected.push_back(Down(static_cast<uint16_t>(character), scan));
    expected.push_back(Up(static_cast<uint16_t>(character), scan));
  }
  EXPECT_EQ(Drain(), expected);
}

// A fast typist presses the next key before letting go of the last.
TEST_F(ShortPressTest, OverlappingKeysKeepTheirOrder) {
  AtOnce([&] {
    m_device.KeyDown(kA);
    m_device.KeyDown(kB);
    m_device.KeyUp(kA);
    m_device.KeyUp(kB);
  });
  EXPECT_EQ(Drain(), (std::vector<Event>{Down('a', kA), Down('b', kB), Up('a', kA), Up('b', kB)}));
}

TEST_F(ShortPressTest, EachEventCarriesTheModifiersHeldAtItsMoment) {
  AtOnce([&] {
    m_device.KeyDown(DIK_LSHIFT);
    Tap(kA);
    m_device.KeyUp(DIK_LSHIFT);
    Tap(kB);
  });
  EXPECT_EQ(Drain(), (std::vector<Event>{Down(INPUT_MOD_LSHIFT | 7, DIK_LSHIFT), Down(INPUT_MOD_LSHIFT | 'A', kA),
                                         Up(INPUT_MOD_LSHIFT | 'A', kA), Up(7, DIK_LSHIFT), Down('b', kB),
                                         Up('b', kB)}));
}

// A repeat that finds its key let go makes the next read report the held keys again; the
// taps of that read still come through.
TEST_F(ShortPressTest, TapsSurviveTheReadAfterARepeatStopped) {
  Press(DIK_LSHIFT);
  Press(kA);
  Release(kA);
  Advance(200);
  Drain();
  AtOnce([&] { Tap(kB); });
  EXPECT_EQ(Drain(), (std::vector<Event>{Down(INPUT_MOD_LSHIFT | 7, DIK_LSHIFT), Down(INPUT_MOD_LSHIFT | 'B', kB),
                                         Up(INPUT_MOD_LSHIFT | 'B', kB)}));
}

TEST_F(ShortPressTest, TapsAfterAFlushArriveAfterTheHeldKeys) {
  Press(kA);
  m_input->FlushEvents();
  AtOnce([&] { Tap(kB); });
  EXPECT_EQ(Drain(), (std::vector<Event>{Down('a', kA), Down('b', kB), Up('b', kB)}));
}

// The thread acquires the device only after the focus came back: what was typed meanwhile
// waits for it.
TEST_F(ShortPressTest, KeysTypedAsTheFocusReturnsAreKept) {
  m_device.Focus(false);
  AtOnce([&] {
    m_device.Focus(true);
    Tap(kA);
  });
  EXPECT_EQ(Drain(), (std::vector<Event>{Down('a', kA), Up('a', kA)}));
}

TEST_F(ShortPressTest, AClickShorterThanAFrameIsSeenDownForOneFrame) {
  AtOnce([&] {
    m_device.Button(0, true);
    m_device.Button(0, false);
  });
  EXPECT_EQ(Frame(), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(Frame(), (std::vector<int>{0, 0, 0}));
}

TEST_F(ShortPressTest, ButtonChangesWithinAFrameSpreadOverFramesInOrder) {
  AtOnce([&] {
    m_device.Button(0, true);
    m_device.Button(1, true);
    m_device.Button(0, false);
    m_device.Button(0, true);
    m_device.Button(2, true);
    m_device.Button(0, false);
  });
  EXPECT_EQ(Frame(), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(Frame(), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(Frame(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(Frame(), (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(Frame(), (std::vector<int>{0, 1, 1}));
}

}  // namespace
}  // namespace inkavel_test
