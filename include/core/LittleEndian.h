#pragma once
// Little-endian words out of file bytes, whatever the alignment of the bytes.

#include <cstdint>

inline uint32_t LoadLeU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

inline uint16_t LoadLeU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
