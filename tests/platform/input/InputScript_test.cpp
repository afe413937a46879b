/*
 * Checks the text scripts that play input into an InputDevice. Parse turns each line of a time, an
 * event and its values into an event, and Replay, called with growing times, feeds the device
 * those that have come due and answers true while some remain. Rewind goes back to the first
 * event. An await line holds back the lines after it until a file exists, and a line that cannot
 * be parsed is skipped with an error while the good ones stay.
 */
#include "platform/input/InputScript.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/EngineTest.h"

namespace {

using plat::InputDevice;
using plat::InputScript;
using plat::MouseReading;

// Times count from the start of the script, not from the line before, and two lines may share one.
// Scan codes may be decimal or hexadecimal: 30 and 0x1e are the same key.
constexpr const char* kScript =
    "# focus, Shift+A, a drag and the wheel\n"
    "0    focus on\n"
    "100  down 0x2A   # left Shift\n"
    "\n"
    "120  down 30\n"
    "180  up 0x1e\n"
    "200  button 0 down\n"
    "250  move 15 -4\n"
    "250  wheel -2\n"
    "300  button 0 up\n";

class InputScriptTest : public ::testing::Test {
 protected:
  // The focus is left to the scripts, whose first event turns it on, so a test acquires the device
  // only after replaying that event.
  void SetUp() override { m_device.SetWindow(&m_window); }

  std::array<uint8_t, plat::kInputKeyCount> Keys() {
    std::array<uint8_t, plat::kInputKeyCount> keys{};
    EXPECT_TRUE(m_device.ReadKeyboard(keys.data()));
    return keys;
  }

