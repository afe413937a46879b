#include "tools/common/DdsWriter.h"

namespace toolfiles {

namespace {

constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
// Caps, height, width, pitch and pixel format are given.
constexpr uint32_t kFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x1000;
constexpr uint32_t kRgbWithAlpha = 0x40 | 0x1;
constexpr uint32_t kCapsTexture = 0x1000;

void PutLe32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

}  // namespace

std::string DdsFile(int width, int height, const std::vector<uint32_t>& pixels) {
  const auto w = static_cast<uint32_t>(width);
  const auto h = static_cast<uint32_t>(height);
  std::string out = "DDS ";
  PutLe32(out, kHeaderSize);
  PutLe32(out, kFlags);
  PutLe32(out, h);
  PutLe32(out, w);
  PutLe32(out, w * 4);  // pitch
  PutLe32(out, 0);      // depth
  PutLe32(out, 0);      // mip levels
  out.append(11 * 4, '\0');
  PutLe32(out, kPixelFormatSize);
  PutLe32(out, kRgbWithAlpha);
  PutLe32(out, 0);  // no four-character code
  PutLe32(out, 32);
  for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) PutLe32(out, mask);
  PutLe32(out, kCapsTexture);
  out.append(4 * 4, '\0');  // caps 2 to 4 and the reserved word
  for (uint32_t argb : pixels) PutLe32(out, argb);
  return out;
}

}  // namespace toolfiles
