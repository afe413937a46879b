// skinart: writes the textures of the sample UI skin, the cursors with their scripts, the
// interface's icons with their list ico.xml and the splash pictures.
//
//   skinart DATA_FOLDER
//
// Every file goes to its path below DATA_FOLDER (if/frames/*.tga, cursors/*.tga and
// cursors/*.cursor, if/ico/ico.xml and the icons below if/ico/, splashes/*); folders
// are made as needed and existing files are replaced.

#include <cstdio>

#include "tools/common/FileReplace.h"
#include "tools/skinart/CursorArt.h"
#include "tools/skinart/IconArt.h"
#include "tools/skinart/SkinArt.h"
#include "tools/skinart/SplashArt.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: skinart DATA_FOLDER\n");
    return 2;
  }
  for (const auto& pictures : {skinart::SampleSkinArt(), skinart::SampleCursorArt()}) {
    for (const skinart::Artwork& art : pictures) {
      if (!toolfiles::WriteFileBelow("skinart", argv[1], art.path, art.image.ToTga())) return 1;
    }
  }
  for (const auto& files : {skinart::SampleIconArt(), skinart::SampleCursorScripts(), skinart::SampleSplashArt()}) {
    for (const skinart::PackedArtwork& art : files) {
      if (!toolfiles::WriteFileBelow("skinart", argv[1], art.path, art.bytes)) return 1;
    }
  }
  return toolfiles::WriteFileBelow("skinart", argv[1], "if/ico/ico.xml", skinart::SampleIconFile()) ? 0 : 1;
}
