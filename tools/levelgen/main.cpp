// levelgen: writes the sample level "Greenvale" of the sample data.
//
//   levelgen DATA_FOLDER          (or: make samples)
//
// The level file goes to DATA_FOLDER/maps/greenvale.ssl and its files below
// DATA_FOLDER/maps/greenvale/, with the game server's files of the level, the menus' level
// lists (levels.xml, campaigns.xml, an extra level description) with the level folders of the
// further levels, which get copies of Greenvale's hand-written scene (with a player slot for
// each network player beyond the host), triggers and quest texts, and of the main menu's background with a scene of its own, and the windows'
// description files below
// DATA_FOLDER/if/diz/; folders are made as needed and existing files are replaced.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/common/FileReplace.h"
#include "tools/levelgen/LevelGen.h"

namespace {

bool CopyHandWrittenFiles(const std::string& data) {
  const std::filesystem::path source = std::filesystem::path(data) / "maps/greenvale";
  for (const char* name : levelgen::kHandWrittenLevelFiles) {
    std::ifstream file(source / name, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "levelgen: cannot read %s\n", (source / name).string().c_str());
      return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const std::string& level : levelgen::SampleExtraLevels()) {
      const std::string copy = levelgen::HandWrittenCopy(level, name, bytes);
      if (!toolfiles::WriteFileBelow("levelgen", data, "maps/" + level + "/" + name, copy)) return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: levelgen DATA_FOLDER\n");
    return 2;
  }
  const auto sets = {levelgen::SampleLevel(), levelgen::SampleServerFiles(), levelgen::SampleLevelLists(),
                     levelgen::SampleDescriptionFiles()};
  for (const auto& files : sets) {
    for (const levelgen::LevelFile& file : files) {
      if (!toolfiles::WriteFileBelow("levelgen", argv[1], file.path, file.bytes)) return 1;
    }
  }
  return CopyHandWrittenFiles(argv[1]) ? 0 : 1;
}
