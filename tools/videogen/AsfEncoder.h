#pragma once
// Encodes the sample video's frames with FFmpeg's WMV2 encoder, and its sound as 16-bit PCM,
// into an ASF file held in memory. The output is bit-exact: the same frames give the same bytes.

#include <string>

namespace videogen {

// The whole file; empty (with a line on standard error) when FFmpeg fails. withSound false
// leaves the sound track out.
std::string EncodeSampleVideo(bool withSound = true);

}  // namespace videogen
