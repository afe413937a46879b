#include "platform/input/InputBuffer.h"

namespace plat {

bool InputBuffer::Push(InputChange change) {
  if (m_size == kCapacity) {
    m_overflowed = true;
    return false;
  }
  m_changes[(m_first + m_size) % kCapacity] = change;
  ++m_size;
  return true;
}

void InputBuffer::Pop() {
  if (m_size == 0) return;
  m_first = (m_first + 1) % kCapacity;
  --m_size;
}

void InputBuffer::Clear() {
  m_first = 0;
  m_size = 0;
  m_overflowed = false;
}

// Walking back from the newest change, the last value written for a key is the opposite of
// its oldest buffered change: what it was before the buffer began.
void InputBuffer::Undo(std::span<uint8_t> state) const {
  for (std::size_t i = m_size; i-- > 0;) {
    const InputChange& change = (*this)[i];
    if (change.index < state.size()) state[change.index] = change.down ? 0 : kInputHeld;
  }
}

}  // namespace plat
