#include "inkavel/PollThread.h"

#include <atomic>

#include "core/Kernel.h"
#include "core/Timer.h"

namespace {
constexpr uint8_t kHeld = 0x80;
}

PollThread::PollThread(InputShared& shared, plat::InputDevice& device)
    : m_shared(shared), m_device(device), m_waits(device.Waits()) {}

void PollThread::Run() {
  m_waits.Attach(m_shared.m_notify);
  if (m_shared.m_acquireWanted != 0) m_device.Acquire();
  for (;;) {
    const uint32_t woken = m_waits.Wait(m_shared.m_notify, m_repeatDue);
    if (woken == 0) {
      OnRepeatDue();
      continue;
    }
    if (woken & plat::INPUT_WAKE_KEYBOARD) OnKeyboard();
    if (woken & WAKE_SHUTDOWN) break;
    if (woken & plat::INPUT_WAKE_MOUSE) OnMouse();
    if (woken & WAKE_ACTIVATION) OnActivation();
  }
  m_device.Unacquire();
  m_waits.Detach(m_shared.m_notify);
}

void PollThread::OnKeyboard() {
  const double now = TimerNow();
  if (m_shared.m_events.TakeFlushRequest()) {
    m_previous.fill(0);
    m_resync = true;
  }
  std::array<uint8_t, plat::kInputKeyCount> state;
  if (!ReadKeyboard(state.data())) return;
  m_shared.m_keys.Store(state.data());
  if (m_resync) {
    Resynchronise(state.data(), now);
  } else {
    ReportChanges(state.data(), now);
  }
  m_previous = state;
  m_resync = false;
}

void PollThread::OnRepeatDue() {
  const double now = TimerNow();
  std::array<uint8_t, plat::kInputKeyCount> state;
  if (!ReadKeyboard(state.data())) return;
  if (!(state[m_repeatKey] & kHeld)) return StopRepeat();
  Press(static_cast<uint8_t>(m_repeatKey), now);
}

void PollThread::OnMouse() {
  plat::MouseReading reading;
  if (!m_device.ReadMouse(reading) && !(AcquireAgain() && m_device.ReadMouse(reading))) return;
  m_shared.m_mouse.Add(reading);
}

void PollThread::OnActivation() {
  if (m_shared.m_acquireWanted != 0) {
    m_device.Acquire();
  } else {
    m_device.Unacquire();
  }
}

bool PollThread::ReadKeyboard(uint8_t* state) {
  if (m_device.ReadKeyboard(state)) return true;
  if (AcquireAgain() && m_device.ReadKeyboard(state)) return true;
  // While the window lacks the focus the device stays lost; the focus coming back wakes the
  // thread again, so it waits rather than retrying.
  StopRepeat();
  return false;
}

bool PollThread::AcquireAgain() { return m_shared.m_acquireWanted != 0 && m_device.Acquire(); }

void PollThread::ReportChanges(const uint8_t* state, double now) {
  for (int scan = 0; scan < plat::kInputKeyCount; ++scan) {
    if (state[scan] == m_previous[scan]) continue;
    if (state[scan] & kHeld) {
      Press(static_cast<uint8_t>(scan), now);
    } else {
      Push(static_cast<uint8_t>(scan), now, false);
    }
  }
}

// Every held key is reported as pressed, whatever was reported before. Keys that were held at
// the previous read and are up now are reported as released, so none stays down in the
// program.
void PollThread::Resynchronise(const uint8_t* state, double now) {
  for (int scan = 0; scan < plat::kInputKeyCount; ++scan) {
    if (state[scan] & kHeld) {
      Press(static_cast<uint8_t>(scan), now);
    } else if (m_previous[scan] & kHeld) {
      Push(static_cast<uint8_t>(scan), now, false);
    }
  }
}

void PollThread::Press(uint8_t scan, double now) {
  Push(scan, now, true);
  ArmRepeat(scan);
}

void PollThread::Push(uint8_t scan, double now, bool pressed) {
  const auto code = static_cast<uint16_t>(m_shared.m_keys.Modifiers() | scan);
  m_shared.m_events.Push(KeyEvent{code, now, pressed ? 1 : 0});
}

void PollThread::ArmRepeat(int scan) {
  m_repeatKey = scan;
  m_repeatDue = m_waits.Now() + static_cast<uint64_t>(m_shared.m_repeatInterval.load());
}

void PollThread::StopRepeat() {
  m_repeatKey = NO_KEY;
  m_repeatDue = plat::kInputNoDeadline;
  m_resync = true;
}

double PollThread::TimerNow() {
  Timer* timer = g_Kernel->GetTimer();
  if (!timer) return 0.0;
  // The main thread advances the timer; its game time is read as Timer::PeekTime reads it.
  return std::atomic_ref<uint32_t>(timer->m_time).load(std::memory_order_relaxed);
}
