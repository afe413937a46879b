#include "inkavel/PollThread.h"

#include <algorithm>
#include <atomic>

#include "core/Kernel.h"
#include "core/Timer.h"

PollThread::PollThread(InputShared& shared, plat::InputDevice& device)
    : m_shared(shared), m_device(device), m_waits(device.Waits()) {}

void PollThread::Run() {
  m_waits.Attach(m_shared.m_notify);
  if (m_shared.m_acquireWanted != 0) m_device.Acquire();
  for (;;) {
    const uint32_t woken = m_waits.Wait(m_shared.m_notify, WaitDeadline());
    if (woken == 0) {
      OnRepeatDue();
      continue;
    }
    if (woken & plat::INPUT_WAKE_KEYBOARD) OnKeyboard();
    if (woken & WAKE_SHUTDOWN) break;
    if ((woken & plat::INPUT_WAKE_PUMPED) && m_repeatAwaitsPump) OnRepeatDue();
    if (woken & plat::INPUT_WAKE_MOUSE) OnMouse();
    if (woken & WAKE_ACTIVATION) OnActivation();
  }
  m_device.Unacquire();
  m_waits.Detach(m_shared.m_notify);
}

void PollThread::OnKeyboard() {
  const double now = TimerNow();
  std::array<uint8_t, plat::kInputKeyCount> state;
  if (!ReadKeyboard(state.data(), &m_keyChanges)) return;
  FollowKeyboard(state, now);
}

// Reports the changes just read, with the state they lead to.
void PollThread::FollowKeyboard(std::array<uint8_t, plat::kInputKeyCount>& state, double now) {
  if (m_shared.m_events.TakeFlushRequest()) {
    m_previous.fill(0);
    m_resync = true;
  }
  // Resynchronising reports the keys held before the buffered changes; those changes follow.
  if (m_resync) {
    std::array<uint8_t, plat::kInputKeyCount> before = state;
    m_keyChanges.Undo(before);
    Resynchronise(before.data(), now);
    m_resync = false;
  }
  m_keyChanges.Follow(m_previous, state, [this, now](uint8_t scan, bool down) { OnKeyChange(scan, down, now); });
}

// The key state that the modifier bits come from is the one this event leaves.
void PollThread::OnKeyChange(uint8_t scan, bool down, double now) {
  m_shared.m_keys.Store(m_previous.data());
  if (down) {
    Press(scan, now);
  } else {
    Push(scan, now, false);
  }
}

uint64_t PollThread::WaitDeadline() const { return m_repeatAwaitsPump ? plat::kInputNoDeadline : m_repeatDue; }

// A stalled frame may still hold back the key's release: repeating on that state would make a
// short press type twice.
void PollThread::OnRepeatDue() {
  m_repeatAwaitsPump = !m_device.IsCurrentAt(m_repeatDue);
  if (m_repeatAwaitsPump) return;
  const double now = TimerNow();
  std::array<uint8_t, plat::kInputKeyCount> state;
  if (!ReadKeyboard(state.data(), &m_keyChanges)) return;
  // Changes that came while the thread woke go first: a key let go and pressed again as its
  // repeat fell due is pressed anew, and its own repeat counts from then.
  if (!m_keyChanges.Empty()) return FollowKeyboard(state, now);
  if (!(state[m_repeatKey] & plat::kInputHeld)) return StopRepeat();
  Press(static_cast<uint8_t>(m_repeatKey), now);
}

void PollThread::OnMouse() {
  plat::MouseReading reading;
  if (!m_device.ReadMouse(reading, &m_buttonChanges) &&
      !(AcquireAgain() && m_device.ReadMouse(reading, &m_buttonChanges))) {
    return;
  }
  m_shared.m_mouse.Add(reading);
  std::array<uint8_t, plat::kInputMouseButtons> buttons{};
  for (int i = 0; i < plat::kInputMouseButtons; ++i) buttons[i] = (reading.buttons >> i) & 1 ? plat::kInputHeld : 0;
  m_buttonChanges.Follow(m_buttons, buttons,
                         [this](uint8_t index, bool down) { m_shared.m_mouse.PushButton(index, down); });
}

void PollThread::OnActivation() {
  if (m_shared.m_acquireWanted != 0) {
    m_device.Acquire();
  } else {
    m_device.Unacquire();
  }
}

bool PollThread::ReadKeyboard(uint8_t* state, plat::InputBuffer* changes) {
  if (m_device.ReadKeyboard(state, changes)) return true;
  if (AcquireAgain() && m_device.ReadKeyboard(state, changes)) return true;
  // While the window lacks the focus the device stays lost; the focus coming back wakes the
  // thread again, so it waits rather than retrying.
  StopRepeat();
  return false;
}

bool PollThread::AcquireAgain() { return m_shared.m_acquireWanted != 0 && m_device.Acquire(); }

// Every held key is reported as pressed, whatever was reported before. Keys that were held at
// the previous read and are up now are reported as released, so none stays down in the
// program.
void PollThread::Resynchronise(const uint8_t* state, double now) {
  m_shared.m_keys.Store(state);
  for (int scan = 0; scan < plat::kInputKeyCount; ++scan) {
    if (state[scan] & plat::kInputHeld) {
      Press(static_cast<uint8_t>(scan), now);
    } else if (m_previous[scan] & plat::kInputHeld) {
      Push(static_cast<uint8_t>(scan), now, false);
    }
  }
  std::copy_n(state, plat::kInputKeyCount, m_previous.begin());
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
  m_repeatAwaitsPump = false;
}

void PollThread::StopRepeat() {
  m_repeatKey = NO_KEY;
  m_repeatDue = plat::kInputNoDeadline;
  m_repeatAwaitsPump = false;
  m_resync = true;
}

double PollThread::TimerNow() {
  Timer* timer = g_Kernel->GetTimer();
  if (!timer) return 0.0;
  // The main thread advances the timer; its game time is read as Timer::PeekTime reads it.
  return std::atomic_ref<uint32_t>(timer->m_time).load(std::memory_order_relaxed);
}
