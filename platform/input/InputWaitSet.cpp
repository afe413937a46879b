/*
 * Lets reader threads sleep until input arrives or a deadline passes, on the real clock or on one
 * that tests move by hand. Raise and RaiseAll add bits to a reader's pending set, and Wait hands
 * them over and clears them. Readers, the clock and WaitUntilIdle share one lock and one condition
 * variable; changes notify all waiters because each waits for a condition of its own.
 */
#include "platform/input/InputWaitSet.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace plat {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

uint64_t SteadyMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

steady_clock::time_point SteadyPoint(uint64_t ms) {
  return steady_clock::time_point(milliseconds(static_cast<milliseconds::rep>(ms)));
}

}  // namespace

void InputWaitSet::Attach(InputNotify& notify) {
  std::lock_guard lock(m_lock);
  // A reader is listed once however often it attaches, so one Detach removes it.
  if (std::find(m_readers.begin(), m_readers.end(), &notify) == m_readers.end()) m_readers.push_back(&notify);
  m_changed.notify_all();
}

// The list holds bare pointers, so a reader must detach before it is destroyed; RaiseAll would
// otherwise write to it.
void InputWaitSet::Detach(InputNotify& notify) {
  std::lock_guard lock(m_lock);
  std::erase(m_readers, &notify);
  m_changed.notify_all();
}

bool InputWaitSet::HasReader() const {
  std::lock_guard lock(m_lock);
  return !m_readers.empty();
}

void InputWaitSet::Raise(InputNotify& notify, uint32_t bits) {
  std::lock_guard lock(m_lock);
  // Bits raised while the reader is not waiting are kept, and its next Wait returns with them at
  // once.
  notify.m_pending |= bits;
  m_changed.notify_all();
}

void InputWaitSet::RaiseAll(uint32_t bits) {
  std::lock_guard lock(m_lock);
  for (InputNotify* notify : m_readers) notify->m_pending |= bits;
  m_changed.notify_all();
}

uint32_t InputWaitSet::Wait(InputNotify& notify, uint64_t deadline) {
  std::unique_lock lock(m_lock);
  notify.m_waiting = true;
  notify.m_deadline = deadline;
  m_changed.notify_all();  // a test waiting for idleness looks again
  // A hold keeps the reader here even with bits pending or the deadline past. With deadline 500
  // and a manual clock at 480, advancing by 20 ends the wait with 0 if no bits came.
  while (m_held || (notify.m_pending == 0 && NowLocked() < deadline)) {
    // The manual clock moves only through AdvanceClock, which notifies, as HoldWakes does.
    if (m_held || m_manual || deadline == kInputNoDeadline) {
      m_changed.wait(lock);
    } else {
      m_changed.wait_until(lock, SteadyPoint(deadline));
    }
  }
  notify.m_waiting = false;
  return std::exchange(notify.m_pending, 0u);
}

uint64_t InputWaitSet::Now() const {
  std::lock_guard lock(m_lock);
  return NowLocked();
}

uint64_t InputWaitSet::NowLocked() const { return m_manual ? m_manualNow : SteadyMs(); }

void InputWaitSet::UseManualClock(uint64_t startMs) {
  std::lock_guard lock(m_lock);
  m_manual = true;
  m_manualNow = startMs;
  m_changed.notify_all();
}

void InputWaitSet::UseRealClock() {
  std::lock_guard lock(m_lock);
  m_manual = false;
  m_changed.notify_all();
}

void InputWaitSet::AdvanceClock(uint64_t ms) {
  std::lock_guard lock(m_lock);
  m_manualNow += ms;
  m_changed.notify_all();
}

// The caller holds m_lock. A reader that was raised but has not run yet still has m_waiting set;
// its pending bits show that it is not idle. With no readers the answer is false.
bool InputWaitSet::IdleLocked() const {
  if (m_readers.empty()) return false;
  const uint64_t now = NowLocked();
  return std::all_of(m_readers.begin(), m_readers.end(), [now](const InputNotify* notify) {
    return notify->m_waiting && notify->m_pending == 0 && now < notify->m_deadline;
  });
}

void InputWaitSet::HoldWakes(bool held) {
  std::lock_guard lock(m_lock);
  m_held = held;
  m_changed.notify_all();
}

// The bound runs in real time even under the manual clock; false means it ran out first.
bool InputWaitSet::WaitUntilIdle(uint32_t realBoundMs) {
  std::unique_lock lock(m_lock);
  return m_changed.wait_for(lock, milliseconds(realBoundMs), [this] { return IdleLocked(); });
}

}  // namespace plat
