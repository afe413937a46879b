// fxpack: writes the precompiled effects file of the sample data from its PS XML files.
//
//   fxpack DATA_FOLDER          (or: make samples)
//
// Reads DATA_FOLDER/models/effects/*.xml (the sample effects) and writes
// DATA_FOLDER/models/effects.bps, replacing an existing file.

#include <cstdio>
#include <string>

#include "tools/common/FileReplace.h"
#include "tools/fxpack/FxPack.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fxpack DATA_FOLDER\n");
    return 2;
  }
  std::string bytes;
  std::string error;
  if (!fxpack::BuildEffectsFile(argv[1], bytes, error)) {
    std::fprintf(stderr, "fxpack: %s\n", error.c_str());
    return 1;
  }
  return toolfiles::WriteFileBelow("fxpack", argv[1], "models/effects.bps", bytes) ? 0 : 1;
}
