#pragma once
// EffectRef: an effect shown at a game event, as the data names it: "<effect> [time] [letters]",
// for example "PS_FIRE 2.5 LM".

#include <cstdint>

#include "core/stringvok.h"

struct EffectRef {
  // Flags set by the letters of the third word.
  static constexpr int32_t FLAG_L = 0x8;
  static constexpr int32_t FLAG_M = 0x10;

  // The engine model number of the effect, -1 when no item server holds it.
  int32_t EffectId = -1;
  // Seconds.
  float TimeOut = 1.0f;
  int32_t Flags = 0;

  // Fills the fields from the text: the effect's name, then a time that replaces TimeOut unless
  // it is negative (a missing or unreadable time counts as 0), then letters whose flags are
  // added to Flags.
  void Parse(const CStr& text);
};
