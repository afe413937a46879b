#pragma once
// Packed colours and integer clamping.
// A packed colour is one uint32: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.

#include <cstdint>

#include "core/stringvok.h"

// Reads up to four decimal integers, separated by white space, from text as red, green,
// blue and alpha (the "%d %d %d %d" of the engine); reading stops at the first that is not a
// number. Components not read keep defaultColor's; each is clamped to 0..255. An empty text
// gives defaultColor.
uint32_t StrToColor(const CStr& text, uint32_t defaultColor);

constexpr uint32_t WhiteColor() { return 0xFFFFFFFFu; }

// Raises value to low when below it, then lowers it to high when above it (so high wins
// when low > high).
constexpr void ClampInt(int32_t& value, int32_t low, int32_t high) {
  if (value < low) value = low;
  if (value > high) value = high;
}