  int m_window = 0;
  InputDevice m_device;
  InputScript m_script;
};

TEST_F(InputScriptTest, ReplaysEachEventWhenItsTimeComes) {
  ASSERT_TRUE(m_script.Parse(kScript));
  // The comment line and the blank line are not counted.
  EXPECT_EQ(m_script.Size(), 8u);
  EXPECT_TRUE(m_script.Replay(m_device, 0));
  ASSERT_TRUE(m_device.Acquire());
  // One short of 120, so the key of the event at 100 is down and the next one is still up.
  EXPECT_TRUE(m_script.Replay(m_device, 119));
  EXPECT_EQ(Keys()[0x2A], 0x80);
  EXPECT_EQ(Keys()[0x1E], 0);
  EXPECT_TRUE(m_script.Replay(m_device, 150));
  EXPECT_EQ(Keys()[0x1E], 0x80);
  // An event is due at its own time, so both lines at 250 run in this call, after those at 180 and
  // 200 that were passed on the way.
  EXPECT_TRUE(m_script.Replay(m_device, 250));
  EXPECT_EQ(Keys()[0x1E], 0);
  MouseReading mouse;
  ASSERT_TRUE(m_device.ReadMouse(mouse));
  EXPECT_EQ(mouse.dx, 15);
  EXPECT_EQ(mouse.dy, -4);
  EXPECT_EQ(mouse.dz, -240);
  EXPECT_EQ(mouse.buttons, 1);
  // The last event, at 300, has run, so nothing remains and the answer turns false.
  EXPECT_FALSE(m_script.Replay(m_device, 10000));
  ASSERT_TRUE(m_device.ReadMouse(mouse));
  EXPECT_EQ(mouse.buttons, 0);
}

TEST_F(InputScriptTest, RewindPlaysItAgain) {
  ASSERT_TRUE(m_script.Parse("0 focus on\n10 focus off\n"));
  EXPECT_FALSE(m_script.Replay(m_device, 10));
  m_script.Rewind();
  // Only the first event is due after the rewind, which leaves the focus on. Without the rewind it
  // would still be off and Acquire would fail.
  EXPECT_TRUE(m_script.Replay(m_device, 0));
  EXPECT_TRUE(m_device.Acquire());
}

// The replay stands at an await until its file is made; the lines after it count from the
// frame that saw the file, and a rewind waits again from the start.
TEST_F(InputScriptTest, AnAwaitHoldsTheLinesAfterItUntilItsFileExists) {
  testing_support::TempDir dir;
  const std::string file = dir.File("go");
  ASSERT_TRUE(m_script.Parse("0 focus on\n100 await " + file + "\n150 down 30\n200 up 30\n"));
  EXPECT_EQ(m_script.Size(), 4u);
  EXPECT_TRUE(m_script.Replay(m_device, 0));
  ASSERT_TRUE(m_device.Acquire());
  // 5000 is far past the script's last time, 200, but the missing file holds everything after the
  // await.
  EXPECT_TRUE(m_script.Replay(m_device, 5000));
  EXPECT_EQ(Keys()[30], 0);
  // The temporary stream is destroyed at the end of this statement, so the file is written and
  // closed before the next Replay looks for it.
  std::ofstream(file).put('x');
  // Seen at 5000, the key goes down 50 later and up 100 later.
  EXPECT_TRUE(m_script.Replay(m_device, 5000));
  EXPECT_TRUE(m_script.Replay(m_device, 5049));
  EXPECT_EQ(Keys()[30], 0);
  // The await written for 100 was met at 5000, which moves the later lines by 4900: 150 becomes
  // 5050 and 200 becomes 5100.
  EXPECT_TRUE(m_script.Replay(m_device, 5050));
  EXPECT_EQ(Keys()[30], 0x80);
  EXPECT_FALSE(m_script.Replay(m_device, 5100));
  EXPECT_EQ(Keys()[30], 0);

  m_script.Rewind();
  std::filesystem::remove(file);
  // Without a wait the script would be finished by 300. The answer true shows that the await, its
  // file gone, holds again.
  EXPECT_TRUE(m_script.Replay(m_device, 300));
  EXPECT_TRUE(m_script.Replay(m_device, 400));
  EXPECT_EQ(Keys()[30], 0);
}

struct BadLine {
  const char* name;
  const char* line;
  const char* why;
};

// Kept in a named string because BadLine stores only a pointer; c_str() of a temporary would
// dangle by the time the test reads it.
const std::string kLongAwait = "6 await " + std::string(256, 'a');

// GoogleTest finds this by the type of its argument and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const BadLine& bad, std::ostream* out) { *out << bad.name; }

class BadLineTest : public ::testing::TestWithParam<BadLine> {};

// The bad line sits between two good ones, which both stay.
TEST_P(BadLineTest, IsSkippedWithItsLineNumber) {
  InputScript script;
  // The good lines stand at 5 and 10, so a bad line at 6 fails for its event alone and one at 4
  // for going back. A refused time such as 86400001 must not count as the latest one, or the line
  // at 10 would fail too.
  const std::string text = std::string("5 focus on\n") + GetParam().line + "\n10 down 1\n";
  EXPECT_FALSE(script.Parse(text));
  ASSERT_EQ(script.Errors().size(), 1u);
  EXPECT_EQ(script.Errors()[0], std::string("line 2: ") + GetParam().why);
  EXPECT_EQ(script.Size(), 2u);
}

// Limits are tried one step outside: 0 and 0x100 around 1..255, 100001 for a move, -1001 for the
// wheel, 8 for a button. HugeNumber does not even fit into 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadLineTest,
    ::testing::Values(BadLine{"NoEvent", "7", "no event"}, BadLine{"BadTime", "x down 1", "bad time"},
                      BadLine{"NegativeTime", "-1 down 1", "bad time"},
                      BadLine{"TimeGoesBack", "4 down 1", "time goes back"},
                      BadLine{"TimeTooLate", "86400001 down 1", "bad time"},
                      BadLine{"ScanZero", "6 down 0", "expected one scan code 1..255"},
                      BadLine{"ScanTooBig", "6 up 0x100", "expected one scan code 1..255"},
                      BadLine{"ScanNotANumber", "6 up A", "expected one scan code 1..255"},
                      BadLine{"ExtraWord", "6 down 1 2", "expected one scan code 1..255"},
                      BadLine{"MoveOneValue", "6 move 1", "expected dx and dy"},
                      BadLine{"MoveTooFar", "6 move 100001 0", "expected dx and dy"},
                      BadLine{"HugeNumber", "6 move 99999999999999999999 0", "expected dx and dy"},
                      BadLine{"WheelTooFar", "6 wheel -1001", "expected wheel steps"},
                      BadLine{"ButtonEight", "6 button 8 down", "expected button 0..7"},
                      BadLine{"ButtonHow", "6 button 1 pressed", "expected down or up"},
                      BadLine{"FocusHow", "6 focus yes", "expected on or off"},
                      BadLine{"AwaitNothing", "6 await", "expected one file name"},
                      BadLine{"AwaitTwo", "6 await a b", "expected one file name"},
                      BadLine{"AwaitLongName", kLongAwait.c_str(), "expected one file name"},
                      BadLine{"Unknown", "6 jump 3", "unknown event 'jump'"}),
    [](const ::testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

}  // namespace
