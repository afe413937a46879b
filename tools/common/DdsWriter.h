#pragma once
// The DDS files the tools write: one level of uncompressed 32-bit pixels with 8 alpha bits,
// rows top first. Pixels are 0xAARRGGBB, stored as the bytes blue, green, red, alpha.

#include <cstdint>
#include <string>
#include <vector>

namespace toolfiles {

// The whole file of a width by height image; pixels holds width * height of them.
std::string DdsFile(int width, int height, const std::vector<uint32_t>& pixels);

}  // namespace toolfiles
