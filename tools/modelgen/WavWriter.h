#pragma once
// WAV files of the sample sounds: 16-bit mono PCM.

#include <string>
#include <vector>

namespace wav {

// The whole file; samples in -1..1 are clipped there.
std::string File(const std::vector<float>& samples, int rate);

}  // namespace wav
