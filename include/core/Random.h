#pragma once
// The engine's own pseudo-random numbers in the range of the C library's rand() (0..32767),
// so that game results are the same whatever C library the program runs on.
// Not thread-safe: every draw happens on the game thread.

#include <cstdint>

class Random {
 public:
  static constexpr int32_t MAX = 32767;

  // Seed 1 matches the C library's rand() before any srand().
  explicit Random(uint32_t seed = 1) : m_state(seed) {}

  void Seed(uint32_t seed) { m_state = seed; }
  // The next draw, 0..MAX.
  int32_t Next();

  // The process-wide generator that stands where the game called rand() and srand().
  static Random& Process();

 private:
  uint32_t m_state;
};
