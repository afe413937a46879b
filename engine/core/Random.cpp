#include "core/Random.h"

// A linear congruential generator modulo 2^32; the low bits of such a generator repeat
// quickly, so each draw takes the 15 bits above bit 16.
int32_t Random::Next() {
  m_state = m_state * 214013u + 2531011u;
  return static_cast<int32_t>((m_state >> 16) & 0x7fffu);
}

Random& Random::Process() {
  static Random process;
  return process;
}
