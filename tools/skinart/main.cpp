// skinart: writes the textures of the sample UI skin and the arrow cursor.
//
//   skinart DATA_FOLDER
//
// Every file goes to its path below DATA_FOLDER (if/frames/*.tga, cursors/arrow.tga); folders
// are made as needed and existing files are replaced.

#include <cstdio>

#include "tools/common/FileReplace.h"
#include "tools/skinart/SkinArt.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: skinart DATA_FOLDER\n");
    return 2;
  }
  for (const skinart::Artwork& art : skinart::SampleSkinArt()) {
    if (!toolfiles::WriteFileBelow("skinart", argv[1], art.path, art.image.ToTga())) return 1;
  }
  return 0;
}
