/*
 * A fixed ring that hands key events from one thread to another, storing raw scan codes and
 * translating them only when they are read. A change of key tables therefore also affects events
 * already queued.
 */
#include "inkavel/EventQueue.h"

#include "core/Hooks.h"
#include "core/IInput.h"

EventQueue::~EventQueue() { vok::Free(m_ring); }

bool EventQueue::Allocate() {
  m_ring = static_cast<KeyEvent*>(vok::Alloc(sizeof(KeyEvent) * RING_SIZE, nullptr, 0));
  return m_ring != nullptr;
}

int32_t EventQueue::Next(int32_t index) { return (index + 1) % RING_SIZE; }

void EventQueue::Push(const KeyEvent& event) {
  std::lock_guard lock(m_lock);
  const int32_t next = Next(m_write);
  // With m_write at 4095 and m_read at 0, next wraps to 0 and the event is dropped, so at most
  // 4095 are held.
  if (next == m_read) return;
  m_ring[m_write] = event;
  m_write = next;
}

bool EventQueue::Get(uint16_t& code, uint8_t& scan, bool& pressed, double& time, bool remove) {
  std::lock_guard lock(m_lock);
  if (m_read == m_write) return false;
  const KeyEvent& event = m_ring[m_read];
  const bool shifted = (event.code & (INPUT_MOD_LSHIFT | INPUT_MOD_RSHIFT)) != 0;
  scan = static_cast<uint8_t>(event.code & 0xFF);
  code = static_cast<uint16_t>((event.code & 0xFF00) | m_tables.Translate(scan, shifted));
  pressed = event.pressed != 0;
  time = event.time;
  // Without remove, the next Get returns this event again.
  if (remove) m_read = Next(m_read);
  return true;
}

void EventQueue::Flush() {
  std::lock_guard lock(m_lock);
  m_write = 0;
  m_read = 0;
  m_flushRequested = true;
}

// Reading and clearing in one atomic step keeps a request made in between from being lost.
bool EventQueue::TakeFlushRequest() { return m_flushRequested.exchange(false); }

void EventQueue::ToggleKeyTables() {
  std::lock_guard lock(m_lock);
  m_tables.Toggle();
}

bool EventQueue::SetKeyTables(const uint8_t* normal, const uint8_t* shifted) {
  std::lock_guard lock(m_lock);
  return m_tables.SetHost(normal, shifted);
}
