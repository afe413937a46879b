#pragma once
// The TGA files the tools write: 32-bit true colour with 8 alpha bits, rows top first,
// either uncompressed or run-length packed. Pixels are 0xAARRGGBB; the file stores each as
// the bytes blue, green, red, alpha.

#include <cstdint>
#include <string>
#include <vector>

namespace toolfiles {

enum class TgaPacking {
  Raw,        // image type 2
  RunLength,  // image type 10: runs of equal pixels and raw stretches, up to 128 a packet
};

// The whole file of a width by height image; pixels holds width * height of them.
std::string TgaFile(int width, int height, const std::vector<uint32_t>& pixels, TgaPacking packing);

}  // namespace toolfiles
