#pragma once
// Conversions shared by the stream implementations: token text to numbers (the C library's
// atof and atoi, without their undefined behaviour on overflow) and element counts.

#include <cstdint>
#include <cstdlib>

#include "core/stringvok.h"

namespace cmn {

inline float TokenToFloat(const CStr& token) { return static_cast<float>(std::strtod(token.c_str(), nullptr)); }

// Wraps into 32 bits as atoi does on this platform.
inline int TokenToInt(const CStr& token) { return static_cast<int>(std::strtoll(token.c_str(), nullptr, 10)); }

inline uint32_t TokenToUInt(const CStr& token) {
  return static_cast<uint32_t>(std::strtoll(token.c_str(), nullptr, 10));
}

// Bytes to ask for when reading count elements: the product cannot exceed a 32-bit length,
// so it is cut to the whole elements that fit.
inline uint32_t ElementBytes(uint32_t elementSize, uint32_t count) {
  uint64_t total = static_cast<uint64_t>(elementSize) * count;
  if (total <= UINT32_MAX) return static_cast<uint32_t>(total);
  return (UINT32_MAX / elementSize) * elementSize;
}

}  // namespace cmn
