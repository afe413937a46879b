#pragma once
// The application's queue of AppEvents: a fixed ring of 5000 slots inside the application
// object, so that appending and taking never allocate.

#include <cstdint>

#include "core/AppEvent.h"

class EventRing {
 public:
  static constexpr int32_t kSlots = 5000;

  // False, and the event dropped, when the ring is full. One slot always stays empty so that
  // equal indexes mean "empty": at most kSlots - 1 events wait.
  bool Push(const AppEvent& event);
  // False when the ring is empty.
  bool Pop(AppEvent& event);
  void Clear();
  bool IsEmpty() const { return m_read == m_write; }
  int32_t Count() const { return (m_write - m_read + kSlots) % kSlots; }

 private:
  static int32_t Next(int32_t index) { return index + 1 == kSlots ? 0 : index + 1; }

  AppEvent m_slots[kSlots] = {};
  int32_t m_write = 0;
  int32_t m_read = 0;
};
