#pragma once
// One render state's push and pop stack; the entry at the top index is the value in force.

#include <cstdint>

#include "core/IRenderer.h"

template <typename T>
class StateStack {
 public:
  static constexpr int32_t kDepth = 64;

  T& Top() { return m_entries[m_top]; }
  int32_t Depth() const { return m_top; }
  // Copies the value in force one level up. At the last level the depth stays, so a
  // caller that pushes too often overwrites its own top instead of memory past the stack.
  void Push() {
    if (m_top + 1 >= kDepth) return;
    m_entries[m_top + 1] = m_entries[m_top];
    ++m_top;
  }
  // The base entry is never popped.
  void Pop() {
    if (m_top > 0) --m_top;
  }
  void Reset(T initial) {
    m_top = 0;
    m_entries[0] = initial;
  }

 private:
  T m_entries[kDepth] = {};
  int32_t m_top = 0;
};

// The 27 stacks, named after their states.
struct RenderStateStacks {
#define REND_STACK_MEMBER(Name, Type) StateStack<Type> Name;
  REND_STATE_LIST(REND_STACK_MEMBER)
#undef REND_STACK_MEMBER
};
