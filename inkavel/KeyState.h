#pragma once
// The keyboard state the polling thread read last, from which each event takes its modifier
// bits.

#include <array>
#include <cstdint>
#include <mutex>

class KeyState {
 public:
  void Store(const uint8_t* state);
  // The INPUT_MOD_ bits of the modifier keys held.
  uint16_t Modifiers() const;

 private:
  mutable std::mutex m_lock;
  std::array<uint8_t, 256> m_keys{};
};
