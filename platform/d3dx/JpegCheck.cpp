#include "platform/d3dx/JpegCheck.h"

namespace d3dx {

namespace {

constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kHuffmanTables = 0xC4;
constexpr size_t kCodeCounts = 16;
constexpr size_t kMaxCodes = 256;

// Markers that stand alone, without a length: TEM and the restart markers.
bool StandsAlone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

// The tables of one DHT segment, each a class and index byte, 16 code counts and the codes.
// The decoder reads tables while the declared length lasts, even where one runs past the
// segment, and reads bytes past the file as 0; so does this walk.
bool TablesFit(const uint8_t* data, size_t size, size_t begin, size_t length) {
  auto byte = [&](size_t at) -> size_t { return at < size ? data[at] : 0; };
  for (size_t at = 0; at < length && begin + at < size;) {
    size_t codes = 0;
    for (size_t i = 0; i < kCodeCounts; ++i) codes += byte(begin + at + 1 + i);
    if (codes > kMaxCodes) return false;
    at += 1 + kCodeCounts + codes;
  }
  return true;
}

// Entropy-coded data runs to the next 0xFF that is neither a stuffed zero nor a restart.
size_t SkipScan(const uint8_t* data, size_t size, size_t at) {
  while (at + 1 < size && !(data[at] == 0xFF && data[at + 1] != 0 && !StandsAlone(data[at + 1]))) ++at;
  return at;
}

}  // namespace

// Walks as the decoder does: bytes between segments are skipped one at a time, runs of 0xFF
// are fill, and every segment that names Huffman tables is checked, whatever its length says.
bool JpegHuffmanTablesFit(const uint8_t* data, size_t size) {
  size_t at = 2;  // past the start-of-image marker
  while (at + 1 < size) {
    if (data[at] != 0xFF || data[at + 1] == 0xFF) {
      ++at;
      continue;
    }
    const uint8_t marker = data[at + 1];
    if (marker == kEndOfImage) break;
    if (StandsAlone(marker)) {
      at += 2;
      continue;
    }
    if (at + 4 > size) break;
    const size_t length = (size_t{data[at + 2]} << 8) | data[at + 3];
    if (marker == kHuffmanTables && length >= 2 && !TablesFit(data, size, at + 4, length - 2)) return false;
    at += 2 + length;
    if (marker == kStartOfScan) at = SkipScan(data, size, at);
  }
  return true;
}

}  // namespace d3dx
