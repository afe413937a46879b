#pragma once
// The fixed noise generator of the sample sounds: the same seed gives the same sounds.

#include <cstdint>

namespace samples {

// Values in -1..1.
struct Noise {
  uint32_t state;
  float Next() {
    state = state * 1103515245u + 12345u;
    return static_cast<float>((state >> 8) & 0xFFFF) / 32767.5f - 1.0f;
  }
};

}  // namespace samples
