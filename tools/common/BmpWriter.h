#pragma once
// The BMP files the tools write: 24-bit true colour with a 40-byte info header, rows bottom
// first and padded to four bytes, as every BMP reader takes them. Pixels are 0xAARRGGBB; the
// alpha byte is dropped.

#include <cstdint>
#include <string>
#include <vector>

namespace toolfiles {

// The whole file of a width by height image; pixels holds width * height of them, top row first.
std::string BmpFile(int width, int height, const std::vector<uint32_t>& pixels);

}  // namespace toolfiles
