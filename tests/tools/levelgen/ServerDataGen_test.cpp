// The game server's files of the sample level: what is committed is what the tool makes, and
// the level file names every one of them.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tools/levelgen/LevelGen.h"

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(ServerDataGen, TheCommittedServerFilesAreWhatTheToolMakes) {
  const std::vector<levelgen::LevelFile> files = levelgen::SampleServerFiles();
  ASSERT_EQ(files.size(), 4u);
  for (const levelgen::LevelFile& file : files) {
    EXPECT_TRUE(ReadWhole(std::string(VISKORD_SOURCE_DIR) + "/data/" + file.path) == file.bytes)
        << file.path << ": run make samples";
  }
}

TEST(ServerDataGen, TheLevelFileNamesEveryServerFile) {
  std::string level;
  for (const levelgen::LevelFile& file : levelgen::SampleLevel()) {
    if (file.path == "maps/greenvale.ssl") level = file.bytes;
  }
  for (const auto& [key, value] : levelgen::SampleServerKeys()) {
    EXPECT_NE(level.find("<Key name=\"" + key + "\">" + value + "</Key>"), std::string::npos) << key;
  }
}

}  // namespace
