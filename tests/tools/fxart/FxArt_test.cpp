// The sample effect textures: what is committed under data/ is what the tool draws, and the
// flares read back as 64 by 64 BMP images.

#include "tools/fxart/FxArt.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/d3dx/BmpFile.h"

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(FxArtTest, TheCommittedFilesAreWhatTheToolDraws) {
  const std::vector<fxart::FxFile> files = fxart::SampleFxArt();
  ASSERT_EQ(files.size(), 12u);
  for (const fxart::FxFile& file : files) {
    EXPECT_TRUE(ReadWhole(std::string(VISKORD_SOURCE_DIR) + "/data/" + file.path) == file.bytes)
        << file.path << ": run make samples";
  }
}

TEST(FxArtTest, TheFlaresReadBackAsBmpImages) {
  for (const fxart::FxFile& file : fxart::SampleFxArt()) {
    if (file.path.rfind("fx/flare", 0) != 0) continue;
    d3dx::LevelImage image;
    d3dx::ImageInfo info;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.bytes.data());
    ASSERT_FALSE(d3d::Failed(d3dx::ReadBmp(bytes, file.bytes.size(), false, image, info))) << file.path;
    EXPECT_EQ(info.Width, 64u) << file.path;
    EXPECT_EQ(info.Height, 64u) << file.path;
    EXPECT_EQ(info.fileFormat, d3dx::IFF_BMP) << file.path;
  }
}

}  // namespace
