#pragma once
// The ring of key events between the polling thread (Push) and the main thread (Get), with the
// key tables that Get translates through; one lock guards both.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "inkavel/KeyTables.h"

struct KeyEvent {
  uint16_t code;    // scan code in the low byte, INPUT_MOD_ bits in the high byte
  double time;      // engine timer, milliseconds
  int32_t pressed;  // 1 press or repeat, 0 release
};

class EventQueue {
 public:
  static constexpr int32_t RING_SIZE = 4096;

  EventQueue() = default;
  ~EventQueue();
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // Takes the ring's storage from the Kernel; false when there is none.
  bool Allocate();

  // Dropped while the ring is full, so the oldest events survive.
  void Push(const KeyEvent& event);
  // See IInput::GetEvent.
  bool Get(uint16_t& code, uint8_t& scan, bool& pressed, double& time, bool remove);
  // Empties the ring and asks the thread to report the held keys again.
  void Flush();
  // The thread's side of Flush: true once per request.
  bool TakeFlushRequest();

  void ToggleKeyTables();
  bool SetKeyTables(const uint8_t* normal, const uint8_t* shifted);

 private:
  static int32_t Next(int32_t index);

  std::mutex m_lock;
  KeyEvent* m_ring = nullptr;
  // Empty when equal. One slot always stays free: a full ring must not look empty.
  int32_t m_write = 0;
  int32_t m_read = 0;
  KeyTables m_tables;
  std::atomic<bool> m_flushRequested{false};
};
