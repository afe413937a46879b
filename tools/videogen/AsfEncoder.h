#pragma once
// Encodes a sample video's frames with FFmpeg's WMV2 encoder, and its sound as 16-bit PCM,
// into an ASF file held in memory. The output is bit-exact: the same frames give the same bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace videogen {

// Frame index as RGB bytes, as VideoArt draws them.
using FrameArt = std::vector<uint8_t> (*)(int index);

// The whole file of the frames draw makes; empty (with a line on standard error) when FFmpeg
// fails. withSound false leaves the sound track out.
std::string EncodeVideo(FrameArt draw, bool withSound);
// The intro: dawn over the mountains.
std::string EncodeSampleVideo(bool withSound = true);

}  // namespace videogen
