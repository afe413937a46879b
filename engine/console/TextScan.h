#pragma once
// Number readers with the rules of scanf's "%d" and "%f", without its undefined behaviour on
// values that do not fit: console lines and config.cfg are outside input.

#include <cstdint>

namespace vok::console {

// Each reader skips white space first and advances text past what it read. The result is
// 1 when a number was read, 0 when something else follows, -1 at the end of the text.
// Integers beyond the int32 range are clamped to it.
int ScanInt(const char*& text, int32_t& value);
int ScanFloat(const char*& text, float& value);

}  // namespace vok::console
