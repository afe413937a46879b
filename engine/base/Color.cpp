#include "core/Color.h"

#include <cstdlib>

uint32_t StrToColor(const CStr& text, uint32_t defaultColor) {
  // Order of reading: red, green, blue, alpha; shifts of each within the packed colour.
  constexpr int kShift[4] = {16, 8, 0, 24};
  long channel[4];
  for (int i = 0; i < 4; ++i) channel[i] = static_cast<long>((defaultColor >> kShift[i]) & 0xFF);

  // strtol with base 10 reads what "%d" reads (leading white space, a sign, digits), but an
  // out-of-range number saturates instead of being undefined; either way it clamps to 0..255.
  const char* cursor = text.c_str();
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    long value = std::strtol(cursor, &end, 10);
    if (end == cursor) break;
    channel[i] = value;
    cursor = end;
  }

  uint32_t packed = 0;
  for (int i = 0; i < 4; ++i) {
    long c = channel[i] < 0 ? 0 : (channel[i] > 255 ? 255 : channel[i]);
    packed |= static_cast<uint32_t>(c) << kShift[i];
  }
  return packed;
}
