#include "tools/common/TgaWriter.h"

namespace toolfiles {

namespace {

// Pixels in one run-length packet.
constexpr std::size_t kMaxPacket = 128;

void PutLe16(std::string& out, int value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PutPixel(std::string& out, uint32_t argb) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((argb >> shift) & 0xFF));
}

std::string Header(int width, int height, TgaPacking packing) {
  std::string out;
  out.push_back(0);  // no image id
  out.push_back(0);  // no colour map
  out.push_back(packing == TgaPacking::Raw ? 2 : 10);
  out.append(5, '\0');  // colour map description
  PutLe16(out, 0);      // x origin
  PutLe16(out, 0);      // y origin
  PutLe16(out, width);
  PutLe16(out, height);
  out.push_back(32);
  out.push_back(0x28);  // 8 alpha bits, rows top first
  return out;
}

// Equal pixels from i on, up to a packet.
std::size_t RunAt(const std::vector<uint32_t>& pixels, std::size_t i) {
  std::size_t run = 1;
  while (run < kMaxPacket && i + run < pixels.size() && pixels[i + run] == pixels[i]) ++run;
  return run;
}

// Pixels from i on up to the next pair of equal ones, up to a packet.
std::size_t RawAt(const std::vector<uint32_t>& pixels, std::size_t i) {
  std::size_t raw = 1;
  while (raw < kMaxPacket && i + raw < pixels.size() &&
         !(i + raw + 1 < pixels.size() && pixels[i + raw] == pixels[i + raw + 1])) {
    ++raw;
  }
  return raw;
}

void PutRunLength(std::string& out, const std::vector<uint32_t>& pixels) {
  std::size_t i = 0;
  while (i < pixels.size()) {
    const std::size_t run = RunAt(pixels, i);
    if (run > 1) {
      out.push_back(static_cast<char>(0x80 | (run - 1)));
      PutPixel(out, pixels[i]);
      i += run;
      continue;
    }
    const std::size_t raw = RawAt(pixels, i);
    out.push_back(static_cast<char>(raw - 1));
    for (std::size_t k = 0; k < raw; ++k) PutPixel(out, pixels[i + k]);
    i += raw;
  }
}

}  // namespace

std::string TgaFile(int width, int height, const std::vector<uint32_t>& pixels, TgaPacking packing) {
  std::string out = Header(width, height, packing);
  if (packing == TgaPacking::RunLength) {
    PutRunLength(out, pixels);
  } else {
    for (uint32_t pixel : pixels) PutPixel(out, pixel);
  }
  return out;
}

}  // namespace toolfiles
