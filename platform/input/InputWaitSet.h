#pragma once
// How a reader of the input device sleeps: it waits on several wake-up bits at once (the
// keyboard changed, the mouse changed, and events of its own such as "stop") with an optional
// deadline, as a thread waits on several events with a time-out.
//
// Deadlines are read on the wait set's clock: the monotonic clock normally, or a manual clock
// that only AdvanceClock moves, so that tests step key repeats without sleeping.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace plat {

// The device raises the first three bits; a reader numbers its own from INPUT_WAKE_USER up.
enum : uint32_t {
  INPUT_WAKE_KEYBOARD = 0x1,
  INPUT_WAKE_MOUSE = 0x2,
  INPUT_WAKE_PUMPED = 0x4,  // the window layer handed over everything that was waiting
  INPUT_WAKE_USER = 0x100,
};

constexpr uint64_t kInputNoDeadline = UINT64_MAX;

// One reader's wake-up bits. Each bit acts as an auto-reset event: it stays raised until a
// Wait returns it. Only the wait set touches the fields, under its lock.
class InputNotify {
 private:
  friend class InputWaitSet;
  uint32_t m_pending = 0;
  bool m_waiting = false;
  uint64_t m_deadline = kInputNoDeadline;
};

class InputWaitSet {
 public:
  // An attached reader is woken by RaiseAll. Bits raised before Attach are kept.
  void Attach(InputNotify& notify);
  void Detach(InputNotify& notify);
  bool HasReader() const;

  void Raise(InputNotify& notify, uint32_t bits);
  void RaiseAll(uint32_t bits);
  // Blocks until a bit is raised or the clock reaches the deadline (kInputNoDeadline: never).
  // Returns the raised bits, now cleared; 0 when the deadline came first.
  uint32_t Wait(InputNotify& notify, uint64_t deadline);

  // Milliseconds of the wait set's clock.
  uint64_t Now() const;
  void UseManualClock(uint64_t startMs);
  void UseRealClock();
  // Moves the manual clock; readers whose deadline it reaches wake up.
  void AdvanceClock(uint64_t ms);
  // For tests: true as soon as there is a reader and every reader is blocked with nothing to
  // wake it (no bit raised, deadline ahead); false when realBoundMs of real time pass first.
  bool WaitUntilIdle(uint32_t realBoundMs);
  // For tests: while held no Wait returns, whatever is raised or due, so that several changes
  // reach a reader in one read, as a frame's worth of window events does. A reader busy when
  // the hold begins finishes what it does first.
  void HoldWakes(bool held);

 private:
  uint64_t NowLocked() const;
  bool IdleLocked() const;

  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<InputNotify*> m_readers;
  bool m_manual = false;
  uint64_t m_manualNow = 0;
  bool m_held = false;
};

}  // namespace plat
