/*
 * Implements the fixture that stands between the tests and the loaded plug-in. Key and clock
 * changes go into the shared device, Settle waits until the polling thread has taken them in, and
 * Drain reads the resulting events from the input object. SetUp replaces the kernel's timer and
 * the device's clock, so it must run before Start, and TearDown puts both back.
 */
#include "InputTest.h"

#include <dlfcn.h>

#include <cstdio>

namespace inkavel_test {

namespace {

using CreateFn = IInput* (*)(Kernel*);

// The static runs the load once, and a null result is kept as well, so a failed load is not tried
// again. The library is never closed, which keeps the factory pointer valid.
CreateFn Factory() {
  static CreateFn factory = []() -> CreateFn {
    void* library = dlopen(INKAVEL_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      std::fprintf(stderr, "dlopen %s: %s\n", INKAVEL_PATH, dlerror());
      return nullptr;
    }
    return reinterpret_cast<CreateFn>(dlsym(library, "createIInput"));
  }();
  return factory;
}

}  // namespace

IInput* CreateInput(Kernel* kernel) {
  CreateFn factory = Factory();
  return factory ? factory(kernel) : nullptr;
}

// GoogleTest finds this by argument lookup and uses it to show events in failure messages.
void PrintTo(const Event& event, std::ostream* out) {
  char text[64];
  std::snprintf(text, sizeof text, "{%s code 0x%04X scan 0x%02X at %.0f}", event.pressed ? "down" : "up",
                event.code, event.scan, event.time);
  *out << text;
}

// The time takes part in the comparison, so these match only events stamped before AdvanceTimer
// moves the engine timer from 0.
Event Down(uint16_t code, uint8_t scan) { return Event{code, scan, true, 0.0}; }

Event Up(uint16_t code, uint8_t scan) { return Event{code, scan, false, 0.0}; }

void InputTest::SetUp() {
  m_savedTimer = g_Kernel->m_timer;
  g_Kernel->m_timer = &m_timer;
  m_device.SetWindow(&m_window);
  m_device.Waits().UseManualClock(0);
}

// The object is released while its timer and window are still set. The kernel must get its own
// timer back, since m_timer dies with the fixture.
void InputTest::TearDown() {
  if (m_input) m_input->DecRef();
  m_input = nullptr;
  m_device.Waits().UseRealClock();
  m_device.SetWindow(nullptr);
  g_Kernel->m_timer = m_savedTimer;
}

void InputTest::Start() {
  m_device.Focus(true);
  m_input = CreateInput(g_Kernel);
  ASSERT_NE(m_input, nullptr);
  ASSERT_EQ(m_input->Create(g_Kernel, nullptr), 1);
  Settle();
}

void InputTest::Settle() {
  ASSERT_TRUE(m_device.Waits().WaitUntilIdle(kSettleBoundMs)) << "the polling thread did not settle";
}

void InputTest::Press(uint8_t scan) {
  m_device.KeyDown(scan);
  Settle();
}

void InputTest::Release(uint8_t scan) {
  m_device.KeyUp(scan);
  Settle();
}

// Each key settles before the next, so the events keep the order of the list.
void InputTest::PressAll(std::initializer_list<uint8_t> scans) {
  for (uint8_t scan : scans) Press(scan);
}

void InputTest::ReleaseAll(std::initializer_list<uint8_t> scans) {
  for (uint8_t scan : scans) Release(scan);
}

void InputTest::Advance(uint64_t ms) {
  m_device.Waits().AdvanceClock(ms);
  Settle();
}

void InputTest::AdvanceTimer(uint32_t ms) {
  m_rawMs += ms;
  // The result is dropped; the call lets the timer take in the new raw time.
  m_timer.GetTime();
}

std::vector<Event> InputTest::Drain() {
  std::vector<Event> events;
  Event event;
  while (m_input->GetEvent(event.code, event.scan, event.pressed, event.time, true)) events.push_back(event);
  return events;
}

}  // namespace inkavel_test
