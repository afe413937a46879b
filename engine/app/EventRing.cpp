/*
 * Passes events through a circular array, oldest first, by moving a write and a read index; a full
 * ring refuses new events.
 */
#include "engine/app/EventRing.h"

bool EventRing::Push(const AppEvent& event) {
  const int32_t next = Next(m_write);
  if (next == m_read) return false;
  m_slots[m_write] = event;
  m_write = next;
  return true;
}

bool EventRing::Pop(AppEvent& event) {
  if (IsEmpty()) return false;
  event = m_slots[m_read];
  m_read = Next(m_read);
  return true;
}

void EventRing::Clear() {
  m_read = 0;
  m_write = 0;
}
