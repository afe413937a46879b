#pragma once
// The sample game's particle effects: the PS XML files under models/effects/ of the data
// folder, and the precompiled effects file that holds them all, made from those files.

#include <string>
#include <vector>

namespace fxpack {

// The effect files below the data folder, in the order of the effects file.
std::vector<std::string> SampleEffectFiles();

// The whole effects file from the PS files below dataFolder (absolute, or relative to the
// working folder) (each system under the name its
// file gives). False, with the file named in error, when one cannot be read.
bool BuildEffectsFile(const std::string& dataFolder, std::string& bytes, std::string& error);

}  // namespace fxpack
