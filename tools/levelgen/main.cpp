// levelgen: writes the sample level "Greenvale" of the sample data.
//
//   levelgen DATA_FOLDER          (or: make samples)
//
// The level file goes to DATA_FOLDER/maps/greenvale.ssl and its files below
// DATA_FOLDER/maps/greenvale/, with the game server's files of the level, and the menus' level
// lists (levels.xml, campaigns.xml, an extra level description) with the level files of the
// further levels and of the main menu's background; folders are made as needed and existing
// files are replaced.

#include <cstdio>

#include "tools/common/FileReplace.h"
#include "tools/levelgen/LevelGen.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: levelgen DATA_FOLDER\n");
    return 2;
  }
  const auto sets = {levelgen::SampleLevel(), levelgen::SampleServerFiles(), levelgen::SampleLevelLists()};
  for (const auto& files : sets) {
    for (const levelgen::LevelFile& file : files) {
      if (!toolfiles::WriteFileBelow("levelgen", argv[1], file.path, file.bytes)) return 1;
    }
  }
  return 0;
}
