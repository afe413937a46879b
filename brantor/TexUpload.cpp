/*
 * Converts texels one at a time through a 32-bit value. TargetOf reduces the texture format to one
 * of four bit layouts, Convert picks the packing by source kind, and the low bytes of the value
 * are stored. Both formats are checked before the first write, so a refused pair leaves the
 * texture untouched.
 */
#include "brantor/TexUpload.h"

#include <cstddef>
#include <cstring>

namespace {

enum class Target { Word32, R5G6B5, X1R5G5B5, A4R4G4B4, None };

// Formats with and without alpha share a target because their colour bits sit in the same places;
// the alpha bits are filled in either way.
Target TargetOf(d3d::Format format) {
  switch (format) {
    case d3d::FMT_A8R8G8B8:
    case d3d::FMT_X8R8G8B8:
      return Target::Word32;
    case d3d::FMT_R5G6B5:
      return Target::R5G6B5;
    case d3d::FMT_X1R5G5B5:
    case d3d::FMT_A1R5G5B5:
      return Target::X1R5G5B5;
    case d3d::FMT_A4R4G4B4:
    case d3d::FMT_X4R4G4B4:
      return Target::A4R4G4B4;
    default:
      return Target::None;
  }
}

// Grey is opaque where the format has alpha. In R5G6B5, 0x80 gives l5 = 16 and the word 0x8410;
// green takes the five bits shifted up by one.
uint32_t Grey(Target target, uint32_t l) {
  const uint32_t l5 = l >> 3, l4 = l >> 4;
  switch (target) {
    case Target::Word32:
      return 0xFF000000u + l * 0x010101u;
    case Target::R5G6B5:
      return (l5 << 11) + (l5 << 6) + l5;
    case Target::X1R5G5B5:
      return 0x8000u + (l5 << 10) + (l5 << 5) + l5;
    default:
      return 0xF000u + (l4 << 8) + (l4 << 4) + l4;
  }
}

// An alpha-only source leaves colour black, except in the 4-bit layout, where it is white: 0x80
// gives 0x8FFF there.
uint32_t Alpha(Target target, uint32_t a) {
  switch (target) {
    case Target::Word32:
      return a << 24;
    case Target::R5G6B5:
      return 0;
    case Target::X1R5G5B5:
      return (a >> 7) << 15;
    default:
      return ((a >> 4) << 12) + 0x0FFFu;
  }
}

uint32_t Color(Target target, uint32_t c) {
  const uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  switch (target) {
    case Target::Word32:
      return c;
    case Target::R5G6B5:
      return ((r >> 3) << 11) + ((g >> 2) << 5) + (b >> 3);
    case Target::X1R5G5B5:
      return ((a >> 7) << 15) + ((r >> 3) << 10) + ((g >> 3) << 5) + (b >> 3);
    default:
      return ((a >> 4) << 12) + ((r >> 4) << 8) + ((g >> 4) << 4) + (b >> 4);
  }
}

uint32_t SourceBytes(rend::TexDynFormat source) { return source == rend::TDF_ARGB ? 4 : 1; }

uint32_t Convert(Target target, rend::TexDynFormat source, const uint8_t* p) {
  if (source == rend::TDF_L8) return Grey(target, p[0]);
  if (source == rend::TDF_A8) return Alpha(target, p[0]);
  // Copied rather than cast, since the source bytes need not be aligned for a 32-bit read.
  uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return Color(target, word);
}

}  // namespace

bool ConvertTexUpload(d3d::Format format, rend::TexDynFormat source, const uint8_t* pixels, uint32_t sourceWidth,
                      uint32_t width, uint32_t height, uint8_t* bits, int pitch) {
  const Target target = TargetOf(format);
  if (target == Target::None) return false;
  if (source == rend::TDF_ARGB_BLOCK) {
    if (target != Target::Word32) return false;
    std::memcpy(bits, pixels, size_t{width} * height * 4);
    return true;
  }
  if (source != rend::TDF_L8 && source != rend::TDF_A8 && source != rend::TDF_ARGB) return false;
  const uint32_t in = SourceBytes(source), out = target == Target::Word32 ? 4 : 2;
  for (uint32_t y = 0; y < height; ++y) {
    // Source rows advance by sourceWidth, not width, so a part of a wider picture can be uploaded.
    const uint8_t* from = pixels + size_t{y} * sourceWidth * in;
    uint8_t* to = bits + static_cast<ptrdiff_t>(y) * pitch;
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t value = Convert(target, source, from + size_t{x} * in);
      std::memcpy(to + size_t{x} * out, &value, out);
    }
  }
  return true;
}
