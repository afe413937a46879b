/*
 * Builds a BMP image in memory as one byte string: file header, info header, then the pixel rows.
 * The little-endian helpers append to that string, so the order of the calls is the layout of the
 * file. Putting the bytes on disk is left to the caller.
 */
#include "tools/common/BmpWriter.h"

namespace toolfiles {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
// 2835 pixels per metre: 72 dots per inch.
constexpr uint32_t kPixelsPerMetre = 2835;

void PutLe16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PutLe32(std::string& out, uint32_t value) {
  PutLe16(out, value & 0xFFFF);
  PutLe16(out, value >> 16);
}

}  // namespace

std::string BmpFile(int width, int height, const std::vector<uint32_t>& pixels) {
  // Three bytes a pixel, rounded up to a multiple of four: a width of 5 takes 15 bytes, and (15 +
  // 3) & ~3 gives 16.
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
  std::string out;
  out.reserve(kFileHeaderSize + kInfoHeaderSize + imageBytes);
  out += "BM";
  PutLe32(out, kFileHeaderSize + kInfoHeaderSize + imageBytes);
  PutLe32(out, 0);  // reserved
  // Offset of the first pixel byte: 14 + 40 = 54, as no palette comes between.
  PutLe32(out, kFileHeaderSize + kInfoHeaderSize);
  PutLe32(out, kInfoHeaderSize);
  PutLe32(out, static_cast<uint32_t>(width));
  PutLe32(out, static_cast<uint32_t>(height));  // positive: bottom row first
  PutLe16(out, 1);                              // planes
  PutLe16(out, 24);                             // bits per pixel
  PutLe32(out, 0);                              // no compression
  PutLe32(out, imageBytes);
  PutLe32(out, kPixelsPerMetre);
  PutLe32(out, kPixelsPerMetre);
  PutLe32(out, 0);  // palette entries
  PutLe32(out, 0);  // important colours
  for (int y = height - 1; y >= 0; --y) {
    const std::size_t rowStart = out.size();
    for (int x = 0; x < width; ++x) {
      const uint32_t argb = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x];
      out.push_back(static_cast<char>(argb & 0xFF));
      out.push_back(static_cast<char>((argb >> 8) & 0xFF));
      out.push_back(static_cast<char>((argb >> 16) & 0xFF));
    }
    // Pads by what the row really took: 16 - 15 = 1 zero byte at width 5, none at width 4.
    out.append(rowBytes - (out.size() - rowStart), '\0');
  }
  return out;
}

}  // namespace toolfiles
