#pragma once
// What the program's main thread and the polling thread share. Each part guards itself; the
// two settings are single words that the main thread writes without a lock.

#include <atomic>
#include <cstdint>

#include "inkavel/EventQueue.h"
#include "inkavel/KeyState.h"
#include "inkavel/MouseState.h"
#include "platform/input/InputWaitSet.h"

// The thread's own wake-up bits besides the device's.
constexpr uint32_t WAKE_SHUTDOWN = plat::INPUT_WAKE_USER;
constexpr uint32_t WAKE_ACTIVATION = plat::INPUT_WAKE_USER << 1;

struct InputShared {
  KeyState m_keys;
  EventQueue m_events;
  MouseState m_mouse;
  std::atomic<int32_t> m_repeatInterval{200};  // milliseconds
  std::atomic<int32_t> m_acquireWanted{1};
  plat::InputNotify m_notify;
};
