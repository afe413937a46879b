#pragma once
// The frames and the sound of the sample video: dawn over the mountains of Ostragar, the sun rising behind
// a castle on the middle ridge while the ridges drift apart.

#include <cstdint>
#include <vector>

namespace videogen {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 240;
inline constexpr int kFramesPerSecond = 15;
inline constexpr int kFrameCount = 45;

// The sound track: mono 16-bit samples at this rate, one chunk of a frame's length a frame.
inline constexpr int kSampleRate = 22050;
inline constexpr int kSamplesPerFrame = kSampleRate / kFramesPerSecond;

// Frame index (0 .. kFrameCount - 1) as RGB bytes, top row first, kWidth * 3 bytes a row.
std::vector<uint8_t> DrawFrame(int index);
// A frame of the credits: lines of light, as of names, rolling up over a night sky.
std::vector<uint8_t> DrawCreditsFrame(int index);

// The sound under frame index: a soft open chord swelling in and fading out at the end,
// kSamplesPerFrame samples.
std::vector<int16_t> SoundChunk(int index);

}  // namespace videogen
