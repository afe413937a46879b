// levelgen: writes the sample level "Greenvale" of the sample data.
//
//   levelgen DATA_FOLDER          (or: make levelgen)
//
// The level file goes to DATA_FOLDER/maps/greenvale.ssl and its files below
// DATA_FOLDER/maps/greenvale/; folders are made as needed and existing files are replaced.

#include <cstdio>
#include <filesystem>

#include "tools/common/FileReplace.h"
#include "tools/levelgen/LevelGen.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: levelgen DATA_FOLDER\n");
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  for (const levelgen::LevelFile& file : levelgen::SampleLevel()) {
    const std::filesystem::path path = root / file.path;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (!toolfiles::WriteFileReplacing(path.string(), file.bytes)) {
      std::fprintf(stderr, "levelgen: cannot write %s\n", path.string().c_str());
      return 1;
    }
  }
  return 0;
}
