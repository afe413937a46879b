#pragma once
// Numbers that scripts hand to game state must be finite: a NaN or an infinity in a position,
// angle, scale or time would end in the integer fields of the packets. The script methods
// refuse such a call (it changes nothing) with a log line naming the method.

#include <cmath>

#include "core/CVector.h"

namespace script_args {

inline bool IsFinite(float v) { return std::isfinite(v); }
inline bool IsFinite(const CVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
void LogNotFinite(const char* method);

// True when every value is finite; otherwise false and a log line.
template <class... T>
bool Finite(const char* method, const T&... values) {
  if ((IsFinite(values) && ...)) return true;
  LogNotFinite(method);
  return false;
}

}  // namespace script_args
