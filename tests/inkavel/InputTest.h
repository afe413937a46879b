#pragma once
// Drives the input plug-in as the program does, loaded with dlopen, while the test plays the
// window: it feeds the platform's input device and steps its manual clock, and waits until the
// polling thread has handled everything before it looks at the results.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "core/IInput.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "platform/input/InputDevice.h"

namespace inkavel_test {

// The plug-in's createIInput; null (with the reason printed) when it does not load.
IInput* CreateInput(Kernel* kernel);

struct Event {
  uint16_t code = 0;
  uint8_t scan = 0;
  bool pressed = false;
  double time = 0.0;
  bool operator==(const Event&) const = default;
};

void PrintTo(const Event& event, std::ostream* out);
Event Down(uint16_t code, uint8_t scan);
Event Up(uint16_t code, uint8_t scan);

// A real bound for every wait on the thread; reaching it means the thread is stuck.
constexpr uint32_t kSettleBoundMs = 10000;

// The scan codes of the keys A, B and C.
constexpr uint8_t kA = 0x1E;
constexpr uint8_t kB = 0x30;
constexpr uint8_t kC = 0x2E;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the object and starts it for a focused window.
  void Start();
  // Returns once the thread has handled every change and waits again.
  void Settle();
  void Press(uint8_t scan);
  void Release(uint8_t scan);
  // The changes that changes() makes to the device reach the thread in one read, as a
  // frame's worth of window events does.
  template <typename Changes>
  void AtOnce(Changes&& changes) {
    Settle();
    m_device.Waits().HoldWakes(true);
    changes();
    m_device.Waits().HoldWakes(false);
    Settle();
  }
  void PressAll(std::initializer_list<uint8_t> scans);
  void ReleaseAll(std::initializer_list<uint8_t> scans);
  // Moves the device clock (key repeats) and lets the thread catch up.
  void Advance(uint64_t ms);
  // Moves the engine timer that stamps the events.
  void AdvanceTimer(uint32_t ms);
  // Takes every waiting event out of the ring.
  std::vector<Event> Drain();

  plat::InputDevice& m_device = plat::InputDevice::Global();
  IInput* m_input = nullptr;

 private:
  int m_window = 0;  // stands in for the main window's handle
  uint32_t m_rawMs = 0;
  Timer m_timer{[this] { return m_rawMs; }};
  Timer* m_savedTimer = nullptr;
};

}  // namespace inkavel_test
