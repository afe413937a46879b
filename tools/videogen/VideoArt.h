#pragma once
// The frames of the sample video: dawn over the mountains of Ostragar, the sun rising behind
// a castle on the middle ridge while the ridges drift apart.

#include <cstdint>
#include <vector>

namespace videogen {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 240;
inline constexpr int kFramesPerSecond = 15;
inline constexpr int kFrameCount = 45;

// Frame index (0 .. kFrameCount - 1) as RGB bytes, top row first, kWidth * 3 bytes a row.
std::vector<uint8_t> DrawFrame(int index);

}  // namespace videogen
