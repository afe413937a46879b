// skinart: writes the textures of the sample UI skin and the arrow cursor.
//
//   skinart DATA_FOLDER
//
// Every file goes to its path below DATA_FOLDER (if/frames/*.tga, cursors/arrow.tga); folders
// are made as needed and existing files are replaced.

#include <cstdio>
#include <filesystem>

#include "tools/common/FileReplace.h"
#include "tools/skinart/SkinArt.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: skinart DATA_FOLDER\n");
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  for (const skinart::Artwork& art : skinart::SampleSkinArt()) {
    const std::filesystem::path path = root / art.path;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (!toolfiles::WriteFileReplacing(path.string(), art.image.ToTga())) {
      std::fprintf(stderr, "skinart: cannot write %s\n", path.string().c_str());
      return 1;
    }
  }
  return 0;
}
