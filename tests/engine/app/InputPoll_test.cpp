/*
 * Drives InputPoll with a scripted FakeInput and checks the AppEvents it pushes into an EventRing.
 * Each test sets keys, motion or buttons on the fake, calls the fixture's Poll, which runs one
 * poll and empties the ring, and examines the returned events. InputPoll keeps the cursor position
 * and the last button states between polls, so the order of polls within a test matters. The fake
 * keeps its motion and buttons until the test changes them.
 */
#include "engine/app/InputPoll.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/IInput.h"
#include "engine/app/EventRing.h"

namespace {

struct QueuedKey {
  uint16_t code;
  uint8_t scan;
  bool pressed;
  double timeMs;
};

// The plug-in's side of one poll: the keys it queued, the motion of this poll, its buttons.
class FakeInput final : public IInput {
 public:
  void DecRef() override {}
  void IncRef() override {}
  void* QueryIface(const char*) override { return nullptr; }
  int Create(Kernel*, InputLogFn) override { return 1; }
  void UpdateMouse() override { ++m_updates; }
  int SetKeyRepeat(int interval) override { return interval; }
  int FlushEvents() override { return 0; }
  // Without remove the same key stays at the front and is reported again. An empty queue returns
  // false and leaves the outputs untouched.
  bool GetEvent(uint16_t& code, uint8_t& scan, bool& pressed, double& time, bool remove) override {
    if (m_keys.empty()) return false;
    const QueuedKey key = m_keys.front();
    code = key.code;
    scan = key.scan;
    pressed = key.pressed;
    time = key.timeMs;
    if (remove) m_keys.pop_front();
    return true;
  }
  // Reading does not reset the motion, so a test that polls again gets the same movement unless it
  // sets new values.
  int GetMouseDX() override { return m_dx; }
  int GetMouseDY() override { return m_dy; }
  int GetMouseDZ() override { return m_dz; }
  int IsMouseButtonDown(int index) override { return index >= 0 && index < 8 && m_buttons[index] ? 1 : 0; }
  int SetAcquire(int) override { return 1; }
  void ToggleKeyTables() override {}
  int SetKeyTables(const uint8_t*, const uint8_t*) override { return 1; }

  std::deque<QueuedKey> m_keys;
  int m_dx = 0;
  int m_dy = 0;
  int m_dz = 0;
  bool m_buttons[8] = {};
  int m_updates = 0;
};

// Event words pack two signed 16-bit values. For x 5000 and y -5000 the word is 0xEC781388: Low
// gives 5000, and High shifts unsigned and then casts, which restores the sign to -5000.
int16_t Low(int32_t word) { return static_cast<int16_t>(word & 0xFFFF); }
int16_t High(int32_t word) { return static_cast<int16_t>(static_cast<uint32_t>(word) >> 16); }

class InputPollTest : public ::testing::Test {
 protected:
  // The time given as now is in seconds and stamps the mouse events; key events carry the time
  // queued with them. Draining the ring here means each call returns the events of its own poll
  // only.
  std::vector<AppEvent> Poll(double now = 2.5) {
    m_poll.Poll(m_input, *m_ring, m_viewport, now);
    std::vector<AppEvent> events;
    AppEvent event;
    while (m_ring->Pop(event)) events.push_back(event);
    return events;
  }

