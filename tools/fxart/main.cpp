// fxart: writes the lens-flare textures, the ground sprites and the mountain backdrop of the
// sample data.
//
//   fxart DATA_FOLDER          (or: make samples)
//
// Every file goes to its path below DATA_FOLDER (fx/flare0.bmp to fx/flare5.bmp,
// models/sprites/*.tga, env/bgmount.tga, tiles/caustic*); folders are made as needed and existing files are replaced.

#include <cstdio>

#include "tools/common/FileReplace.h"
#include "tools/fxart/FxArt.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fxart DATA_FOLDER\n");
    return 2;
  }
  for (const fxart::FxFile& file : fxart::SampleFxArt()) {
    if (!toolfiles::WriteFileBelow("fxart", argv[1], file.path, file.bytes)) return 1;
  }
  return 0;
}
