#pragma once
// TextLine: one line of laid-out markup text, as wrapping hands it to drawing.

#include <cstdint>

#include "core/stringW.h"

struct TextLine {
  // Colour in force at the start of the line (ARGB); the first line starts opaque white.
  uint32_t colour = 0xFFFFFFFFu;
  // The line's characters, markup included.
  CStrW text;
  // Top-left corner in UI units.
  float x = 0.0f;
  float y = 0.0f;
  // The whole text held an unescaped "$".
  bool hieroglyphic = false;
};
