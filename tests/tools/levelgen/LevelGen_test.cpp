// The sample level: what is committed under data/ is what the tool makes, its maps have the
// sizes the level's size asks for, and the level file names the game server's files.

#include "tools/levelgen/LevelGen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void ExpectCommitted(const std::vector<levelgen::LevelFile>& files) {
  for (const levelgen::LevelFile& file : files) {
    EXPECT_TRUE(ReadWhole(std::string(VISKORD_SOURCE_DIR) + "/data/" + file.path) == file.bytes)
        << file.path << ": run make samples";
  }
}

TEST(LevelGenTest, TheCommittedFilesAreWhatTheToolMakes) {
  const std::vector<levelgen::LevelFile> files = levelgen::SampleLevel();
  ASSERT_EQ(files.size(), 17u);
  ExpectCommitted(files);
}

TEST(LevelGenTest, MapsHaveTheSizesOfTheLevel) {
  constexpr size_t kSamples = levelgen::kLevelSize * 16;
  constexpr size_t kTiles = levelgen::kLevelSize * 4;
  for (const levelgen::LevelFile& file : levelgen::SampleLevel()) {
    if (file.path.ends_with("height.raw")) {
      EXPECT_EQ(file.bytes.size(), kSamples * kSamples * 2);
    }
    if (file.path.ends_with("colormap.raw")) {
      EXPECT_EQ(file.bytes.size(), kSamples * kSamples * 4);
    }
    if (file.path.ends_with("water.raw") || file.path.ends_with("camera.raw")) {
      EXPECT_EQ(file.bytes.size(), kTiles * kTiles * 2) << file.path;
    }
  }
}

TEST(ServerDataGen, TheCommittedServerFilesAreWhatTheToolMakes) {
  const std::vector<levelgen::LevelFile> files = levelgen::SampleServerFiles();
  ASSERT_EQ(files.size(), 4u);
  ExpectCommitted(files);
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