  FakeInput m_input;
  std::unique_ptr<EventRing> m_ring = std::make_unique<EventRing>();
  InputPoll m_poll;
  // The offset origin keeps clamping to the viewport distinct from clamping to zero: x runs from
  // 10 to 810 and y from 20 to 620.
  rend::Viewport m_viewport{10, 20, 800, 600, 0.0f, 1.0f};
};

struct KeyCase {
  const char* name;
  uint16_t code;
  uint8_t scan;
  uint16_t expected;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class InputPollKeyTest : public InputPollTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(InputPollKeyTest, KeyEventCarriesCodeAndScanCode) {
  const KeyCase& key = GetParam();
  m_input.m_keys.push_back({key.code, key.scan, true, 1500.0});
  m_input.m_keys.push_back({key.code, key.scan, false, 1750.0});
  const std::vector<AppEvent> events = Poll();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, AE_KEYDOWN);
  EXPECT_EQ(events[1].type, AE_KEYUP);
  // The low 16 bits hold the key code with its modifiers, and the top 8 bits hold the scan code.
  for (const AppEvent& event : events) {
    EXPECT_EQ(event.data0 & 0xFFFF, key.expected);
    EXPECT_EQ(static_cast<uint32_t>(event.data0) >> 24, key.scan);
  }
  // Milliseconds of the plug-in become seconds.
  EXPECT_DOUBLE_EQ(events[0].time, 1.5);
  EXPECT_DOUBLE_EQ(events[1].time, 1.75);
}

// Only scan code 0x9C with a zero low byte in its code is rewritten: the low byte becomes 4 and
// the high bits stay, so 0x2000 gives 0x2004. Code 0x0041 already has a low byte and passes
// unchanged, as does a zero code from scan code 0x1C.
INSTANTIATE_TEST_SUITE_P(
    Keys, InputPollKeyTest,
    ::testing::Values(KeyCase{"KeypadEnterWithoutEntryActsAsEnter", 0x0000, 0x9C, 0x0004},
                      KeyCase{"KeypadEnterKeepsItsModifiers", 0x2000, 0x9C, 0x2004},
                      KeyCase{"KeypadEnterWithAnEntryIsLeftAlone", 0x0041, 0x9C, 0x0041},
                      KeyCase{"OtherKeyWithoutEntryStaysZero", 0x0000, 0x1C, 0x0000},
                      KeyCase{"PrintableKeyWithModifiers", 0x8061, 0x1E, 0x8061}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Clamping affects the position in data0 only; data1 still reports the full motion, 5000 and
// -5000. The second poll starts from the clamped corner (810, 20) and must reach the opposite one.
TEST_F(InputPollTest, MouseMoveIsHeldInsideTheViewportWithInclusiveFarEdges) {
  m_input.m_dx = 5000;
  m_input.m_dy = -5000;
  std::vector<AppEvent> events = Poll();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, AE_MOUSEMOVE);
  EXPECT_EQ(Low(events[0].data0), 810);
  EXPECT_EQ(High(events[0].data0), 20);
  EXPECT_EQ(Low(events[0].data1), 5000);
  EXPECT_EQ(High(events[0].data1), -5000);

  m_input.m_dx = -5000;
  m_input.m_dy = 5000;
  events = Poll();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(Low(events[0].data0), 10);
  EXPECT_EQ(High(events[0].data0), 620);
  EXPECT_EQ(m_poll.MouseX(), 10);
  EXPECT_EQ(m_poll.MouseY(), 620);
}

TEST_F(InputPollTest, MotionIsTruncatedToSixteenBitsInTheEvent) {
  m_input.m_dx = 70000;
  const std::vector<AppEvent> events = Poll();
  ASSERT_EQ(events.size(), 1u);
  // 70000 - 65536 leaves 4464.
  EXPECT_EQ(Low(events[0].data1), static_cast<int16_t>(70000 & 0xFFFF));
}

TEST_F(InputPollTest, ButtonsReportOnlyChangesInLeftRightMiddleOrder) {
  m_input.m_buttons[0] = true;
  std::vector<AppEvent> events = Poll();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, AE_LBUTTON);
  EXPECT_EQ(events[0].data1, 1);

  // The button is still held, and an unchanged state makes no event.
  EXPECT_TRUE(Poll().empty());

  // A release and two presses seen in one poll give three events, with data1 telling the new
  // state: 0 for up, 1 for down.
  m_input.m_buttons[0] = false;
  m_input.m_buttons[1] = true;
  m_input.m_buttons[2] = true;
  events = Poll();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].type, AE_LBUTTON);
  EXPECT_EQ(events[0].data1, 0);
  EXPECT_EQ(events[1].type, AE_RBUTTON);
  EXPECT_EQ(events[1].data1, 1);
  EXPECT_EQ(events[2].type, AE_MBUTTON);
  EXPECT_EQ(events[2].data1, 1);
}

TEST_F(InputPollTest, ButtonsBeyondTheThirdMakeNoEvents) {
  m_input.m_buttons[3] = true;
  m_input.m_buttons[4] = true;
  EXPECT_TRUE(Poll().empty());
}

struct WheelCase {
  int motion;
  int16_t steps;
};

class InputPollWheelTest : public InputPollTest, public ::testing::WithParamInterface<WheelCase> {};

// One step is 120 units of motion, so 250 gives 2 and -360 gives -3. Motion short of a step, such
// as 119 or -119, still makes a wheel event, with 0 steps.
TEST_P(InputPollWheelTest, WheelStepsAreTruncatedTowardZero) {
  m_input.m_dz = GetParam().motion;
  const std::vector<AppEvent> events = Poll();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, AE_WHEEL);
  EXPECT_EQ(Low(events[0].data1), GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(Wheel, InputPollWheelTest,
                         ::testing::Values(WheelCase{119, 0}, WheelCase{120, 1}, WheelCase{250, 2}, WheelCase{-119, 0},
                                           WheelCase{-360, -3}),
                         [](const ::testing::TestParamInfo<WheelCase>& info) {
                           // Test names may not contain a minus sign, so the direction becomes a
                           // word: -119 is named Back119, apart from Forward119.
                           const int motion = info.param.motion;
                           return (motion < 0 ? "Back" : "Forward") + std::to_string(motion < 0 ? -motion : motion);
                         });

// The cursor starts at (100, 100), so the motion (7, 3) puts it at (107, 103). The button and
// wheel events must carry that new position too, which requires the move to be handled first.
TEST_F(InputPollTest, MouseEventsOfOnePollShareTheTimeAndThePositionAfterTheMove) {
  m_input.m_dx = 7;
  m_input.m_dy = 3;
  m_input.m_buttons[1] = true;
  m_input.m_dz = 240;
  const std::vector<AppEvent> events = Poll(4.25);
  ASSERT_EQ(events.size(), 3u);
  for (const AppEvent& event : events) {
    EXPECT_DOUBLE_EQ(event.time, 4.25);
    EXPECT_EQ(Low(event.data0), 107);
    EXPECT_EQ(High(event.data0), 103);
  }
  EXPECT_EQ(events[0].type, AE_MOUSEMOVE);
  EXPECT_EQ(events[1].type, AE_RBUTTON);
  EXPECT_EQ(events[2].type, AE_WHEEL);
}

TEST_F(InputPollTest, EachPollTakesTheMotionOnceAndQuietPollsMakeNothing) {
  EXPECT_TRUE(Poll().empty());
  EXPECT_TRUE(Poll().empty());
  // The fake counts UpdateMouse calls: one for each poll, even when nothing has happened.
  EXPECT_EQ(m_input.m_updates, 2);
}

}  // namespace
