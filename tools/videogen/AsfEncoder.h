#pragma once
// Encodes the sample video's frames with FFmpeg's WMV2 encoder into an ASF file held in
// memory. The output is bit-exact: the same frames give the same bytes.

#include <string>

namespace videogen {

// The whole file; empty (with a line on standard error) when FFmpeg fails.
std::string EncodeSampleVideo();

}  // namespace videogen
