// The input script under a timer stepped by frames: the frames' game time plays it, and a
// frame that waits for a key, which steps no game time, still counts one step of the script,
// so that the script can press the key that ends the wait.
#include "engine/app/InputReplay.h"

#include <gtest/gtest.h>

#include <array>

#include "core/Timer.h"
#include "platform/input/InputDevice.h"
#include "support/EngineTest.h"

namespace {

class InputReplayWaitTest : public ::testing::Test {
 protected:
  InputReplayWaitTest() { Device().SetWindow(&m_window); }
  ~InputReplayWaitTest() override { Device().SetWindow(nullptr); }

  static plat::InputDevice& Device() { return plat::InputDevice::Global(); }
  uint8_t Key(int scan) {
    std::array<uint8_t, plat::kInputKeyCount> keys{};
    EXPECT_TRUE(Device().ReadKeyboard(keys.data()));
    return keys[static_cast<std::size_t>(scan)];
  }

  int m_window = 0;
  testing_support::TempDir m_dir;
  Timer m_timer;
};

TEST_F(InputReplayWaitTest, AFrameWaitingForAKeyCountsOneStepOfTheScript) {
  m_dir.Write("keys.txt", "0 focus on\n200 down 30\n400 up 30\n");
  InputReplay replay;
  ASSERT_TRUE(replay.Load(m_dir.File("keys.txt").c_str()));
  m_timer.SetFixedStep(100);
  replay.Start(m_timer);
  replay.FrameStep(m_timer);
  ASSERT_TRUE(Device().Acquire());
  replay.WaitStep(m_timer);
  EXPECT_EQ(Key(30), 0);
  replay.WaitStep(m_timer);
  EXPECT_EQ(Key(30), 0x80);
  // The game time goes on from there: the two waited steps stay counted.
  m_timer.NewFrame();
  replay.FrameStep(m_timer);
  EXPECT_EQ(Key(30), 0x80);
  m_timer.NewFrame();
  replay.FrameStep(m_timer);
  EXPECT_EQ(Key(30), 0);
}

}  // namespace
